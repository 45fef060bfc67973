// The flattened map of a scene's markers: where a pin sits, and the direction under a point.
import { clamp, directionToImagePoint } from "../../../model";

/** Pin position as percentages of the map's width and height. */
export function pinPlace(yaw: number, pitch: number): { left: number; top: number } {
  return { left: directionToImagePoint(yaw, pitch).u * 100, top: 50 - (pitch / 180) * 100 };
}

/** The whole-degree direction at fractions u, v of the map (each clamped to 0..1). */
export function mapPointDirection(u: number, v: number): { yaw: number; pitch: number } {
  const cu = clamp(u, 0, 1);
  const cv = clamp(v, 0, 1);
  let yaw = cu * 360 + 90;
  if (yaw > 180) yaw -= 360;
  return { yaw: Math.round(yaw) || 0, pitch: Math.round(90 - cv * 180) || 0 };
}

// A press that travels less than this only selects; a click must not nudge the hotspot.
export const MAP_DRAG_THRESHOLD = 6;

export function isMapDrag(start: { x: number; y: number }, now: { x: number; y: number }): boolean {
  return Math.hypot(now.x - start.x, now.y - start.y) >= MAP_DRAG_THRESHOLD;
}
