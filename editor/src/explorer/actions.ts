// The explorer's flows over the shell's services: each runs one pure operation, asks first where
// something is deleted, and commits the result with its message and active scene.
import type { TourProject } from "../../../model";
import { importBatch } from "../media-import/importBatch";
import { fileSource, newAssetId, pathSource, readAsDataUrl, type MediaSource } from "../media-import/mediaImport";
import { makeId } from "../../../model";
import type { EditorServices } from "../shell/services";
import { BROWSER_STORAGE_PATH, SAMPLE_PATH } from "../shell/constants";
import {
  addArea,
  addConnection,
  addGeneratedScene,
  addImportedPanoramas,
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

export function applyChange(services: EditorServices, change: ExplorerChange | null): void {
  if (!change) return;
  const { store } = services;
  store.commit(change.project, change.message);
  if (change.activeSceneId !== undefined) {
    store.selectScene(change.activeSceneId ?? "");
    store.selectHotspot(null);
  }
}

const project = (services: EditorServices): TourProject => services.store.getState().project;
const active = (services: EditorServices): string => services.store.getState().activeSceneId;

export function hasProjectFolder(projectPath: string): boolean {
  return projectPath !== SAMPLE_PATH && projectPath !== BROWSER_STORAGE_PATH && projectPath.endsWith(".json");
}

export const explorerActions = {
  addArea: (services: EditorServices) => applyChange(services, addArea(project(services))),

  addGeneratedScene: (services: EditorServices, areaId?: string) => applyChange(services, addGeneratedScene(project(services), areaId)),

  renameArea: (services: EditorServices, areaId: string, text: string, final: boolean) =>
    applyChange(services, renameArea(project(services), areaId, text, final)),

  moveScene: (services: EditorServices, sceneId: string, areaId: string, beforeId: string | null) =>
    applyChange(services, moveScene(project(services), sceneId, areaId, beforeId)),

  duplicateScene: (services: EditorServices, sceneId: string) => applyChange(services, duplicateScene(project(services), sceneId)),

  async deleteScene(services: EditorServices, sceneId: string) {
    const scene = project(services).scenes.find((candidate) => candidate.id === sceneId);
    if (!scene) return;
    const yes = await services.dialogs.confirm({ title: "Delete scene?", message: deleteSceneMessage(scene), confirmLabel: "Delete", tone: "danger" });
    if (yes) applyChange(services, deleteScene(project(services), sceneId, active(services)));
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
    applyChange(services, deleteArea(project(services), areaId, choice, active(services)));
  },

  addConnection: (services: EditorServices, fromId: string, toId: string) => applyChange(services, addConnection(project(services), fromId, toId)),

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
    applyChange(services, removeConnection(project(services), fromId, toId));
  },

  renameConnection: (services: EditorServices, fromId: string, toId: string, text: string, final: boolean) =>
    applyChange(services, renameConnection(project(services), fromId, toId, text, final)),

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
      services.notifier.notify("Could not open the file dialog");
      return;
    }
    if (!chosen) return;
    const paths = Array.isArray(chosen) ? chosen : [chosen];
    await importPanoramas(services, paths.map(pathSource), areaId);
  },

  // Files from the page's chooser or dropped on the window.
  importPanoramaFiles: (services: EditorServices, files: readonly File[], areaId?: string) =>
    importPanoramas(services, files.map(fileSource), areaId ?? takePendingArea()),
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
    services.notifier.notify(NO_PANORAMA_FILES);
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
    notify: services.notifier.notify,
  });
  const files = [];
  for (const result of results) {
    const source = result.source;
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
  applyChange(services, addImportedPanoramas(store.getState().project, files, areaId));
}
