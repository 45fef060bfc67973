// Computed CSS values as the browser reports them, read into numbers the canvas can use.

/** A CSS length in px ("12px", "0", "-3.5px"); 0 for anything else. */
export function px(value: string | null | undefined): number {
  const number = parseFloat(value ?? "");
  return Number.isFinite(number) ? number : 0;
}

/** A CSS time in seconds ("1.8s", "260ms"); the first of a list. */
export function seconds(value: string): number {
  const first = value.split(",")[0].trim();
  const number = parseFloat(first);
  if (!Number.isFinite(number)) return 0;
  return first.endsWith("ms") ? number / 1000 : number;
}

/** Splits a list at its top-level commas (not those inside rgba(...) or color(...)). */
export function splitTopLevel(value: string, separator = ","): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (c === "(") depth++;
    else if (c === ")") depth--;
    else if (depth === 0 && (separator === " " ? c === " " : c === separator)) {
      parts.push(value.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(value.slice(start));
  return parts.map((part) => part.trim()).filter((part) => part !== "");
}

const LENGTH = /^-?(\d+\.?\d*|\.\d+)(e-?\d+)?(px)?$/i;

/** True when a computed colour shows nothing. */
export function isTransparent(color: string): boolean {
  const value = color.trim().toLowerCase();
  if (value === "" || value === "transparent" || value === "none") return true;
  const alpha = /rgba\([^)]*,\s*([\d.e-]+)\s*\)$/.exec(value) ?? /\/\s*([\d.e-]+%?)\s*\)$/.exec(value);
  if (!alpha) return false;
  const number = parseFloat(alpha[1]);
  return number === 0;
}

export interface Shadow {
  color: string;
  x: number;
  y: number;
  blur: number;
  spread: number;
  inset: boolean;
}

// Each distinct computed string is parsed once: markers share a handful of looks.
const shadowCache = new Map<string, Shadow[]>();

function readShadow(text: string): Shadow | null {
  const tokens = splitTopLevel(text, " ");
  const lengths: number[] = [];
  let color = "";
  let inset = false;
  for (const token of tokens) {
    if (token === "inset") inset = true;
    else if (LENGTH.test(token)) lengths.push(parseFloat(token));
    else color = token;
  }
  if (lengths.length < 2) return null;
  return { color: color || "rgb(0, 0, 0)", x: lengths[0], y: lengths[1], blur: Math.max(0, lengths[2] ?? 0), spread: lengths[3] ?? 0, inset };
}

/** A computed box-shadow list, first (topmost) shadow first; none for "none". */
export function boxShadows(value: string): readonly Shadow[] {
  const cached = shadowCache.get(value);
  if (cached) return cached;
  const shadows = value === "none" || value === "" ? [] : splitTopLevel(value).map(readShadow).filter((shadow): shadow is Shadow => shadow !== null);
  if (shadowCache.size > 256) shadowCache.clear();
  shadowCache.set(value, shadows);
  return shadows;
}

/** The drop-shadow of a computed filter (the first one), or null. */
export function dropShadow(filter: string): Shadow | null {
  if (!filter || filter === "none") return null;
  const cached = shadowCache.get(`filter:${filter}`);
  if (cached) return cached[0] ?? null;
  let found: Shadow | null = null;
  for (const part of splitTopLevel(filter, " ")) {
    const match = /^drop-shadow\((.*)\)$/.exec(part);
    if (match) {
      found = readShadow(match[1]);
      break;
    }
  }
  shadowCache.set(`filter:${filter}`, found ? [found] : []);
  return found;
}

/** One corner's computed radius ("50%", "8px", "10px 20%") resolved against the box: [rx, ry]. */
export function cornerRadius(value: string, width: number, height: number): [number, number] {
  const [first, second = first] = value.trim().split(/\s+/);
  const resolve = (part: string, against: number) => (part.endsWith("%") ? (parseFloat(part) / 100) * against : px(part));
  return [Math.max(0, resolve(first, width)), Math.max(0, resolve(second, height))];
}

/** Four corners (top-left, top-right, bottom-right, bottom-left), each [rx, ry]. */
export type Radii = [[number, number], [number, number], [number, number], [number, number]];

