// What the view knows of each drawn element: where it is anchored and how it follows the camera.
import type { Direction } from "../../../../model";
import type { PlaneBasis } from "./anchorMaths";

// Camera-facing and shrinking with distance, at its own screen size (centred, or standing on the
// anchor), or lying on a plane in the scene.
export type Placement = { kind: "sprite" } | { kind: "screen"; align: "centre" | "bottom" } | { kind: "plane"; basis: PlaneBasis };

export interface Anchor {
  key: string;
  direction: Direction;
  placement: Placement;
  /** World units above the anchor's point. */
  lift?: number;
}

/** How far above its anchor a standing element's bottom edge reaches down (its foot). */
export const STANDING_FOOT = 5;

export interface AnchorEntry extends Omit<Anchor, "key"> {
  element: HTMLElement | null;
  /** The element's own size, measured when it changes. */
  size?: { width: number; height: number };
  /** The transform last written to the element. */
  shown?: string;
  /** The unit vector of `direction`, worked out once per direction. */
  unit?: { of: Direction; vector: readonly [number, number, number] };
}
