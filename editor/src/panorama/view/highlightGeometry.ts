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

/**
 * The band quads along every edge of a polygon, in the plane of unwrapped yaw and pitch: each edge
 * in 16 pieces, the band `width` degrees wide, its yaw extent widened where the sphere narrows
 * toward the poles (by the cosine of the edge's mean pitch, never below 0.2), the first and last
 * piece reaching half a band width past the corners so neighbouring edges meet.
 */
export function edgeBandQuads(corners: readonly Direction[], width: number): [number, number][][] {
  const yaws = unwrapYaws([...corners, corners[0]].map((corner) => corner.yaw));
  const quads: [number, number][][] = [];
  const half = width / 2;
  for (let i = 0; i < corners.length; i++) {
    const [y0, p0, y1, p1] = [yaws[i], corners[i].pitch, yaws[i + 1], corners[(i + 1) % corners.length].pitch];
    const c = Math.max(0.2, Math.cos((((p0 + p1) / 2) * Math.PI) / 180));
    // Lengths are measured with the yaw scaled by c, so the band looks equally wide all round.
    const dx = (y1 - y0) * c;
    const dy = p1 - p0;
    const length = Math.hypot(dx, dy);
    if (length < 1e-6) continue;
    const [tx, ty] = [dx / length, dy / length];
    const [nx, ny] = [-ty * half, tx * half];
    const along = (s: number): [number, number] => [y0 * c + dx * s, p0 + dy * s];
    const reach = half / length;
    for (let step = 0; step < 16; step++) {
      const s0 = step === 0 ? -reach : step / 16;
      const s1 = step === 15 ? 1 + reach : (step + 1) / 16;
      const [a, b] = [along(s0), along(s1)];
      quads.push(
        [
          [a[0] + nx, a[1] + ny],
          [b[0] + nx, b[1] + ny],
          [b[0] - nx, b[1] - ny],
          [a[0] - nx, a[1] - ny],
        ].map(([x, y]) => [x / c, y] as [number, number]),
      );
    }
  }
  return quads;
}

/** A band along the polygon's edges, drawn on the sphere just inside the area itself. */
export function highlightBand(corners: readonly Direction[], width: number, inset: number): BufferGeometry {
  const positions: number[] = [];
  for (const [a, b, c, d] of edgeBandQuads(corners, width)) {
    for (const [yaw, pitch] of [a, b, c, a, c, d]) positions.push(...onSphere(yaw, Math.max(-89.9, Math.min(89.9, pitch)), HIGHLIGHT_RADIUS - inset));
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute("position", new Float32BufferAttribute(positions, 3));
  return geometry;
}
