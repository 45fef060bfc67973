// The VR unit: immersive sessions and desktop stereo, controllers and gaze, the dock, the assistant
// toggle, the comfort fade, arrival titles, hover labels and previews, and the guided tour's VR card.
// Its canvas toolkit (`./toolkit`) is shared with the VR world panel and site map.
import type { PlayerCore } from "../core";
import { createVrUnit } from "./unit";
import "./services";

export { createVrUnit } from "./unit";
export type { VrRayTargetProvider, VrPointer } from "./toolkit";

export function install(core: PlayerCore): void {
  createVrUnit(core).install();
}
