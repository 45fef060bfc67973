// A hotspot waiting to be placed belongs to the scene it was started on.
import type { SelectionRepair } from "../shell/actions";

export const repairPendingPlacement: SelectionRepair = (_project, state, before) => ({
  pendingPlacement: state.activeSceneId === before.activeSceneId ? state.pendingPlacement : null,
});
