// The explorer's flows over the shell's services: each runs one pure operation, asks first where
// something is deleted, and commits the result with its message and active scene.
import { makeId, type TourProject } from "../../../model";
import { importBatch } from "../media-import/importBatch";
import { droppedSources, fileSource, newAssetId, pathSource, readAsDataUrl, type DropContents, type MediaSource } from "../media-import/mediaImport";
import { mergeBy, PUSH, toast, type ActionOutcome, type EditorAction } from "../shell/actions";
import { BROWSER_STORAGE_PATH, SAMPLE_PATH } from "../shell/constants";
import type { EditorServices } from "../shell/services";
import type { EditorState } from "../shell/store";
import {
  addArea,
  addConnection,
  addGeneratedScene,
  addImportedPanoramas,
  renameProject,
  renameScene,
  setNavigationTarget,
  updateSceneFields,
  type ImportedPanorama,
  type SceneFields,
  connectionHotspotCount,
  deleteArea,
  deleteAreaQuestions,
  deleteScene,
  deleteSceneMessage,
  duplicateScene,
  moveScene,
  removeConnection,
  renameArea,
  renameConnection,
  type ExplorerChange,
} from "./operations";

export const PANORAMA_TYPES = ["image/jpeg", "image/png", "image/webp", "video/mp4", "video/webm"];
export const PANORAMA_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "mp4", "webm"];
export const NO_PANORAMA_FILES = "Choose 360 photos (JPG, PNG, WEBP) or 360 videos (MP4, WEBM)";
export const PANORAMA_COPY_FAILED = "Imported preview only; file copy failed";

// How an explorer change enters the editor: an action whose perform runs the pure operation on
// the current document. Typing in a field ("Updated ...") merges into one undo step per field
// and shows no toast; every other change is its own step with its message as the toast.
function outcome(change: ExplorerChange | null, mergeKey?: string): ActionOutcome | null {
  if (!change) return null;
  const result: ActionOutcome = {
    project: change.project,
    history: mergeKey ? mergeBy(mergeKey) : PUSH,
    toast: mergeKey ? null : toast(change.message),
  };
  if (change.activeSceneId !== undefined) result.ui = { activeSceneId: change.activeSceneId ?? "", selectedHotspotId: null };
  return result;
}

function explorerAction<Args>(name: string, label: string, operation: (state: EditorState, args: Args) => ExplorerChange | null, mergeKey?: (args: Args) => string): EditorAction<Args> {
  return { name: `explorer.${name}`, label, perform: (state, args) => outcome(operation(state, args), mergeKey?.(args)) };
}

type Typed<T> = T & { text: string; final: boolean };

export const EXPLORER_ACTIONS = {
  addArea: explorerAction<void>("addArea", "Add area", (state) => addArea(state.project)),
  addGeneratedScene: explorerAction<{ areaId?: string }>("addGeneratedScene", "Add generated scene", (state, a) => addGeneratedScene(state.project, a.areaId)),
  renameArea: explorerAction<Typed<{ areaId: string }>>(
    "renameArea", "Rename area", (state, a) => renameArea(state.project, a.areaId, a.text, a.final), (a) => `area-name:${a.areaId}`),
  moveScene: explorerAction<{ sceneId: string; areaId: string; beforeId: string | null }>(
    "moveScene", "Move scene", (state, a) => moveScene(state.project, a.sceneId, a.areaId, a.beforeId)),
  duplicateScene: explorerAction<{ sceneId: string }>("duplicateScene", "Duplicate scene", (state, a) => duplicateScene(state.project, a.sceneId)),
  deleteScene: explorerAction<{ sceneId: string }>("deleteScene", "Delete scene", (state, a) => deleteScene(state.project, a.sceneId, state.activeSceneId)),
  deleteArea: explorerAction<{ areaId: string; scenes: "keep" | "delete" }>(
    "deleteArea", "Delete area", (state, a) => deleteArea(state.project, a.areaId, a.scenes, state.activeSceneId)),
  addConnection: explorerAction<{ fromId: string; toId: string }>("addConnection", "Add connection", (state, a) => addConnection(state.project, a.fromId, a.toId)),
  removeConnection: explorerAction<{ fromId: string; toId: string }>("removeConnection", "Remove connection", (state, a) => removeConnection(state.project, a.fromId, a.toId)),
  renameConnection: explorerAction<Typed<{ fromId: string; toId: string }>>(
    "renameConnection", "Rename connection", (state, a) => renameConnection(state.project, a.fromId, a.toId, a.text, a.final), (a) => `link-label:${a.fromId}->${a.toId}`),
  renameScene: explorerAction<Typed<{ sceneId: string }>>(
    "renameScene", "Rename scene", (state, a) => renameScene(state.project, a.sceneId, a.text, a.final), (a) => `scene-name:${a.sceneId}`),
  updateScene: explorerAction<{ sceneId: string; fields: SceneFields; field: string }>(
    "updateScene", "Edit scene", (state, a) => updateSceneFields(state.project, a.sceneId, a.fields), (a) => `scene-${a.field}:${a.sceneId}`),
  renameProject: explorerAction<Typed<object>>("renameProject", "Rename project", (state, a) => renameProject(state.project, a.text, a.final), () => "project-name"),
  setNavigationTarget: explorerAction<{ sceneId: string; hotspotId: string; targetId: string }>(
    "setNavigationTarget", "Change link target", (state, a) => setNavigationTarget(state.project, a.sceneId, a.hotspotId, a.targetId)),
  addImportedPanoramas: explorerAction<{ files: readonly ImportedPanorama[]; areaId?: string }>(
    "addImportedPanoramas", "Import panoramas", (state, a) => addImportedPanoramas(state.project, a.files, a.areaId)),
};

