// Editor actions: the one shape every change an author asks for takes.
//
//   const renameScene: EditorAction<{ id: string; name: string }> = {
//     name: "explorer.renameScene",           // stable id, unique across the editor
//     label: "Rename scene",                  // what menus, tooltips and the shortcuts list say
//     keys: (press, state) => false,          // optional: does this key press run it (no arguments)
//     perform: (state, { id, name }) => ({    // pure: state in, outcome out; null = nothing to do
//       project: renamed(state.project, id, name),      // the new document (absent: unchanged)
//       ui: { activeSceneId: id },                       // editor state to set with it (selection...)
//       history: PUSH,                   // PUSH | mergeBy("hotspot-drag:" + id) | SKIP (no undo record)
//       toast: { text: `Renamed scene to ${name}`, tone: "default" },   // or null: no toast
//     }),
//   };
//
// From a component: `const { store } = useServices(); store.run(renameScene, { id, name });`
// run() answers whether the action did anything. A caller that computed the document itself
// (after a dialog or a host command) uses `store.commit(project, { history, toast })`, the same
// choices without the action around them. Undo merging follows only the history choice
// (same merge key within 800 ms), the toast only the tone given: never the words of a message,
// which may hold a name the author typed. Long or asynchronous work (dialogs, host commands)
// stays in the caller, which runs an action with what it got back.
import type { TourProject } from "../../../model";
import type { KeyPress } from "./keyboard";
import type { ToastChoice } from "./notify";
import type { EditorState } from "./store";
import type { HistoryChoice } from "./undoHistory";

export { mergeBy, PUSH, SKIP, type HistoryChoice } from "./undoHistory";
export type { ToastChoice, ToastTone } from "./notify";

// The editor state an action may set beside the document.
export type EditorUiState = Pick<
  EditorState,
  | "activeSceneId"
  | "selectedHotspotId"
  | "cameraPose"
  | "focusRequest"
  | "arrivalPick"
  | "pendingPlacement"
  | "workspace"
  | "selectedFloorplanId"
  | "exportOptions"
>;

export interface ActionOutcome {
  project?: TourProject;
  ui?: Partial<EditorUiState>;
  // How a changed document enters the undo history; ignored when the document is unchanged.
  history: HistoryChoice;
  toast: ToastChoice | null;
}

export interface EditorAction<Args = void> {
  name: string;
  label: string;
  keys?: (press: KeyPress, state: EditorState) => boolean;
  perform: (state: EditorState, args: Args) => ActionOutcome | null;
}

// After undo or redo a feature puts its own selection right: given the restored document and
// the state so far (the shell has already fixed the active scene; earlier repairs have run),
// it answers the fields to change. `before` is the state before the undo.
export type SelectionRepair = (project: TourProject, state: EditorState, before: EditorState) => Partial<EditorUiState>;

export function toast(text: string, tone: ToastChoice["tone"] = "default"): ToastChoice {
  return { text, tone };
}

// The first of the key-run actions whose key test accepts this press.
export function actionForKey(actions: readonly EditorAction[], press: KeyPress, state: EditorState): EditorAction | undefined {
  return actions.find((action) => action.keys?.(press, state) ?? false);
}
