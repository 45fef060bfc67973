// Where and how a drawn element sits on the view: the shrink with distance of elements laid into
// the 3D scene, the planes of wall text and floor shapes, and the screen transform that draws a
// flat element on such a plane.
import { directionToVector } from "../../../../model";

export type Vec3 = readonly [number, number, number];
export type ScreenPoint = readonly [number, number];

/** How strongly elements laid into the scene scale with distance. */
export const SCALE_FACTOR = 8;

/**
 * The screen scale of an element laid into the scene at a distance from the camera: 1 means its
 * own size in CSS pixels. A wider field of view or a farther anchor makes it smaller.
 */
export function distanceScale(fovDegrees: number, distance: number, factor = SCALE_FACTOR): number {
  const spread = 2 * Math.tan((Math.max(1, Math.min(179, fovDegrees)) * Math.PI) / 360) * Math.max(1e-6, distance);
  return factor / spread;
}

/**
 * World units per CSS pixel of a flat element: chosen so that a plane facing the camera appears
 * exactly as large as a camera-facing element at the same place.
 */
export function planeUnitsPerPixel(viewportHeight: number, factor = SCALE_FACTOR): number {
  return factor / Math.max(1, viewportHeight);
}

export interface PlaneBasis {
  /** World direction of the element's +x (its right edge). */
  right: Vec3;
  /** World direction of the element's +y (its bottom edge: CSS y grows downward). */
  down: Vec3;
}

const normalise = (v: Vec3): Vec3 => {
  const length = Math.hypot(v[0], v[1], v[2]) || 1;
  return [v[0] / length, v[1] / length, v[2] / length];
};
const cross = (a: Vec3, b: Vec3): Vec3 => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];

/**
 * A shape lying flat on the floor: its top points horizontally away from the viewer toward the
 * anchor, turned further clockwise (seen from above) by `turn` degrees.
 */
export function floorBasis(yaw: number, turn = 0): PlaneBasis {
  const a = ((yaw + turn) * Math.PI) / 180;
  const forward: Vec3 = [Math.sin(a), 0, -Math.cos(a)];
  return { right: [Math.cos(a), 0, Math.sin(a)], down: [-forward[0], 0, -forward[2]] };
}

/**
 * A plane at the anchor facing the centre of the panorama, turned about its own vertical axis by
 * −`tilt` degrees (a positive tilt brings its right edge toward the viewer).
 */
export function wallBasis(yaw: number, pitch: number, tilt = 0): PlaneBasis {
  const [x, y, z] = directionToVector(yaw, pitch);
  const toCentre: Vec3 = [-x, -y, -z];
  // Straight up or down there is no horizon to level with; the yaw still gives the sideways.
  const sideways = Math.abs(y) > 0.9999 ? ([Math.cos((yaw * Math.PI) / 180), 0, Math.sin((yaw * Math.PI) / 180)] as Vec3) : normalise(cross([0, 1, 0], toCentre));
  const up = cross(toCentre, sideways);
  const t = (tilt * Math.PI) / 180;
  const right: Vec3 = [
    sideways[0] * Math.cos(t) + toCentre[0] * Math.sin(t),
    sideways[1] * Math.cos(t) + toCentre[1] * Math.sin(t),
    sideways[2] * Math.cos(t) + toCentre[2] * Math.sin(t),
  ];
  return { right, down: [-up[0], -up[1], -up[2]] };
}

/** The world corners (top left, top right, bottom right, bottom left) of a flat element centred on a point. */
export function planeCorners(centre: Vec3, basis: PlaneBasis, width: number, height: number): [Vec3, Vec3, Vec3, Vec3] {
  const at = (u: number, v: number): Vec3 => [
    centre[0] + basis.right[0] * u + basis.down[0] * v,
    centre[1] + basis.right[1] * u + basis.down[1] * v,
    centre[2] + basis.right[2] * u + basis.down[2] * v,
  ];
  const w = width / 2;
  const h = height / 2;
  return [at(-w, -h), at(w, -h), at(w, h), at(-w, h)];
}

/**
 * The CSS matrix3d (column-major, transform origin at the top left) that draws an element of
 * width × height pixels onto a screen quadrilateral given as its top-left, top-right,
 * bottom-right and bottom-left corners. A camera projects a plane exactly this way, so the
 * element looks as if it lay on that plane. Null when the corners do not make a quadrilateral.
 */
export function quadTransform(width: number, height: number, quad: readonly [ScreenPoint, ScreenPoint, ScreenPoint, ScreenPoint]): number[] | null {
  if (!(width > 0 && height > 0)) return null;
  const [[x0, y0], [x1, y1], [x2, y2], [x3, y3]] = quad;
  const dx1 = x1 - x2;
  const dx2 = x3 - x2;
  const dx3 = x0 - x1 + x2 - x3;
  const dy1 = y1 - y2;
  const dy2 = y3 - y2;
  const dy3 = y0 - y1 + y2 - y3;
  const det = dx1 * dy2 - dx2 * dy1;
  if (!Number.isFinite(det) || Math.abs(det) < 1e-9) return null;
  const g = (dx3 * dy2 - dx2 * dy3) / det;
  const h = (dx1 * dy3 - dx3 * dy1) / det;
  const a = x1 - x0 + g * x1;
  const b = x3 - x0 + h * x3;
  const d = y1 - y0 + g * y1;
  const e = y3 - y0 + h * y3;
  const values = [a / width, d / width, 0, g / width, b / height, e / height, 0, h / height, 0, 0, 1, 0, x0, y0, 0, 1];
  return values.every(Number.isFinite) ? values : null;
}

/** Where a matrix from quadTransform sends a point of the element (for checking the maths). */
export function applyQuadTransform(matrix: readonly number[], x: number, y: number): ScreenPoint {
  const w = matrix[3] * x + matrix[7] * y + matrix[15];
  return [(matrix[0] * x + matrix[4] * y + matrix[12]) / w, (matrix[1] * x + matrix[5] * y + matrix[13]) / w];
}

/**
 * Whether an element drawn around these screen points, reaching `reach` pixels beyond them, lies
 * wholly outside a view of width × height pixels (all of it past one edge). Such an element need
 * not follow the camera until it comes near again.
 */
export function outsideView(points: readonly ScreenPoint[], reach: number, width: number, height: number): boolean {
  if (points.length === 0 || !(reach >= 0)) return false;
  const all = (test: (point: ScreenPoint) => boolean) => points.every(test);
  return (
    all(([x]) => x < -reach) ||
    all(([x]) => x > width + reach) ||
    all(([, y]) => y < -reach) ||
    all(([, y]) => y > height + reach)
  );
}
