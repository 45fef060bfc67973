// What other VR pieces (the world panel, the site map) hand the VR unit so its pointers reach them.
import type * as ThreeModule from "three";

/** What pointed: a tracked controller, a transient pointer (gaze and pinch), or a desktop stereo click. */
export interface VrPointer {
  kind: "controller" | "transient" | "click";
  /** The controller's index (0 or 1); −1 for a click. */
  index: number;
  /** The controller's target-ray object (its −Z axis is the ray); null for a click. */
  source: ThreeModule.Object3D | null;
  /** Aimed along the pointer's ray when the provider is called. */
  raycaster: ThreeModule.Raycaster;
}

/**
 * A set of ray targets with their own select handling. Hits are found on `targets()` and their
 * descendants, hidden ones left out; the nearest hit over every provider and the selectable objects
 * wins, and a hit on a provider's target is that provider's: the select is consumed whatever
 * `select` does with it (a card's empty area catches a select as surely as its buttons).
 */
export interface VrRayTargetProvider {
  /** Meshes to cast at now; empty while closed. */
  targets(): readonly ThreeModule.Object3D[];
  /** Open now: hides the dock and the hover labels (it has its own close control). */
  isOpen(): boolean;
  select(hit: ThreeModule.Intersection, pointer: VrPointer): void;
  /** A select that hit none of its targets while it is open; true consumes it. */
  selectMissed?(pointer: VrPointer): boolean;
  selectEnd?(pointer: VrPointer): void;
  /** Each frame while presenting, per controller: its hit on this provider's targets, or null. */
  pointed?(hit: ThreeModule.Intersection | null, pointer: VrPointer): void;
}
