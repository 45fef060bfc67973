// Where the pictures of the drawn elements go: each picture is a quad whose corners are given as
// offsets, in the element's own CSS pixels, from the point of the element that sits on its anchor.
// The shader (markerMaterial.ts) and `projectCorner` below turn them into screen points the same
// way the view's CSS transforms place the elements themselves.
import { distanceScale, SCALE_FACTOR, type Vec3 } from "../anchorMaths";
import { STANDING_FOOT, type Placement } from "../anchors";

/** How a quad follows the camera, as the shader reads it. */
export const MODE = { sprite: 0, screen: 1, plane: 2 } as const;

export function placementMode(placement: Placement): number {
  return placement.kind === "sprite" ? MODE.sprite : placement.kind === "screen" ? MODE.screen : MODE.plane;
}

/**
 * The point of an element of width × height that sits on its anchor: the centre, or for a standing
 * element the middle of its foot (it stands `STANDING_FOOT` pixels into its anchor).
 */
export function referencePoint(placement: Placement, width: number, height: number): readonly [number, number] {
  if (placement.kind === "screen" && placement.align === "bottom") return [width / 2, height - STANDING_FOOT];
  return [width / 2, height / 2];
}

export interface CameraView {
  /** The world-to-view matrix, column-major (three.js matrixWorldInverse.elements). */
  view: ArrayLike<number>;
  /** The projection matrix, column-major. */
  projection: ArrayLike<number>;
  fov: number;
  width: number;
  height: number;
}

const transform = (m: ArrayLike<number>, [x, y, z]: Vec3, w = 1): [number, number, number, number] => [
  m[0] * x + m[4] * y + m[8] * z + m[12] * w,
  m[1] * x + m[5] * y + m[9] * z + m[13] * w,
  m[2] * x + m[6] * y + m[10] * z + m[14] * w,
  m[3] * x + m[7] * y + m[11] * z + m[15] * w,
];

/**
 * The screen point (CSS pixels from the view's top left) of a quad corner `offset` pixels from the
 * element's reference point, for an element anchored at `anchor` (world point) and laid on a plane of
 * `right` / `down` directions when it lies in the scene; null when its anchor is behind the camera.
 * This is what the marker shader computes for each vertex.
 */
export function projectCorner(camera: CameraView, mode: number, anchor: Vec3, offset: readonly [number, number], right: Vec3, down: Vec3): [number, number] | null {
  const toScreen = (clip: [number, number, number, number], dx = 0, dy = 0): [number, number] => [
    ((clip[0] / clip[3] + 1) / 2) * camera.width + dx,
    ((1 - clip[1] / clip[3]) / 2) * camera.height + dy,
  ];
  if (mode === MODE.plane) {
    const unit = SCALE_FACTOR / Math.max(1, camera.height);
    const world: Vec3 = [0, 1, 2].map((i) => anchor[i] + (right[i] * offset[0] + down[i] * offset[1]) * unit) as unknown as Vec3;
    const inView = transform(camera.view, world);
    if (inView[2] > -1e-4) return null;
    return toScreen(transform(camera.projection, [inView[0], inView[1], inView[2]]));
  }
  const inView = transform(camera.view, anchor);
  if (inView[2] > -0.02) return null;
  const scale = mode === MODE.sprite ? distanceScale(camera.fov, Math.hypot(inView[0], inView[1], inView[2])) : 1;
  return toScreen(transform(camera.projection, [inView[0], inView[1], inView[2]]), offset[0] * scale, offset[1] * scale);
}
