// A picture for a hotspot's marker: checked, copied into the project, then added with the
// hotspot change in one commit.
import type { Asset } from "../../../model";
import { hasProjectFolder } from "../explorer/actions";
import { importBatch } from "../media-import/importBatch";
import { fileSource, newAssetId } from "../media-import/mediaImport";
import type { EditorServices } from "../shell/services";
import { PUSH, toast } from "../shell/actions";
import { withHotspot } from "./operations";

export const IMAGE_ACCEPT = "image/jpeg,image/png,image/webp,image/gif,image/svg+xml";
export const NOT_AN_IMAGE = "Choose a PNG, JPG, WEBP, GIF or SVG image for the marker";

export function isUsableImage(file: { name: string; type: string }): boolean {
  return file.type.startsWith("image/") && !/\.(glb|gltf)$/i.test(file.name);
}

export async function uploadMarkerImage(services: EditorServices, hotspotId: string, file: File): Promise<void> {
  const { store, bridge, notifier } = services;
  if (!isUsableImage(file)) {
    notifier.notify(NOT_AN_IMAGE, "danger");
    return;
  }
  const start = store.getState();
  const sceneId = start.activeSceneId;
  if (!start.project.scenes.some((scene) => scene.id === sceneId)) return;
  const assetId = newAssetId("image");
  const [result] = await importBatch([{ source: fileSource(file), assetId }], {
    label: "image",
    // Names the file and what it was for, so the author knows which upload failed.
    failureText: (name) => `Could not import image ${name} for the marker`,
    target: { bridge, projectPath: start.projectPath, hasProjectFolder: !!bridge && hasProjectFolder(start.projectPath) },
    setProgress: store.setProgress,
    notify: (message) => notifier.notify(message, "danger"),
  });
  if (!result?.media) return;
  const media = result.media;
  const asset: Asset = {
    id: assetId,
    name: file.name,
    kind: "image",
    relativePath: media.relativePath,
    objectUrl: media.objectUrl ?? URL.createObjectURL(file),
    dataUrl: media.dataUrl,
    filePath: media.filePath,
    mimeType: file.type || "image/png",
    sizeBytes: media.sizeBytes,
  };
  const project = store.getState().project;
  const changed = withHotspot(project, sceneId, hotspotId, (hotspot) => ({ ...hotspot, iconAssetId: assetId }));
  if (changed === project) {
    // The hotspot went away during the copy; the page address is not needed any more.
    if (asset.objectUrl && !media.objectUrl) URL.revokeObjectURL(asset.objectUrl);
    return;
  }
  store.commit({ ...changed, assets: [...changed.assets, asset] }, { history: PUSH, toast: toast(`Set ${file.name} as the marker image`) });
}
