// Directions in an equirectangular panorama: yaw (heading, positive turns right) and pitch
// (elevation, positive up), in degrees. Yaw 0 looks along -z, three quarters across the picture.
import type { Direction, View } from "./types";

const RAD = Math.PI / 180;

/** Wraps a yaw into -180..180; an input above 0 that lands on -180 becomes +180. */
export function wrapYaw(yaw: number): number {
  const wrapped = ((((yaw + 180) % 360) + 360) % 360) - 180;
  if (wrapped === -180 && yaw > 0) return 180;
  // Avoid -0, which serialises as 0 but compares oddly in tests and Object.is.
  return wrapped === 0 ? 0 : wrapped;
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/** Unit vector (right-handed, y up) of a direction. */
export function directionToVector(yaw: number, pitch: number): [number, number, number] {
  const y = yaw * RAD;
  const p = pitch * RAD;
  return [Math.sin(y) * Math.cos(p), Math.sin(p), -Math.cos(y) * Math.cos(p)];
}

/** Direction of a (not necessarily unit) vector; the inverse of directionToVector. */
export function vectorToDirection(x: number, y: number, z: number): Direction {
  const length = Math.hypot(x, y, z);
  if (length === 0) return { yaw: 0, pitch: 0 };
  const pitch = Math.asin(clamp(y / length, -1, 1)) / RAD;
  const yaw = Math.atan2(x, -z) / RAD;
  return { yaw: wrapYaw(yaw), pitch };
}

/** Position of a direction on the picture as fractions of its width (u) and height (v), from the top left. */
export function directionToImagePoint(yaw: number, pitch: number): { u: number; v: number } {
  const t = (yaw - 90) / 360;
  return { u: t - Math.floor(t), v: 0.5 - pitch / 180 };
}

/** Direction shown at a point of the picture given as fractions of its width and height. */
export function imagePointToDirection(u: number, v: number): Direction {
  return { yaw: wrapYaw(u * 360 + 90), pitch: clamp((0.5 - v) * 180, -90, 90) };
}

export const DEFAULT_VIEW: Readonly<View> = { yaw: 0, pitch: 0, fov: 75 };

/** How far a visitor may look up or down and zoom, in degrees; a scene's starting view is kept within them. */
export const VIEW_LIMITS = {
  pitch: { min: -75, max: 75 },
  fov: { min: 38, max: 95 },
} as const;

/** The clamp applied to a scene's initialView when a package is built. */
export function clampInitialView(view: View): View {
  return {
    ...view,
    yaw: clamp(view.yaw, -180, 180),
    pitch: clamp(view.pitch, VIEW_LIMITS.pitch.min, VIEW_LIMITS.pitch.max),
    fov: clamp(view.fov, VIEW_LIMITS.fov.min, VIEW_LIMITS.fov.max),
  };
}

/** The clamp applied to a navigation hotspot's targetView when it is set; fov 75 when missing. */
export function clampTargetView(view: { yaw: number; pitch: number; fov?: number }): View {
  const fov = typeof view.fov === "number" && Number.isFinite(view.fov) ? view.fov : 75;
  return {
    ...view,
    yaw: clamp(view.yaw, -180, 180),
    pitch: clamp(view.pitch, -85, 85),
    fov: clamp(fov, 30, 100),
  };
}
