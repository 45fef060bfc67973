// After undo or redo: the selected hotspot must still be on the active scene, and an arrival
// pick must still name its hotspot and target scene.
import type { SelectionRepair } from "../shell/actions";

export const repairHotspotSelection: SelectionRepair = (project, state) => {
  const { selectedHotspotId, arrivalPick } = state;
  const scene = project.scenes.find((candidate) => candidate.id === state.activeSceneId);
  const hotspotExists = !!selectedHotspotId && !!scene?.hotspots?.some((hotspot) => hotspot.id === selectedHotspotId);
  const pickScene = arrivalPick ? project.scenes.find((candidate) => candidate.id === arrivalPick.sceneId) : undefined;
  const pickValid =
    !!arrivalPick &&
    !!pickScene?.hotspots?.some((hotspot) => hotspot.id === arrivalPick.hotspotId) &&
    project.scenes.some((candidate) => candidate.id === arrivalPick.targetSceneId);
  return {
    selectedHotspotId: hotspotExists ? selectedHotspotId : null,
    arrivalPick: pickValid ? arrivalPick : null,
  };
};