/** Shrinks radii that do not fit the box as CSS does (a 999px pill becomes half the height). */
export function fitRadii(radii: Radii, width: number, height: number): Radii {
  const [tl, tr, br, bl] = radii;
  const ratios = [width / (tl[0] + tr[0]), width / (bl[0] + br[0]), height / (tl[1] + bl[1]), height / (tr[1] + br[1])];
  const factor = Math.min(1, ...ratios.filter((ratio) => Number.isFinite(ratio)));
  if (factor >= 1) return radii;
  return radii.map(([x, y]) => [x * factor, y * factor]) as Radii;
}

/** Radii grown (or shrunk) by a distance, as a shadow's spread or an outline's offset moves the edge. */
export function growRadii(radii: Radii, by: number): Radii {
  // A square corner stays square; a rounded one follows the edge.
  return radii.map(([x, y]) => (x > 0 && y > 0 ? [Math.max(0, x + by), Math.max(0, y + by)] : [0, 0])) as Radii;
}

/** A 2D affine matrix [a, b, c, d, e, f] as in DOMMatrix / canvas setTransform. */
export type Affine = [number, number, number, number, number, number];
export const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];

export function multiply(m: Affine, n: Affine): Affine {
  return [
    m[0] * n[0] + m[2] * n[1],
    m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3],
    m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4],
    m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

export function apply(m: Affine, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

export function isIdentityLinear(m: Affine): boolean {
  return Math.abs(m[0] - 1) < 1e-9 && Math.abs(m[1]) < 1e-9 && Math.abs(m[2]) < 1e-9 && Math.abs(m[3] - 1) < 1e-9;
}

/** The box [x, y, width, height] that holds a rectangle after a transform. */
export function transformedBounds(m: Affine, x: number, y: number, width: number, height: number): [number, number, number, number] {
  const corners = [apply(m, x, y), apply(m, x + width, y), apply(m, x, y + height), apply(m, x + width, y + height)];
  const xs = corners.map((corner) => corner[0]);
  const ys = corners.map((corner) => corner[1]);
  const left = Math.min(...xs);
  const top = Math.min(...ys);
  return [left, top, Math.max(...xs) - left, Math.max(...ys) - top];
}

function angle(value: string): number {
  const number = parseFloat(value);
  if (!Number.isFinite(number)) return 0;
  if (value.endsWith("grad")) return (number * Math.PI) / 200;
  if (value.endsWith("rad")) return number;
  if (value.endsWith("turn")) return number * 2 * Math.PI;
  return (number * Math.PI) / 180;
}

/**
 * The 2D part of a computed transform ("none", "matrix(...)", "matrix3d(...)") composed with the
 * individual rotate and scale properties (applied before it, as CSS orders them: rotate, scale, transform).
 */
export function linearTransform(transform: string, rotate = "none", scale = "none"): Affine {
  let m: Affine = IDENTITY;
  if (rotate && rotate !== "none") {
    // "45deg", or "z 45deg" / "0 0 1 45deg": the angle is the last token.
    const tokens = rotate.trim().split(/\s+/);
    const a = angle(tokens[tokens.length - 1]);
    m = multiply(m, [Math.cos(a), Math.sin(a), -Math.sin(a), Math.cos(a), 0, 0]);
  }
  if (scale && scale !== "none") {
    const [sx, sy = sx] = scale.trim().split(/\s+/).map(parseFloat);
    if (Number.isFinite(sx) && Number.isFinite(sy)) m = multiply(m, [sx, 0, 0, sy, 0, 0]);
  }
  const match = /^matrix(3d)?\(([^)]*)\)$/.exec(transform.trim());
  if (match) {
    const v = match[2].split(",").map(parseFloat);
    const t: Affine = match[1] ? [v[0], v[1], v[4], v[5], v[12], v[13]] : [v[0], v[1], v[2], v[3], v[4], v[5]];
    if (t.every(Number.isFinite)) m = multiply(m, t);
  }
  return m;
}

/** The ripple's end scale from a --ripple-scale custom property (1.7 when unset or unreadable). */
export function rippleScale(value: string): number {
  const number = parseFloat(value);
  return Number.isFinite(number) && number > 0 ? number : 1.7;
}
