// Angle maths beyond single directions: blends between views, polygon centres and shifts.
// Shared by the editor's panorama view and (later) the player.
import { clamp, directionToVector, vectorToDirection, wrapYaw } from "./direction";
import type { Direction } from "./types";

const round1 = (value: number) => Math.round(value * 10) / 10;

/** Ease in and out over 0..1. */
export function easeInOut(t: number): number {
  return t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) ** 2 / 2;
}

/**
 * The direction a fraction t of the way from one direction to another along the sphere's great
 * circle. A straight-line blend of the unit vectors passes through the centre for opposite views
 * (length 0, no direction); the spherical blend never does, and opposite views turn to the right.
 */
export function slerpDirection(from: Direction, to: Direction, t: number): Direction {
  const a = directionToVector(from.yaw, from.pitch);
  const b = directionToVector(to.yaw, to.pitch);
  const dot = clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1, 1);
  const angle = Math.acos(dot);
  if (angle < 1e-6) return { yaw: wrapYaw(to.yaw), pitch: to.pitch };
  let axisB = b;
  let total = angle;
  if (Math.PI - angle < 1e-6) {
    // Opposite: any great circle will do; go through the point 90 degrees to the right on the horizon
    // (or straight ahead for a pole-to-pole turn).
    const side = Math.abs(a[1]) > 0.999 ? directionToVector(0, 0) : directionToVector(from.yaw + 90, 0);
    axisB = side;
    total = Math.PI / 2;
    const half = t * 2;
    if (half > 1) return slerpDirection(vectorToDirection(...side), to, half - 1);
    t = half;
  }
  const s = Math.sin(total);
  const wa = Math.sin((1 - t) * total) / s;
  const wb = Math.sin(t * total) / s;
  return vectorToDirection(a[0] * wa + axisB[0] * wb, a[1] * wa + axisB[1] * wb, a[2] * wa + axisB[2] * wb);
}

/** Yaws made continuous: each differs from the one before by at most 180 degrees. */
export function unwrapYaws(yaws: readonly number[]): number[] {
  const out: number[] = [];
  for (const yaw of yaws) {
    if (out.length === 0) {
      out.push(yaw);
      continue;
    }
    let next = yaw;
    const previous = out[out.length - 1];
    while (next - previous > 180) next -= 360;
    while (next - previous < -180) next += 360;
    out.push(next);
  }
  return out;
}

/** The centre of a polygon's corners, across the ±180 seam; one decimal. */
export function polygonCentre(corners: readonly Direction[]): Direction {
  if (corners.length === 0) return { yaw: 0, pitch: 0 };
  const yaws = unwrapYaws(corners.map((corner) => corner.yaw));
  const yaw = yaws.reduce((sum, value) => sum + value, 0) / yaws.length;
  const pitch = corners.reduce((sum, corner) => sum + corner.pitch, 0) / corners.length;
  return { yaw: round1(wrapYaw(yaw)), pitch: round1(pitch) };
}

/** A polygon moved by (dYaw, dPitch), the pitch shift limited so every corner stays within ±89. */
export function shiftPolygon(corners: readonly Direction[], dYaw: number, dPitch: number): Direction[] {
  const top = Math.max(...corners.map((corner) => corner.pitch));
  const bottom = Math.min(...corners.map((corner) => corner.pitch));
  const limited = clamp(dPitch, Math.min(0, -89 - bottom), Math.max(0, 89 - top));
  return corners.map((corner) => ({ yaw: round1(wrapYaw(corner.yaw + dYaw)), pitch: round1(corner.pitch + limited) }));
}

/** The mean of two directions with the yaw taken the short way round. */
export function midpoint(a: Direction, b: Direction): Direction {
  const [ya, yb] = unwrapYaws([a.yaw, b.yaw]);
  return { yaw: round1(wrapYaw((ya + yb) / 2)), pitch: round1((a.pitch + b.pitch) / 2) };
}

/** A view with finite numbers rounded to whole degrees; anything not a finite number becomes the fallback. */
export function roundedView(view: { yaw: number; pitch: number; fov: number }, fallback = { yaw: 0, pitch: 0, fov: 75 }) {
  const whole = (value: number, other: number) => (Number.isFinite(value) ? Math.round(value) || 0 : other);
  return {
    yaw: clamp(whole(wrapYaw(view.yaw), fallback.yaw), -180, 180),
    pitch: clamp(whole(view.pitch, fallback.pitch), -90, 90),
    fov: whole(view.fov, fallback.fov),
  };
}
