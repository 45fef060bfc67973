// Changes the hotspot panel and the arrival pick ask for. Typing and sliders commit on every
// change; those commits merge per hotspot and field into one undo step.
import { makeId, roundedView, type Hotspot } from "../../../model";
import { mergeBy, PUSH, toast, type EditorAction } from "../shell/actions";
import type { ArrivalPick, ViewPose } from "../shell/store";
import { deleteHotspot, duplicateHotspot, findHotspot, optionUpdate, withHotspot } from "./operations";

// One change to the selected scene's hotspot; `merge` names the field for undo merging.
export const editHotspot: EditorAction<{ id: string; change: (hotspot: Hotspot) => Hotspot; message: string; merge?: string }> = {
  name: "hotspots.edit",
  label: "Edit hotspot",
  perform: (state, { id, change, message, merge }) => {
    const hotspot = findHotspot(state.project, state.activeSceneId, id);
    if (!hotspot) return null;
    const next = change(hotspot);
    if (next === hotspot) return null;
    const project = withHotspot(state.project, state.activeSceneId, id, () => next);
    const quiet = message.startsWith("Updated ");
    return { project, history: merge ? mergeBy(`hotspot:${id}:${merge}`) : PUSH, toast: quiet ? null : toast(message) };
  },
};

export const duplicateHotspotInto: EditorAction<{ id: string; destinationId: string }> = {
  name: "hotspots.duplicate",
  label: "Duplicate or copy",
  perform: (state, { id, destinationId }) => {
    const result = duplicateHotspot(state.project, state.activeSceneId, id, destinationId, makeId("hotspot"));
    if (!result) return null;
    return { project: result.project, ui: result.same ? { selectedHotspotId: result.copy.id } : {}, history: PUSH, toast: toast(result.message) };
  },
};

export const deleteSelectedHotspot: EditorAction<{ id: string }> = {
  name: "hotspots.delete",
  label: "Delete hotspot",
  perform: (state, { id }) => {
    if (!findHotspot(state.project, state.activeSceneId, id)) return null;
    return { project: deleteHotspot(state.project, state.activeSceneId, id), ui: { selectedHotspotId: null }, history: PUSH, toast: toast("Deleted hotspot") };
  },
};

// Writes to the source scene's hotspot, whichever scene is shown while picking.
export const setArrivalView: EditorAction<{ pick: ArrivalPick; pose: ViewPose }> = {
  name: "hotspots.setArrivalView",
  label: "Use this view",
  perform: (state, { pick, pose }) => {
    if (!findHotspot(state.project, pick.sceneId, pick.hotspotId)) return null;
    const targetView = roundedView(pose);
    const project = withHotspot(state.project, pick.sceneId, pick.hotspotId, (hotspot) => optionUpdate(hotspot, { targetView }));
    return { project, history: PUSH, toast: toast("Set where visitors look when they arrive") };
  },
};
