// Preloading: the connected scenes' panoramas and 3D models once a scene shows, and the first scene's
// preview fetched while three.js is still loading.
import type { Asset, Scene } from "../../model";
import { isVideoPanorama } from "../../model";
import type { PanoramaVariant } from "./panorama";

export interface ConnectedPreloadDeps {
  sceneById(id: string): Scene | undefined;
  assetById(id: string | undefined): Asset | undefined;
  sourceForAsset(asset: Asset | undefined): string;
  preloadScenePanorama(scene: Scene | undefined): void;
}

export function createConnectedPreload(deps: ConnectedPreloadDeps): (scene: Scene) => void {
  const warmedModels = new Set<string>();
  return (scene) => {
    const targets = new Set<string>();
    for (const hotspot of scene.hotspots ?? []) {
      if (hotspot?.type === "navigation" && typeof hotspot.targetSceneId === "string") targets.add(hotspot.targetSceneId);
    }
    for (const id of targets) deps.preloadScenePanorama(deps.sceneById(id));
    for (const hotspot of scene.hotspots ?? []) {
      const modelId = hotspot?.type === "object" ? hotspot.assetId : hotspot?.type === "info" ? hotspot.objectAssetId : undefined;
      const address = deps.sourceForAsset(deps.assetById(modelId));
      if (!address || warmedModels.has(address) || /^data:/i.test(address)) continue;
      warmedModels.add(address);
      // Only warms the browser's HTTP cache; a model is parsed afresh each time it opens.
      try {
        fetch(address).then((response) => response.arrayBuffer()).catch(() => undefined);
      } catch {
        // fetch refused outright (file: pages)
      }
    }
  };
}

export interface FirstPreviewDeps {
  assetById(id: string | undefined): Asset | undefined;
  sourceForAsset(asset: Asset | undefined): string;
  activeAssetFor(scene: Scene | undefined): Asset | undefined;
  variantsFor(assetId: string): PanoramaVariant | undefined;
  loadImageElement(address: string): Promise<HTMLImageElement>;
  loadPicture(address: string, decoded?: Promise<HTMLImageElement>): Promise<TexImageSource>;
  /** Shows the decoded preview on the early view when that is still wanted. */
  showEarly(scene: Scene, picture: HTMLImageElement): void;
  waitMs: number;
}

export function createFirstPreview(deps: FirstPreviewDeps) {
  // Decoded previews waiting for the panorama loader to take them as its preview texture.
  const earlyPreviews = new Map<string, Promise<TexImageSource>>();
  let settled: Promise<void> = Promise.resolve();

  /**
   * Starts fetching the first scene's preview while three.js is still loading, and shows it on the early
   * view as soon as it is decoded if the renderer has not drawn the scene by then.
   */
  function warm(scene: Scene | undefined): void {
    const asset = deps.activeAssetFor(scene);
    if (!scene || !asset || isVideoPanorama(asset)) return;
    const previewAsset = deps.assetById(deps.variantsFor(asset.id)?.preview);
    const previewAddress = previewAsset ? deps.sourceForAsset(previewAsset) : "";
    if (!previewAddress) return;
    const image = deps.loadImageElement(previewAddress);
    earlyPreviews.set(previewAddress, deps.loadPicture(previewAddress, image));
    // The early view reads the image element itself: its pixels are at hand without the GPU.
    const shown = image.then(
      (picture) => deps.showEarly(scene, picture),
      () => undefined,
    );
    // A slow preview holds up nothing else for long.
    settled = Promise.race([shown, new Promise<void>((resolve) => window.setTimeout(resolve, deps.waitMs))]);
  }

  return {
    warm,
    /** Resolves once the first preview showed or failed, or after a short wait. */
    settled: () => settled,
    /** The decoded preview for an address, handed over once. */
    take(address: string): Promise<TexImageSource> | undefined {
      const early = earlyPreviews.get(address);
      earlyPreviews.delete(address);
      return early;
    },
  };
}
