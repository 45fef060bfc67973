// Actions on the project as a whole that the shell's own bar offers.
import { PUSH, toast, type EditorAction } from "./actions";

export const renameProject: EditorAction<string> = {
  name: "project.rename",
  label: "Rename project",
  perform: (state, name) =>
    name === state.project.name
      ? null
      : { project: { ...state.project, name }, history: PUSH, toast: toast(`Renamed project to ${name}`) },
};
