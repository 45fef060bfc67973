// A highlight area as a mesh hugging the inside of the panorama, and its outline.
import { BufferGeometry, Float32BufferAttribute, ShapeUtils, Vector2 } from "three";
import { directionToVector, unwrapYaws, type Direction } from "../../../../model";
import { HIGHLIGHT_RADIUS } from "./pointerMaths";

const SPLITS = 6;

function onSphere(yaw: number, pitch: number, radius = HIGHLIGHT_RADIUS): [number, number, number] {
  const [x, y, z] = directionToVector(yaw, pitch);
  return [x * radius, y * radius, z * radius];
}

export function highlightFill(corners: readonly Direction[]): BufferGeometry {
  const yaws = unwrapYaws(corners.map((corner) => corner.yaw));
  const plane = corners.map((corner, index) => new Vector2(yaws[index], corner.pitch));
  const triangles = ShapeUtils.triangulateShape(plane, []);
  const positions: number[] = [];
  for (const [ia, ib, ic] of triangles) {
    const [a, b, c] = [plane[ia], plane[ib], plane[ic]];
    // Split each triangle so the area follows the sphere's curve instead of cutting through it.
    const at = (i: number, j: number) => {
      const u = i / SPLITS;
      const v = j / SPLITS;
      return [a.x + (b.x - a.x) * u + (c.x - a.x) * v, a.y + (b.y - a.y) * u + (c.y - a.y) * v];
    };
    for (let i = 0; i < SPLITS; i++) {
      for (let j = 0; j < SPLITS - i; j++) {
        const p = [at(i, j), at(i + 1, j), at(i, j + 1)];
        for (const [yaw, pitch] of p) positions.push(...onSphere(yaw, pitch));
        if (j < SPLITS - i - 1) {
          const q = [at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)];
          for (const [yaw, pitch] of q) positions.push(...onSphere(yaw, pitch));
        }
      }
    }
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute("position", new Float32BufferAttribute(positions, 3));
  return geometry;
}

export function highlightOutline(corners: readonly Direction[]): BufferGeometry {
  const yaws = unwrapYaws([...corners, corners[0]].map((corner) => corner.yaw));
  const points: number[] = [];
  for (let i = 0; i < corners.length; i++) {
    const [y0, p0, y1, p1] = [yaws[i], corners[i].pitch, yaws[i + 1], corners[(i + 1) % corners.length].pitch];
    for (let step = 0; step < 16; step++) {
      const t = step / 16;
      points.push(...onSphere(y0 + (y1 - y0) * t, p0 + (p1 - p0) * t, HIGHLIGHT_RADIUS - 0.01));
    }
  }
  points.push(points[0], points[1], points[2]);
  const geometry = new BufferGeometry();
  geometry.setAttribute("position", new Float32BufferAttribute(points, 3));
  return geometry;
}
