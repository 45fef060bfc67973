// Guided tour changes as editor actions. Caption typing and seconds merge per stop.
import type { TourProject, View } from "../../../model";
import { mergeBy, PUSH, toast, type EditorAction } from "../shell/actions";
import { addViewStop, moveStop, oneStopPerScene, removeStop, setTourOptions, updateStop, type StopFields, type TourOptions } from "./operations";

const quietly = (project: TourProject | null, history = PUSH) => (project ? { project, history, toast: null } : null);

export const setGuidedTourOptions: EditorAction<TourOptions> = {
  name: "guided.setOptions",
  label: "Change the guided tour",
  perform: (state, fields) => quietly(setTourOptions(state.project, fields)),
};

export const updateGuidedStop: EditorAction<{ stopId: string; fields: StopFields; merge?: string }> = {
  name: "guided.updateStop",
  label: "Change a guided tour stop",
  perform: (state, { stopId, fields, merge }) =>
    quietly(updateStop(state.project, stopId, fields), merge ? mergeBy(`guided:${stopId}:${merge}`) : PUSH),
};

export const moveGuidedStop: EditorAction<{ stopId: string; step: -1 | 1 }> = {
  name: "guided.moveStop",
  label: "Move a guided tour stop",
  perform: (state, { stopId, step }) => {
    const project = moveStop(state.project, stopId, step);
    return project ? { project, history: PUSH, toast: toast("Reordered the guided tour") } : null;
  },
};

export const removeGuidedStop: EditorAction<{ stopId: string; number: number }> = {
  name: "guided.removeStop",
  label: "Remove a guided tour stop",
  perform: (state, { stopId, number }) => {
    const project = removeStop(state.project, stopId);
    return project ? { project, history: PUSH, toast: toast(`Removed stop ${number} from the guided tour`) } : null;
  },
};

export const fillOneStopPerScene: EditorAction = {
  name: "guided.oneStopPerScene",
  label: "One stop per scene",
  perform: (state) => {
    if (state.project.scenes.length === 0) return null;
    const replaced = (state.project.guidedTour?.stops.length ?? 0) > 0;
    return {
      project: oneStopPerScene(state.project),
      history: PUSH,
      toast: toast(replaced ? "Replaced the guided tour with one stop per scene" : "Created a guided tour from your scenes"),
    };
  },
};

// The panorama view's "Add this view to the guided tour".
export const addCurrentViewStop: EditorAction<{ sceneId: string; pose: View }> = {
  name: "guided.addViewStop",
  label: "Add this view to the guided tour",
  perform: (state, { sceneId, pose }) => {
    const { project, count } = addViewStop(state.project, sceneId, pose);
    return { project, history: PUSH, toast: toast(`Added stop ${count} to the guided tour - captions and order are in Settings > Guided tour`) };
  },
};
