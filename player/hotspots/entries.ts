// The open scene's registries as the unit's parts share them.
import type { HotspotElement } from "./elements";
import type { Placement } from "./layout";
import type { HotspotObject } from "./meshes";

/** A hotspot's element in the overlay with its layout and entrance state, and its mesh if it has one. */
export interface ElementEntry extends HotspotElement {
  revealed: boolean;
  placement: Placement | null;
  /** Its point's last projected position (normalised device coordinates). */
  x: number;
  y: number;
  object: HotspotObject | null;
}

export interface SceneHotspots {
  entries(): readonly ElementEntry[];
  objects(): readonly HotspotObject[];
}
