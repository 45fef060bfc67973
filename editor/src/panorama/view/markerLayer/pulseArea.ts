// Where on the screen the animated pictures (pulses) can draw: a frame that only moves pulses
// redraws that area alone, so a still view with pulsing markers costs little to keep drawing.
import type { Vec3 } from "../anchorMaths";
import { projectCorner, type CameraView } from "./quadMaths";

export interface AnimatedQuad {
  mode: number;
  anchor: Vec3;
  right: Vec3;
  down: Vec3;
  /** The quad's corners as offsets from the element's reference point, in CSS pixels. */
  corners: readonly (readonly [number, number])[];
  /** The centre it grows about, and how far (1 when it does not grow). */
  origin: readonly [number, number];
  grow: number;
}

export interface ScreenRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const MARGIN = 2;

/**
 * The screen rectangle (CSS pixels from the top left, within the view) that holds every animated
 * quad at its largest; null when none of them is on the screen.
 */
export function pulseArea(quads: readonly AnimatedQuad[], camera: CameraView): ScreenRect | null {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const quad of quads) {
    for (const [x, y] of quad.corners) {
      const grown: [number, number] = [quad.origin[0] + (x - quad.origin[0]) * quad.grow, quad.origin[1] + (y - quad.origin[1]) * quad.grow];
      const at = projectCorner(camera, quad.mode, quad.anchor, grown, quad.right, quad.down);
      if (!at) continue;
      left = Math.min(left, at[0]);
      top = Math.min(top, at[1]);
      right = Math.max(right, at[0]);
      bottom = Math.max(bottom, at[1]);
    }
  }
  const x = Math.max(0, Math.floor(left - MARGIN));
  const y = Math.max(0, Math.floor(top - MARGIN));
  const width = Math.min(camera.width, Math.ceil(right + MARGIN)) - x;
  const height = Math.min(camera.height, Math.ceil(bottom + MARGIN)) - y;
  return width > 0 && height > 0 ? { x, y, width, height } : null;
}
