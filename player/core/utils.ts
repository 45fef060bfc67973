// Small pure helpers shared by every player unit.
import { clamp, directionToVector } from "../../model";

export { clamp };

/** The point at (yaw, pitch) on a sphere of the given radius: yaw 0 looks along -z, positive yaw turns right. */
export function sphericalPosition(yaw: number, pitch: number, radius: number): [number, number, number] {
  const [x, y, z] = directionToVector(yaw, pitch);
  return [x * radius, y * radius, z * radius];
}

/** Signed turn from one yaw to another, in [-180, 180). */
export function shortestYawDelta(from: number, to: number): number {
  return ((((to - from) % 360) + 540) % 360) - 180;
}

/** A yaw brought into [-180, 180). */
export function wrapDegrees(value: number): number {
  return ((((value + 180) % 360) + 360) % 360) - 180;
}

export function easeInOutQuad(t: number): number {
  return t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) ** 2 / 2;
}

export function easeInOutCubic(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}

/** Dark or light text, whichever reads on the given "#rrggbb" background. */
export function readableTextOn(hex: string): string {
  const match = /^#?([0-9a-f]{6})$/i.exec(typeof hex === "string" ? hex : "");
  if (!match) return "#111111";
  const channel = (offset: number) => {
    const c = parseInt(match[1].slice(offset, offset + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel(0) + 0.7152 * channel(2) + 0.0722 * channel(4);
  return luminance > 0.36 ? "#111111" : "#ffffff";
}

export interface FractionRect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** A canvas rectangle as fractions of the canvas, for clickable regions of canvas pictures. */
export function rectToFraction(x0: number, y0: number, x1: number, y1: number, width: number, height: number): FractionRect {
  return { x0: x0 / width, y0: y0 / height, x1: x1 / width, y1: y1 / height };
}

/** The value when it is one of the allowed ones, else the fallback: document values never name classes freely. */
export function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

export function finiteOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/** Text for an HTML text node or a quoted attribute value. */
export function escapeHtml(text: string): string {
  return String(text)
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}
