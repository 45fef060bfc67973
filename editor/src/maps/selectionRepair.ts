// The selected floor plan must still be in the document.
import type { SelectionRepair } from "../shell/actions";

export const repairFloorplanSelection: SelectionRepair = (project, state) => {
  const id = state.selectedFloorplanId;
  return { selectedFloorplanId: id && project.floorplans?.some((plan) => plan.id === id) ? id : null };
};
