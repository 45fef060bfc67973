// Actions on the project as a whole (the top bar renames it).
import { PUSH, toast, type EditorAction } from "../shell/actions";

export const renameProject: EditorAction<string> = {
  name: "project.rename",
  label: "Rename project",
  perform: (state, name) =>
    name === state.project.name
      ? null
      : { project: { ...state.project, name }, history: PUSH, toast: toast(`Renamed project to ${name}`) },
};