const project = (services: EditorServices): TourProject => services.store.getState().project;

export function hasProjectFolder(projectPath: string): boolean {
  return projectPath !== SAMPLE_PATH && projectPath !== BROWSER_STORAGE_PATH && projectPath.endsWith(".json");
}

// Files named by the dialog are copied into the project folder, so a project without one (the
// sample before its first save) is saved first, which gives it its folder. False: not saved.
export async function ensureProjectFolder(services: EditorServices): Promise<boolean> {
  if (hasProjectFolder(services.store.getState().projectPath)) return true;
  return (await services.lifecycle.save()) && hasProjectFolder(services.store.getState().projectPath);
}

export const explorerActions = {
  addArea: (services: EditorServices) => services.store.run(EXPLORER_ACTIONS.addArea, undefined),

  addGeneratedScene: (services: EditorServices, areaId?: string) => services.store.run(EXPLORER_ACTIONS.addGeneratedScene, { areaId }),

  renameArea: (services: EditorServices, areaId: string, text: string, final: boolean) =>
    services.store.run(EXPLORER_ACTIONS.renameArea, { areaId, text, final }),

  moveScene: (services: EditorServices, sceneId: string, areaId: string, beforeId: string | null) =>
    services.store.run(EXPLORER_ACTIONS.moveScene, { sceneId, areaId, beforeId }),

  duplicateScene: (services: EditorServices, sceneId: string) => services.store.run(EXPLORER_ACTIONS.duplicateScene, { sceneId }),

  async deleteScene(services: EditorServices, sceneId: string) {
    const scene = project(services).scenes.find((candidate) => candidate.id === sceneId);
    if (!scene) return;
    const yes = await services.dialogs.confirm({ title: "Delete scene?", message: deleteSceneMessage(scene), confirmLabel: "Delete", tone: "danger" });
    if (yes) services.store.run(EXPLORER_ACTIONS.deleteScene, { sceneId });
  },

  // Two questions when the area holds scenes. Escape or the backdrop on either ends the whole
  // delete with nothing changed; only the explicit "Keep scenes" button keeps them.
  async deleteArea(services: EditorServices, areaId: string) {
    const questions = deleteAreaQuestions(project(services), areaId);
    if (!questions) return;
    const first = await services.dialogs.confirm({ title: "Delete area?", message: questions.first, confirmLabel: "Delete area", tone: "danger" });
    if (!first) return;
    let choice: "keep" | "delete" = "keep";
    if (questions.second) {
      const answer = await services.dialogs.choose({
        title: "Delete its scenes too?",
        message: questions.second,
        confirmLabel: "Delete scenes",
        cancelLabel: "Keep scenes",
        tone: "danger",
      });
      if (answer === "dismiss") return;
      choice = answer === "confirm" ? "delete" : "keep";
    }
    services.store.run(EXPLORER_ACTIONS.deleteArea, { areaId, scenes: choice });
  },

  addConnection: (services: EditorServices, fromId: string, toId: string) => services.store.run(EXPLORER_ACTIONS.addConnection, { fromId, toId }),

  async removeConnection(services: EditorServices, fromId: string, toId: string) {
    const count = connectionHotspotCount(project(services), fromId, toId);
    if (count > 1) {
      const target = project(services).scenes.find((scene) => scene.id === toId)?.name ?? "this scene";
      const yes = await services.dialogs.confirm({
        title: "Remove connection?",
        message: `This removes ${count} navigation hotspots that lead to "${target}".`,
        confirmLabel: "Remove",
        tone: "danger",
      });
      if (!yes) return;
    }
    services.store.run(EXPLORER_ACTIONS.removeConnection, { fromId, toId });
  },

  renameConnection: (services: EditorServices, fromId: string, toId: string, text: string, final: boolean) =>
    services.store.run(EXPLORER_ACTIONS.renameConnection, { fromId, toId, text, final }),

  // Desktop: the native dialog, whose files the host copies from their paths. Browser: the page's
  // hidden chooser.
  async choosePanoramas(services: EditorServices, areaId?: string) {
    const { bridge } = services;
    if (!bridge) {
      pendingArea = areaId;
      services.hooks.openPanoramaInput?.();
      return;
    }
    let chosen: string | string[] | null;
    try {
      chosen = await bridge.dialog.open({
        title: "Choose 360 photos or videos",
        multiple: true,
        filters: [{ name: "360 photos and videos", extensions: PANORAMA_EXTENSIONS }],
      });
    } catch {
      services.notifier.notify("Could not open the file dialog", "danger");
      return;
    }
    if (!chosen) return;
    const paths = Array.isArray(chosen) ? chosen : [chosen];
    if (!(await ensureProjectFolder(services))) return;
    await importPanoramas(services, paths.map(pathSource), areaId);
  },

  // Files from the page's chooser.
  importPanoramaFiles: (services: EditorServices, files: readonly File[], areaId?: string) =>
    importPanoramas(services, files.map(fileSource), areaId ?? takePendingArea()),

  // Files dropped on the window; true when the drop brought any.
  async importDroppedPanoramas(services: EditorServices, drop: DropContents, areaId?: string): Promise<boolean> {
    const sources = await droppedSources(drop, services.bridge);
    if (sources.length === 0) return false;
    if (sources.some((source) => source.kind === "path") && !(await ensureProjectFolder(services))) return true;
    await importPanoramas(services, sources, areaId);
    return true;
  },
};

