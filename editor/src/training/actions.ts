// Quiz changes as one editor action: the operation computes the document, the action records
// it. Typing merges per question field; structural changes are steps of their own.
import type { TourProject } from "../../../model";
import { mergeBy, PUSH, toast, type EditorAction } from "../shell/actions";

export const changeQuiz: EditorAction<{ change: (project: TourProject) => TourProject | null; merge?: string; message?: string }> = {
  name: "training.changeQuiz",
  label: "Edit a scene quiz",
  perform: (state, { change, merge, message }) => {
    const project = change(state.project);
    if (!project) return null;
    return { project, history: merge ? mergeBy(`quiz:${merge}`) : PUSH, toast: message ? toast(message) : null };
  },
};
