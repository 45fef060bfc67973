// A media hotspot starts with its file: the file is copied into the project first, then the
// placement waits for a click in the panorama.
import { type MediaHotspotType } from "../../../model";
import { hasProjectFolder } from "../explorer/actions";
import { importBatch } from "../media-import/importBatch";
import { fileSource, newAssetId } from "../media-import/mediaImport";
import type { EditorServices } from "../shell/services";
import { startMediaPlacement } from "./actions";

export const MEDIA_ACCEPT: Record<MediaHotspotType, string> = {
  image: "image/jpeg,image/png,image/webp,image/gif",
  video: "video/mp4,video/webm,video/ogg",
  audio: "audio/mpeg,audio/wav,audio/ogg,audio/mp4,audio/webm",
  document:
    ".pdf,.doc,.docx,.ppt,.pptx,.xls,.xlsx,.txt,.md,application/pdf,text/plain,application/msword,application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  object: ".glb,.gltf,model/gltf-binary,model/gltf+json,application/octet-stream",
};

export function placementLabel(fileName: string, type: MediaHotspotType): string {
  const dot = fileName.lastIndexOf(".");
  const base = (dot > 0 ? fileName.slice(0, dot) : fileName).trim();
  return base || `New ${type}`;
}

export async function startMediaPlacementWithFile(services: EditorServices, type: MediaHotspotType, file: File): Promise<void> {
  const { store, bridge, notifier } = services;
  const state = store.getState();
  if (!state.project.scenes.some((scene) => scene.id === state.activeSceneId)) return;
  const assetId = newAssetId(type);
  const [result] = await importBatch([{ source: fileSource(file), assetId }], {
    label: type,
    // The message names the file, so an author importing several knows which one failed.
    failureText: (name) => `Could not import media file ${name}`,
    target: { bridge, projectPath: state.projectPath, hasProjectFolder: !!bridge && hasProjectFolder(state.projectPath) },
    setProgress: store.setProgress,
    notify: (message) => notifier.notify(message, "danger"),
  });
  if (!result?.media) return;
  const media = result.media;
  const asset = {
    id: assetId,
    name: file.name,
    kind: type,
    relativePath: media.relativePath,
    objectUrl: media.objectUrl ?? URL.createObjectURL(file),
    dataUrl: media.dataUrl,
    filePath: media.filePath,
    mimeType: file.type || "application/octet-stream",
    sizeBytes: media.sizeBytes,
  };
  store.run(startMediaPlacement, { kind: "media", type, asset, label: placementLabel(file.name, type) });
}