let pendingArea: string | undefined;
function takePendingArea(): string | undefined {
  const area = pendingArea;
  pendingArea = undefined;
  return area;
}

export async function importPanoramas(services: EditorServices, sources: readonly MediaSource[], areaId?: string): Promise<void> {
  const usable = sources.filter((source) => PANORAMA_TYPES.includes(source.type));
  if (usable.length === 0) {
    services.notifier.notify(NO_PANORAMA_FILES, "danger");
    return;
  }
  const { store, bridge } = services;
  const projectPath = store.getState().projectPath;
  const entries = usable.map((source) => ({ source, assetId: newAssetId("panorama") }));
  const results = await importBatch(entries, {
    label: "panoramas",
    failureText: () => PANORAMA_COPY_FAILED,
    target: { bridge, projectPath, hasProjectFolder: !!bridge && hasProjectFolder(projectPath) },
    setProgress: store.setProgress,
    notify: (message) => services.notifier.notify(message, "danger"),
  });
  const files = [];
  for (const result of results) {
    const source = result.source;
    // A file named by its path that did not arrive has nothing the page could show or save.
    if (!result.media && source.kind === "path") continue;
    // A failed copy keeps the file's data in the document so that the next save writes it.
    let keptDataUrl: string | undefined;
    if (!result.media && source.kind === "file") keptDataUrl = await readAsDataUrl(source.file, source.type).catch(() => undefined);
    // A file that did not reach the project is still shown from memory where the page holds it.
    const objectUrl = result.media?.objectUrl ?? (source.kind === "file" ? URL.createObjectURL(source.file) : undefined);
    files.push({
      assetId: result.assetId,
      sceneId: makeId("scene"),
      fileName: source.name,
      mimeType: source.type,
      sizeBytes: result.media?.sizeBytes ?? source.size ?? 0,
      objectUrl,
      imported: result.media && {
        relativePath: result.media.relativePath,
        filePath: result.media.filePath,
        dataUrl: result.media.dataUrl,
        sizeBytes: result.media.sizeBytes,
      },
      keptDataUrl,
    });
  }
  if (files.length > 0) store.run(EXPLORER_ACTIONS.addImportedPanoramas, { files, areaId });
}
