// Map changes as one editor action: an operation computes the document, the action records it
// with its message ("Updated ..." changes show none) and the map selection to go with it.
import type { TourProject } from "../../../model";
import { PUSH, toast, type EditorAction, type EditorUiState } from "../shell/actions";

export const changeMaps: EditorAction<{
  change: (project: TourProject) => TourProject | null;
  message?: string;
  ui?: Partial<EditorUiState>;
}> = {
  name: "maps.change",
  label: "Edit maps",
  perform: (state, { change, message, ui }) => {
    const project = change(state.project);
    if (!project) return null;
    return { project, ui, history: PUSH, toast: message ? toast(message) : null };
  },
};
