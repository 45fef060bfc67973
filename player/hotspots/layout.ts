// Flat-screen placement and entrance of the hotspot elements: pure decisions the layout step applies.

export type EntranceStyle = "pop" | "fade" | "off";

export function entranceStyleFor(setting: unknown, reducedMotion: boolean): EntranceStyle {
  if (reducedMotion) return "off";
  return setting === "fade" || setting === "off" ? setting : "pop";
}

export interface Placement {
  visible: boolean;
  left: number;
  top: number;
}

/** A projected point (normalised device coordinates) to pixels on the stage; behind the camera is hidden. */
export function placementFor(x: number, y: number, z: number, width: number, height: number): Placement {
  if (!(z > -1 && z < 1)) return { visible: false, left: 0, top: 0 };
  return { visible: true, left: ((x + 1) / 2) * width, top: ((1 - y) / 2) * height };
}

/** Neighbours entering together start 70 ms apart, at most six steps. */
export function revealDelayMs(startedThisFrame: number): number {
  return Math.min(startedThisFrame, 6) * 70;
}

export type EntranceChange = "reveal" | "await" | null;

/**
 * Whether an element starts its entrance, goes back to awaiting one, or stays as it is. It re-arms only
 * once well outside the view, so an element at the edge does not flicker.
 */
export function entranceChange(revealed: boolean, covered: boolean, placement: Placement, x: number, y: number): EntranceChange {
  const inView = !covered && placement.visible && Math.abs(x) < 1 && Math.abs(y) < 1;
  if (!revealed) return inView ? "reveal" : null;
  const farOut = covered || !placement.visible || Math.abs(x) > 1.3 || Math.abs(y) > 1.3;
  return farOut ? "await" : null;
}

/** Offsets below this many pixels are not worth a style write. */
const MOVE_EPSILON = 0.25;

export function movedEnough(previous: Placement | null, next: Placement): boolean {
  if (!previous || previous.visible !== next.visible) return true;
  return Math.abs(previous.left - next.left) > MOVE_EPSILON || Math.abs(previous.top - next.top) > MOVE_EPSILON;
}

/** Keyboard order: starting at the view's centre and going right around the full turn. */
export function yawOrderKey(yaw: number, viewYaw: number): number {
  return (((yaw - viewYaw) % 360) + 360) % 360;
}
