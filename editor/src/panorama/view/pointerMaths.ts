// Screen points to panorama directions, and hit tests on highlight areas.
import { Raycaster, Vector2, type Camera } from "three";
import { unwrapYaws, vectorToDirection, type Direction } from "../../../../model";

export const PANORAMA_RADIUS = 8;
export const MARKER_RADIUS = 4.5;
export const HIGHLIGHT_RADIUS = 7.6;

const raycaster = new Raycaster();
const pointer = new Vector2();

// The direction of the panorama point under a screen point; the camera sits slightly off the
// centre, so the ray is intersected with the panorama sphere rather than taken as it is.
export function directionAtScreen(camera: Camera, element: HTMLElement, clientX: number, clientY: number): Direction {
  const rect = element.getBoundingClientRect();
  pointer.set(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
  raycaster.setFromCamera(pointer, camera);
  const { origin, direction } = raycaster.ray;
  const b = origin.dot(direction);
  const c = origin.dot(origin) - PANORAMA_RADIUS * PANORAMA_RADIUS;
  const t = -b + Math.sqrt(Math.max(0, b * b - c));
  return vectorToDirection(origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z);
}

/** Whether a direction lies inside a polygon of corners, in the plane of unwrapped yaw and pitch. */
export function insidePolygon(point: Direction, corners: readonly Direction[]): boolean {
  if (corners.length < 3) return false;
  const yaws = unwrapYaws(corners.map((corner) => corner.yaw));
  const centre = yaws.reduce((sum, yaw) => sum + yaw, 0) / yaws.length;
  // Bring the point's yaw next to the polygon's.
  let yaw = point.yaw;
  while (yaw - centre > 180) yaw -= 360;
  while (yaw - centre < -180) yaw += 360;
  let inside = false;
  for (let i = 0, j = corners.length - 1; i < corners.length; j = i++) {
    const [xi, yi, xj, yj] = [yaws[i], corners[i].pitch, yaws[j], corners[j].pitch];
    if (yi > point.pitch !== yj > point.pitch && yaw < ((xj - xi) * (point.pitch - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}
