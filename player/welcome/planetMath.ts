// The little planet's mathematics, kept in step with its fragment shader (planet.ts): a general
// perspective projection of the panorama, from stereographic (d = 1, the planet) to rectilinear (d = 0,
// the normal view), and the unrolling from one into the other.
import { easeInOutCubic, shortestYawDelta } from "../core/utils";

export type Vec3 = [number, number, number];

const RAD = Math.PI / 180;

/** How long the planet takes to unroll into the starting view. */
export const UNFOLD_MS = 2600;
/** The extra spin the unrolling adds on its way to the starting yaw, in degrees. */
export const UNFOLD_SPIN = 90;

export interface PlanetBasis {
  forward: Vec3;
  right: Vec3;
  up: Vec3;
}

/** One drawn frame of the planet: where it looks, how far it zooms and how it projects. */
export interface PlanetFrame {
  yaw: number;
  pitch: number;
  scale: number;
  /** 1 stereographic, 0 rectilinear. */
  projection: number;
}

export interface PlanetPose {
  yaw: number;
  pitch: number;
  scale: number;
}

export interface Unfold {
  from: PlanetPose;
  to: PlanetPose;
  startedAt: number;
  durationMs: number;
}

function cross(a: Vec3, b: Vec3): Vec3 {
  return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
}

function dot(a: Vec3, b: Vec3): number {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

function normalize(a: Vec3): Vec3 {
  const length = Math.hypot(a[0], a[1], a[2]);
  return length > 0 ? [a[0] / length, a[1] / length, a[2] / length] : [0, 0, 0];
}

/** The view's axes; right comes from yaw alone, so looking straight down still has an orientation. */
export function planetBasis(yaw: number, pitch: number): PlanetBasis {
  const y = yaw * RAD;
  const p = pitch * RAD;
  const forward: Vec3 = [Math.sin(y) * Math.cos(p), Math.sin(p), -Math.cos(y) * Math.cos(p)];
  const right: Vec3 = [Math.cos(y), 0, Math.sin(y)];
  return { forward, right, up: normalize(cross(right, forward)) };
}

/** The direction a screen point (sx, sy in -1..1, y up) shows: the shader's mapping. */
export function screenToDirection(sx: number, sy: number, aspect: number, frame: PlanetFrame): Vec3 {
  const { forward, right, up } = planetBasis(frame.yaw, frame.pitch);
  const d = frame.projection;
  const px = sx * aspect * frame.scale;
  const py = sy * frame.scale;
  const r = Math.hypot(px, py);
  const k = r / (d + 1);
  const t = Math.atan(k) + Math.asin(Math.min(1, Math.max(-1, (k * d) / Math.sqrt(1 + k * k))));
  const dx = r > 0.00001 ? px / r : 0;
  const dy = r > 0.00001 ? py / r : 0;
  const s = Math.sin(t);
  const c = Math.cos(t);
  return normalize([
    right[0] * s * dx + up[0] * s * dy + forward[0] * c,
    right[1] * s * dx + up[1] * s * dy + forward[1] * c,
    right[2] * s * dx + up[2] * s * dy + forward[2] * c,
  ]);
}

/**
 * The screen point that shows a direction, or null where this projection cannot show it (behind the
 * view of a near-rectilinear projection).
 */
export function directionToScreen(direction: Vec3, aspect: number, frame: PlanetFrame): [number, number] | null {
  const { forward, right, up } = planetBasis(frame.yaw, frame.pitch);
  const d = frame.projection;
  const w = normalize(direction);
  const cosT = Math.min(1, Math.max(-1, dot(w, forward)));
  if (d + cosT <= 1e-9) return null;
  const sinT = Math.sqrt(Math.max(0, 1 - cosT * cosT));
  // r = (d + 1) sin t / (d + cos t): the general perspective projection the shader inverts.
  const r = ((d + 1) * sinT) / (d + cosT);
  const ax = dot(w, right);
  const ay = dot(w, up);
  const length = Math.hypot(ax, ay);
  const dx = length > 1e-12 ? ax / length : 0;
  const dy = length > 1e-12 ? ay / length : 0;
  return [(dx * r) / frame.scale / aspect, (dy * r) / frame.scale];
}

/** Texture coordinates of a direction, the panorama sphere's mapping (v = 1 at the top of the picture). */
export function directionToTexture(direction: Vec3): { u: number; v: number } {
  const [x, y, z] = direction;
  const turn = Math.atan2(z, x) / (2 * Math.PI) + 1;
  return { u: turn - Math.floor(turn), v: 1 - Math.acos(Math.min(1, Math.max(-1, y))) / Math.PI };
}

/**
 * The yaw the unrolling ends on: a quarter turn of spin beyond the current yaw, then the shortest way
 * from there to the starting yaw. It differs from the starting yaw by whole turns only, so handing over
 * to the starting view shows exactly the last frame drawn.
 */
export function unfoldGoalYaw(currentYaw: number, startYaw: number): number {
  const spun = currentYaw + UNFOLD_SPIN;
  return spun + shortestYawDelta(spun, startYaw);
}

/** The frame the unrolling shows at a time, and whether it has reached its end. */
export function unfoldFrameAt(unfold: Unfold, now: number): { frame: PlanetFrame; done: boolean } {
  const t = unfold.durationMs > 0 ? Math.min(1, Math.max(0, (now - unfold.startedAt) / unfold.durationMs)) : 1;
  const e = easeInOutCubic(t);
  const { from, to } = unfold;
  const logFrom = Math.log(from.scale);
  const logTo = Math.log(to.scale);
  return {
    frame: {
      yaw: from.yaw + (to.yaw - from.yaw) * e,
      pitch: from.pitch + (to.pitch - from.pitch) * e,
      scale: Math.exp(logFrom + (logTo - logFrom) * e),
      projection: 1 - e,
    },
    done: t >= 1,
  };
}

/** The zoom at which the rectilinear projection shows what a camera of this vertical fov shows. */
export function scaleForFov(fov: number): number {
  return Math.tan((fov * RAD) / 2);
}
