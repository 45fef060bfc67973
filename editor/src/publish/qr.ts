// The share code of a tour's address: a QR code at error-correction level M in the smallest
// version that holds it, drawn as SVG for the panel and as a PNG for print.
import QRCode from "qrcode";

export interface QrMatrix {
  size: number;
  version: number;
  /** Row-major, true for a dark module. */
  dark: boolean[];
}

export function qrMatrix(text: string): QrMatrix {
  const code = QRCode.create(text, { errorCorrectionLevel: "M" });
  const size = code.modules.size;
  const dark: boolean[] = [];
  for (let i = 0; i < size * size; i += 1) dark.push(code.modules.data[i] === 1 || (code.modules.data[i] as unknown) === true);
  return { size, version: code.version, dark };
}

export const isDark = (matrix: QrMatrix, row: number, column: number) => matrix.dark[row * matrix.size + column];

/** SVG text: `cell` pixels per module and a quiet zone of `margin` modules, black on white. */
export function qrSvg(matrix: QrMatrix, cell = 5, margin = 3): string {
  const side = (matrix.size + margin * 2) * cell;
  let path = "";
  for (let row = 0; row < matrix.size; row += 1) {
    for (let column = 0; column < matrix.size; column += 1) {
      if (isDark(matrix, row, column)) path += `M${(column + margin) * cell} ${(row + margin) * cell}h${cell}v${cell}h-${cell}z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${side}" height="${side}" viewBox="0 0 ${side} ${side}" shape-rendering="crispEdges">` +
    `<rect width="${side}" height="${side}" fill="#ffffff"/><path fill="#000000" d="${path}"/></svg>`
  );
}

/** Draws the PNG picture: 12 pixels per module with a 4-module white margin. */
export function drawQr(matrix: QrMatrix, canvas: HTMLCanvasElement, cell = 12, margin = 4): void {
  const side = (matrix.size + margin * 2) * cell;
  canvas.width = side;
  canvas.height = side;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas not available");
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, side, side);
  context.fillStyle = "#000000";
  for (let row = 0; row < matrix.size; row += 1) {
    for (let column = 0; column < matrix.size; column += 1) {
      if (isDark(matrix, row, column)) context.fillRect((column + margin) * cell, (row + margin) * cell, cell, cell);
    }
  }
}

export function qrPngBlob(matrix: QrMatrix): Promise<Blob> {
  const canvas = document.createElement("canvas");
  drawQr(matrix, canvas);
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("Couldn't make the picture"))), "image/png"));
}
