// Changes the hotspot panel and the arrival pick ask for. Typing and sliders commit on every
// change; those commits merge per hotspot and field into one undo step.
import { makeId, roundedView, type Hotspot, type HotspotAppearance } from "../../../model";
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

// Shows the target scene so the author can look where visitors should face on arrival.
export const startArrivalPick: EditorAction<{ sceneId: string; hotspotId: string; now?: number }> = {
  name: "hotspots.startArrivalPick",
  label: "Pick the arrival view",
  perform: (state, { sceneId, hotspotId, now }) => {
    const hotspot = findHotspot(state.project, sceneId, hotspotId);
    const targetSceneId = hotspot?.targetSceneId;
    if (!hotspot || hotspot.type !== "navigation" || !targetSceneId || !state.project.scenes.some((scene) => scene.id === targetSceneId)) return null;
    const view = hotspot.targetView;
    return {
      ui: {
        arrivalPick: { sceneId, hotspotId, targetSceneId },
        activeSceneId: targetSceneId,
        selectedHotspotId: null,
        pendingPlacement: null,
        focusRequest: view ? { yaw: view.yaw, pitch: view.pitch, id: String(now ?? Date.now()) } : state.focusRequest,
      },
      history: PUSH,
      toast: null,
    };
  },
};

export const saveStyle: EditorAction<{ name: string; appearance: HotspotAppearance; id?: string }> = {
  name: "hotspots.saveStyle",
  label: "Save this style",
  perform: (state, { name, appearance, id }) => {
    const preset = { id: id ?? makeId("preset"), name, appearance };
    const project = { ...state.project, hotspotPresets: [...(state.project.hotspotPresets ?? []), preset] };
    return { project, history: PUSH, toast: toast(`Saved style "${name}" - apply it to any hotspot from Appearance`) };
  },
};

export const deleteStyle: EditorAction<{ id: string }> = {
  name: "hotspots.deleteStyle",
  label: "Delete preset",
  perform: (state, { id }) => {
    const preset = state.project.hotspotPresets?.find((candidate) => candidate.id === id);
    if (!preset) return null;
    const project = { ...state.project, hotspotPresets: state.project.hotspotPresets!.filter((candidate) => candidate.id !== id) };
    return { project, history: PUSH, toast: toast(`Deleted style "${preset.name}"`) };
  },
};
