// Canvas pictures for VR meshes: a canvas drawn at a pixel scale over its logical size, rounded shapes,
// and text that wraps or is shortened to a width.
import { fitTitleLines, roundRectPath, wrapCanvasText, type CornerRadii } from "../../core/canvasText";

export { fitTitleLines, roundRectPath, wrapCanvasText, type CornerRadii };

/** The font stack of the VR interface's pictures. */
export const VR_FONT = '"Inter", "Segoe UI", Arial, sans-serif';
/** The shorter stack some pictures use (labels, the panel card). */
export const VR_FONT_SHORT = "Inter, Arial, sans-serif";

export function vrFont(weight: number, sizePx: number, family: string = VR_FONT): string {
  return `${weight} ${sizePx}px ${family}`;
}

export interface VrCanvas {
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  /** Logical size; the context is scaled so drawing uses these units. */
  width: number;
  height: number;
  scale: number;
}

/**
 * A canvas of `width` x `height` logical pixels drawn at `scale` pixels each (2 for the cards: they are
 * seen close up in a headset). Null where no 2D context can be had; callers then show no picture.
 */
export function createVrCanvas(width: number, height: number, scale = 1): VrCanvas | null {
  if (typeof document === "undefined") return null;
  const w = Math.max(1, Math.round(width));
  const h = Math.max(1, Math.round(height));
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(w * scale));
  canvas.height = Math.max(1, Math.round(h * scale));
  let ctx: CanvasRenderingContext2D | null = null;
  try {
    ctx = canvas.getContext("2d");
  } catch {
    ctx = null;
  }
  if (!ctx) return null;
  if (scale !== 1) ctx.scale(canvas.width / w, canvas.height / h);
  return { canvas, ctx, width: w, height: h, scale };
}

/** A 2D context only for measuring text (fonts are measured alike at any canvas size). */
let measurer: CanvasRenderingContext2D | null | undefined;
export function measuringContext(): CanvasRenderingContext2D | null {
  if (measurer === undefined) measurer = createVrCanvas(1, 1)?.ctx ?? null;
  return measurer;
}

type MeasureContext = Pick<CanvasRenderingContext2D, "measureText">;

/** The text shortened from the end, with "…", until it is at most `maxWidth` wide (as it is when it fits). */
export function shortenToWidth(ctx: MeasureContext, text: string, maxWidth: number): string {
  const value = String(text ?? "");
  if (ctx.measureText(value).width <= maxWidth) return value;
  const chars = Array.from(value);
  while (chars.length > 0 && ctx.measureText(chars.join("") + "…").width > maxWidth) chars.pop();
  return chars.join("").trimEnd() + "…";
}

export interface FillAndStroke {
  fill?: string | CanvasGradient;
  stroke?: string;
  lineWidth?: number;
}

/** A rounded rectangle filled and/or outlined (the outline centred on the edge, as canvas strokes are). */
export function drawRoundRect(
  ctx: CanvasRenderingContext2D,
  x: number, y: number, w: number, h: number,
  radius: number | CornerRadii,
  paint: FillAndStroke,
): void {
  roundRectPath(ctx, x, y, w, h, radius);
  if (paint.fill !== undefined) {
    ctx.fillStyle = paint.fill;
    ctx.fill();
  }
  if (paint.stroke !== undefined && (paint.lineWidth ?? 1) > 0) {
    ctx.strokeStyle = paint.stroke;
    ctx.lineWidth = paint.lineWidth ?? 1;
    ctx.stroke();
  }
}

/** A rounded rectangle inset by `inset` on every side of a w x h picture. */
export function drawInsetPanel(
  ctx: CanvasRenderingContext2D, w: number, h: number, inset: number, radius: number | CornerRadii, paint: FillAndStroke,
): void {
  drawRoundRect(ctx, inset, inset, w - 2 * inset, h - 2 * inset, radius, paint);
}

/** Loads an SVG or other picture for drawing into a canvas; null when it cannot be loaded. */
export function loadCanvasImage(address: string): Promise<HTMLImageElement | null> {
  if (!address || typeof Image === "undefined") return Promise.resolve(null);
  return new Promise((resolve) => {
    const image = new Image();
    if (!/^(data|blob):/i.test(address) && typeof window !== "undefined" && window.location.protocol !== "file:") {
      image.crossOrigin = "anonymous";
    }
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = address;
  });
}

/** An SVG's markup as a picture address (the namespace added when it is missing). */
export function svgDataAddress(markup: string): string {
  const withNamespace = markup.includes("xmlns=") ? markup : markup.replace("<svg ", '<svg xmlns="http://www.w3.org/2000/svg" ');
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(withNamespace)}`;
}

/** Draws a picture to fill the box, cropped from its centre (object-fit: cover). */
export function drawCover(
  ctx: CanvasRenderingContext2D,
  image: CanvasImageSource & { width: number; height: number },
  x: number, y: number, w: number, h: number,
): void {
  const iw = image.width || 1;
  const ih = image.height || 1;
  const scale = Math.max(w / iw, h / ih);
  const sw = w / scale;
  const sh = h / scale;
  ctx.drawImage(image, (iw - sw) / 2, (ih - sh) / 2, sw, sh, x, y, w, h);
}
