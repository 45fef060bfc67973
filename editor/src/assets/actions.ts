// The asset library's flows over the shell's services.
import { importBatch } from "../media-import/importBatch";
import { droppedSources, fileSource, newAssetId, pathSource, type DropContents, type MediaSource } from "../media-import/mediaImport";
import { mergeBy, PUSH, toast } from "../shell/actions";
import type { EditorServices } from "../shell/services";
import { ensureProjectFolder, hasProjectFolder } from "../explorer/actions";
import { addLibraryMedia, assignToScene, deleteAsset, mediaKindForFile, renameAsset, UNUSABLE_FILES, type AssetChange } from "./operations";

export const MEDIA_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "gif", "mp4", "webm", "mp3", "wav", "ogg", "m4a", "pdf", "txt", "glb", "gltf"];

function apply(services: EditorServices, change: AssetChange | null, merge?: string): void {
  if (change) services.store.commit(change.project, { history: merge ? mergeBy(merge) : PUSH, toast: toast(change.message) });
}

const project = (services: EditorServices) => services.store.getState().project;

export const assetActions = {
  rename: (services: EditorServices, assetId: string, text: string) => apply(services, renameAsset(project(services), assetId, text)),

  useInActiveScene(services: EditorServices, assetId: string) {
    const sceneId = services.store.getState().activeSceneId;
    if (sceneId) apply(services, assignToScene(project(services), assetId, sceneId));
  },

  async remove(services: EditorServices, assetId: string) {
    const first = deleteAsset(project(services), assetId);
    if (!first) return;
    if ("refused" in first) {
      services.notifier.notify(first.refused, "danger");
      return;
    }
    const asset = project(services).assets.find((candidate) => candidate.id === assetId);
    const yes = await services.dialogs.confirm({
      title: "Delete asset?",
      message: `Delete unused asset "${asset?.name ?? assetId}"?`,
      confirmLabel: "Delete",
      tone: "danger",
    });
    if (!yes) return;
    const change = deleteAsset(project(services), assetId);
    if (change && !("refused" in change)) apply(services, change);
  },

  async chooseMedia(services: EditorServices, openInput: () => void) {
    const { bridge } = services;
    if (!bridge) {
      openInput();
      return;
    }
    let chosen: string | string[] | null;
    try {
      chosen = await bridge.dialog.open({
        title: "Add media",
        multiple: true,
        filters: [{ name: "Images, video, audio, documents and 3D models", extensions: MEDIA_EXTENSIONS }],
      });
    } catch {
      services.notifier.notify("Could not open the file dialog", "danger");
      return;
    }
    if (!chosen) return;
    if (!(await ensureProjectFolder(services))) return;
    await importLibraryMedia(services, (Array.isArray(chosen) ? chosen : [chosen]).map(pathSource));
  },

  importFiles: (services: EditorServices, files: readonly File[]) => importLibraryMedia(services, files.map(fileSource)),

  // Files dropped on the library.
  async importDropped(services: EditorServices, drop: DropContents): Promise<void> {
    const sources = await droppedSources(drop, services.bridge);
    if (sources.length === 0) return;
    if (sources.some((source) => source.kind === "path") && !(await ensureProjectFolder(services))) return;
    await importLibraryMedia(services, sources);
  },
};

export async function importLibraryMedia(services: EditorServices, sources: readonly MediaSource[]): Promise<void> {
  const classified = sources.map((source) => ({ source, kind: mediaKindForFile(source.name, source.type) }));
  const usable = classified.filter((entry) => entry.kind !== undefined);
  const skipped = classified.length - usable.length;
  if (usable.length === 0) {
    if (sources.length > 0) services.notifier.notify(UNUSABLE_FILES, "danger");
    return;
  }
  const { store, bridge } = services;
  const projectPath = store.getState().projectPath;
  const entries = usable.map((entry) => ({ source: entry.source, assetId: newAssetId(entry.kind as string) }));
  const results = await importBatch(entries, {
    label: "media",
    failureText: (name) => `Could not import ${name}`,
    target: { bridge, projectPath, hasProjectFolder: !!bridge && hasProjectFolder(projectPath) },
    setProgress: store.setProgress,
    notify: (message) => services.notifier.notify(message, "danger"),
  });
  const files = results.map((result, index) => {
    const media = result.media;
    // Media kept inside the document are shown from a page address of their own.
    const objectUrl = media?.objectUrl ?? (media && result.source.kind === "file" ? URL.createObjectURL(result.source.file) : undefined);
    return {
      assetId: result.assetId,
      kind: usable[index].kind!,
      fileName: result.source.name,
      mimeType: result.source.type,
      media: media && { ...media, objectUrl },
    };
  });
  apply(services, addLibraryMedia(store.getState().project, files, skipped));
}
