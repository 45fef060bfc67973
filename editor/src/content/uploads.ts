// Files the content editors bring in: a popup picture, a gallery picture and an info point's 3D
// model. Each is copied by the shared media import, then added with its hotspot change in one commit.
import type { Asset, AssetKind, Hotspot, TourProject } from "../../../model";
import { hasProjectFolder } from "../explorer/actions";
import { isUsableImage, NOT_AN_IMAGE } from "../hotspots/imageUpload";
import { optionUpdate, withHotspot } from "../hotspots/operations";
import { importBatch } from "../media-import/importBatch";
import { fileSource, newAssetId } from "../media-import/mediaImport";
import { PUSH, toast } from "../shell/actions";
import type { EditorServices } from "../shell/services";
import { attachModel, objectLabel } from "./operations";

export const OBJECT_ACCEPT = ".glb,.gltf,model/gltf-binary,model/gltf+json,application/octet-stream";

async function copyIn(services: EditorServices, file: File, kind: AssetKind, label: string, failureText: (name: string) => string) {
  const { store, bridge, notifier } = services;
  const start = store.getState();
  const sceneId = start.activeSceneId;
  if (!start.project.scenes.some((scene) => scene.id === sceneId)) return null;
  const assetId = newAssetId(kind);
  const [result] = await importBatch([{ source: fileSource(file), assetId }], {
    label,
    failureText,
    target: { bridge, projectPath: start.projectPath, hasProjectFolder: !!bridge && hasProjectFolder(start.projectPath) },
    setProgress: store.setProgress,
    notify: (message) => notifier.notify(message, "danger"),
  });
  const media = result?.media;
  if (!media) return null;
  const asset: Asset = {
    id: assetId,
    name: file.name,
    kind,
    relativePath: media.relativePath,
    objectUrl: media.objectUrl ?? URL.createObjectURL(file),
    dataUrl: media.dataUrl,
    filePath: media.filePath,
    mimeType: file.type || (kind === "image" ? "image/png" : "application/octet-stream"),
    sizeBytes: media.sizeBytes,
  };
  // The page address made here is released when nothing ends up using it.
  const release = () => {
    if (asset.objectUrl && !media.objectUrl) URL.revokeObjectURL(asset.objectUrl);
  };
  return { sceneId, asset, release };
}

export type PicturePurpose = "picture" | "gallery";

/** A picture for an info popup or an image hotspot's gallery. */
export async function uploadPicture(services: EditorServices, hotspotId: string, purpose: PicturePurpose, file: File): Promise<void> {
  if (!isUsableImage(file)) {
    services.notifier.notify(NOT_AN_IMAGE, "danger");
    return;
  }
  const copied = await copyIn(services, file, "image", "image", (name) => `Could not import image ${name}`);
  if (!copied) return;
  const { store } = services;
  const project = store.getState().project;
  const change = (hotspot: Hotspot) =>
    purpose === "picture"
      ? optionUpdate(hotspot, { imageAssetId: copied.asset.id })
      : optionUpdate(hotspot, { gallery: [...(hotspot.gallery ?? []), { assetId: copied.asset.id }] });
  const changed = withHotspot(project, copied.sceneId, hotspotId, change);
  if (changed === project) {
    copied.release();
    return;
  }
  const message = purpose === "picture" ? `Added ${file.name} to the popup` : `Added ${file.name} to the gallery`;
  store.commit({ ...changed, assets: [...changed.assets, copied.asset] } as TourProject, { history: PUSH, toast: toast(message) });
}

/** A glTF model for an info hotspot's 3D view; the hotspot is selected afterwards. */
export async function attachModelFile(services: EditorServices, hotspotId: string, file: File): Promise<void> {
  const copied = await copyIn(services, file, "object", "object", (name) => `Could not import media file ${name}`);
  if (!copied) return;
  const { store } = services;
  const next = attachModel(store.getState().project, copied.sceneId, hotspotId, copied.asset);
  if (!next) {
    copied.release();
    return;
  }
  store.commit(next, { history: PUSH, toast: toast(`Attached 3D model ${objectLabel(file.name)}`) });
  if (store.getState().activeSceneId === copied.sceneId) store.selectHotspot(hotspotId);
}
