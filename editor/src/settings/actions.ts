// The Settings workspace's changes as editor actions. Typing, colour dragging and sliders merge
// into one undo step per field; switches and choices are steps of their own. "Updated ..."
// changes show no toast.
import type { Contact, TourProject } from "../../../model";
import { mergeBy, PUSH, toast, type EditorAction, type HistoryChoice } from "../shell/actions";
import { renamedProject, setSettingsKey, withContactKey, withStartScene, type SettingsGroup } from "./operations";

function history(merge: string | undefined): HistoryChoice {
  return merge ? mergeBy(`settings:${merge}`) : PUSH;
}

export const setSettingsField: EditorAction<{ group: SettingsGroup; key: string; value: unknown; merge?: boolean }> = {
  name: "settings.setField",
  label: "Change a setting",
  perform: (state, { group, key, value, merge }) => {
    const project = setSettingsKey(state.project, group, key, value);
    return project ? { project, history: history(merge ? `${group}.${key}` : undefined), toast: null } : null;
  },
};

export const setContactField: EditorAction<{ key: keyof Contact; value: unknown; merge?: boolean }> = {
  name: "settings.setContactField",
  label: "Change the contact bar",
  perform: (state, { key, value, merge }) => {
    const project = withContactKey(state.project, key, value as never);
    return project ? { project, history: history(merge ? `contact.${key}` : undefined), toast: null } : null;
  },
};

export const renameProjectAction: EditorAction<{ text: string }> = {
  name: "settings.renameProject",
  label: "Rename project",
  perform: (state, { text }) => {
    const project = renamedProject(state.project, text);
    return project ? { project, history: history("name"), toast: null } : null;
  },
};

export const setStartScene: EditorAction<{ sceneId: string }> = {
  name: "settings.setStartScene",
  label: "Set start scene",
  perform: (state, { sceneId }) => {
    const project = withStartScene(state.project, sceneId);
    return project ? { project, history: PUSH, toast: null } : null;
  },
};

// A document computed by an import (assets appended with the setting that names them).
export const commitImport: EditorAction<{ project: TourProject; message: string }> = {
  name: "settings.commitImport",
  label: "Import media",
  perform: (_state, { project, message }) => ({ project, history: PUSH, toast: toast(message) }),
};
