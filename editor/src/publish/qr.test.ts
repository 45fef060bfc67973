// The share code read back the way a scanner starts: finder patterns, the format information
// (level M, a valid BCH codeword, both copies equal) and the version the text needs.
import { describe, expect, it } from "vitest";
import { isDark, qrMatrix, qrSvg, type QrMatrix } from "./qr";

const FORMAT_MASK = 0b101010000010010;

function bchRemainder(data: number): number {
  let value = data << 10;
  const generator = 0b10100110111;
  for (let bit = 14; bit >= 10; bit -= 1) if (value & (1 << bit)) value ^= generator << (bit - 10);
  return value;
}

function formatBits(matrix: QrMatrix): { vertical: number; horizontal: number } {
  const { size } = matrix;
  let vertical = 0;
  let horizontal = 0;
  for (let i = 0; i < 15; i += 1) {
    const row = i < 6 ? i : i < 8 ? i + 1 : size - 15 + i;
    const column = i < 8 ? size - i - 1 : i < 9 ? 15 - i : 15 - i - 1;
    if (isDark(matrix, row, 8)) vertical |= 1 << i;
    if (isDark(matrix, 8, column)) horizontal |= 1 << i;
  }
  return { vertical, horizontal };
}

function hasFinder(matrix: QrMatrix, top: number, left: number): boolean {
  for (let r = 0; r < 7; r += 1)
    for (let c = 0; c < 7; c += 1) {
      const ring = Math.max(Math.abs(r - 3), Math.abs(c - 3));
      if (isDark(matrix, top + r, left + c) !== (ring !== 2)) return false;
    }
  return true;
}

describe("the QR code", () => {
  it.each([
    ["https://tours.example.org/lobby-k7m2q/", 3],
    ["https://tours.example.org/old-town-hall-and-gardens-k7m2q/", 4],
    ["http://127.0.0.1:5720/ab-c-12345/", 3],
  ])("of %s is version %i at level M", (text, version) => {
    const matrix = qrMatrix(text);
    expect(matrix.version).toBe(version);
    expect(matrix.size).toBe(17 + 4 * version);
    expect([hasFinder(matrix, 0, 0), hasFinder(matrix, 0, matrix.size - 7), hasFinder(matrix, matrix.size - 7, 0)]).toEqual([true, true, true]);
    const { vertical, horizontal } = formatBits(matrix);
    expect(horizontal).toBe(vertical);
    const unmasked = vertical ^ FORMAT_MASK;
    const data = unmasked >> 10;
    expect(unmasked & 0x3ff).toBe(bchRemainder(data));
    // Level M is written as 00 in the two top bits of the format data.
    expect(data >> 3).toBe(0b00);
    // The dark module beside the lower-left finder.
    expect(isDark(matrix, matrix.size - 8, 8)).toBe(true);
  });

  it("draws every dark module, and only those, as 5-pixel cells inside a 3-cell margin", () => {
    const matrix = qrMatrix("https://tours.example.org/lobby-k7m2q/");
    const svg = qrSvg(matrix);
    const side = (matrix.size + 6) * 5;
    expect(svg).toContain(`width="${side}" height="${side}" viewBox="0 0 ${side} ${side}"`);
    expect(svg).toContain('fill="#ffffff"');
    const drawn = new Set([...svg.matchAll(/M(\d+) (\d+)h5v5h-5z/g)].map(([, x, y]) => `${(Number(y) - 15) / 5},${(Number(x) - 15) / 5}`));
    const dark = new Set<string>();
    for (let r = 0; r < matrix.size; r += 1) for (let c = 0; c < matrix.size; c += 1) if (isDark(matrix, r, c)) dark.add(`${r},${c}`);
    expect(drawn).toEqual(dark);
    expect(dark.size).toBeGreaterThan(matrix.size * matrix.size * 0.3);
  });
});
