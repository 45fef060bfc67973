// Text and shape helpers for the canvas pictures that VR panels and labels are drawn into.

export interface CornerRadii {
  tl: number;
  tr: number;
  br: number;
  bl: number;
}

type PathContext = Pick<CanvasRenderingContext2D, "beginPath" | "moveTo" | "lineTo" | "arcTo" | "closePath">;
type MeasureContext = Pick<CanvasRenderingContext2D, "measureText">;

/** Starts a new closed path of a rectangle with rounded corners (a radius of 0 gives a square corner). */
export function roundRectPath(ctx: PathContext, x: number, y: number, w: number, h: number, r: number | CornerRadii): void {
  const radii = typeof r === "number" ? { tl: r, tr: r, br: r, bl: r } : r;
  const limit = Math.max(0, Math.min(w, h) / 2);
  const tl = Math.min(Math.max(0, radii.tl || 0), limit);
  const tr = Math.min(Math.max(0, radii.tr || 0), limit);
  const br = Math.min(Math.max(0, radii.br || 0), limit);
  const bl = Math.min(Math.max(0, radii.bl || 0), limit);
  ctx.beginPath();
  ctx.moveTo(x + tl, y);
  ctx.lineTo(x + w - tr, y);
  if (tr > 0) ctx.arcTo(x + w, y, x + w, y + tr, tr);
  else ctx.lineTo(x + w, y);
  ctx.lineTo(x + w, y + h - br);
  if (br > 0) ctx.arcTo(x + w, y + h, x + w - br, y + h, br);
  else ctx.lineTo(x + w, y + h);
  ctx.lineTo(x + bl, y + h);
  if (bl > 0) ctx.arcTo(x, y + h, x, y + h - bl, bl);
  else ctx.lineTo(x, y + h);
  ctx.lineTo(x, y + tl);
  if (tl > 0) ctx.arcTo(x, y, x + tl, y, tl);
  else ctx.lineTo(x, y);
  ctx.closePath();
}

const ELLIPSIS = "…";

function words(text: string): string[] {
  return String(text ?? "").split(/\s+/).filter((word) => word.length > 0);
}

/** Shortens a line one character at a time until it plus the ellipsis fits, then adds the ellipsis. */
function withEllipsis(ctx: MeasureContext, line: string, maxWidth: number): string {
  const chars = Array.from(line);
  while (chars.length > 0 && ctx.measureText(chars.join("") + ELLIPSIS).width > maxWidth) chars.pop();
  return chars.join("") + ELLIPSIS;
}

/**
 * Greedy line filling; once maxLines - 1 lines are closed, the word that did not fit becomes the
 * last line on its own (shortened to fit, with an ellipsis) and later words are dropped.
 */
export function wrapCanvasText(ctx: MeasureContext, text: string, maxWidth: number, maxLines: number): string[] {
  const list = words(text);
  const lines: string[] = [];
  let current = "";
  for (let i = 0; i < list.length; i += 1) {
    const word = list[i];
    if (current === "") {
      current = word;
      continue;
    }
    const joined = `${current} ${word}`;
    if (ctx.measureText(joined).width <= maxWidth) {
      current = joined;
      continue;
    }
    lines.push(current);
    if (maxLines <= 1) return [withEllipsis(ctx, lines[0], maxWidth)];
    if (lines.length >= maxLines - 1) {
      lines.push(withEllipsis(ctx, word, maxWidth));
      return lines;
    }
    current = word;
  }
  if (current !== "") lines.push(current);
  return lines;
}

/**
 * Greedy line filling up to maxLines lines; words left over are dropped. Lines wider than maxWidth,
 * and the last line when words were dropped, are shortened with an ellipsis.
 */
export function fitTitleLines(ctx: MeasureContext, text: string, maxWidth: number, maxLines: number): string[] {
  const list = words(text);
  const lines: string[] = [];
  let current = "";
  let dropped = false;
  for (let i = 0; i < list.length; i += 1) {
    const word = list[i];
    if (current === "") {
      current = word;
      continue;
    }
    const joined = `${current} ${word}`;
    if (ctx.measureText(joined).width <= maxWidth) {
      current = joined;
      continue;
    }
    lines.push(current);
    current = word;
    if (lines.length >= maxLines) {
      dropped = true;
      current = "";
      break;
    }
  }
  if (current !== "" && lines.length < Math.max(1, maxLines)) lines.push(current);
  return lines.map((line, index) => {
    const isLast = index === lines.length - 1;
    return ctx.measureText(line).width > maxWidth || (dropped && isLast) ? withEllipsis(ctx, line, maxWidth) : line;
  });
}
