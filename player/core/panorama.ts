// Loading a scene's panorama: the variant choice, the preview-first path, video panoramas and
// preloading. Loads are numbered; only the newest may show a picture, stop a video or report an error.
import type { Asset, Scene } from "../../model";
import { isVideoPanorama } from "../../model";
import type { PanoramaTextureCache } from "./textureCache";

export const PANORAMA_PATH_MISSING = "Panorama asset path is missing.";
export const PANORAMA_IMAGE_FAILED = "Could not load panorama image.";
export const PANORAMA_VIDEO_FAILED = "Could not load the panorama video.";

export interface PanoramaVariant {
  light?: string;
  preview?: string;
}

export interface PanoramaState {
  panoramaLoadId: number;
  activePanoramaAssetId: string | null;
}

export interface PanoramaLoaderDeps<T> {
  state: PanoramaState;
  cache: PanoramaTextureCache<T>;
  assetById(id: string | undefined): Asset | undefined;
  sourceForAsset(asset: Asset | undefined): string;
  variantsFor(assetId: string): PanoramaVariant | undefined;
  prefersLightPanoramas(): boolean;
  isVrActive(): boolean;
  /** A plain, uncached texture load (previews). */
  loadPlainTexture(address: string): Promise<T>;
  releaseTexture(texture: T): void;
  /** Shows a picture; the promise (if any) settles once it is on screen or was dropped as stale. */
  showTexture(texture: T, assetId: string): void | Promise<void>;
  stopPanoramaVideo(): void;
  /** Loads and shows a video panorama for the given load number; resolves quietly when superseded. */
  loadVideoPanorama(asset: Asset, address: string, isCurrent: () => boolean): Promise<void>;
  showError(text: string): void;
}

export interface PanoramaLoader {
  loadPanorama(scene: Scene): Promise<void>;
  /** Whether the scene's panorama texture (in the variant this device would load) is in memory. */
  isScenePanoramaLoaded(scene: Scene): boolean;
  /** Puts a connected scene's still panorama through the cache; failures are ignored. */
  preloadScenePanorama(scene: Scene | undefined): void;
  /**
   * When the active still panorama shows its light version and the view now needs more texels (a
   * larger window, a zoom), loads the full version and shows it in its place; never the other way.
   */
  refineActivePanorama(): void;
}

function errorWithText(text: string): Error {
  return new Error(text);
}

export function createPanoramaLoader<T>(deps: PanoramaLoaderDeps<T>): PanoramaLoader {
  const { state, cache } = deps;

  function lightAddressFor(asset: Asset): string {
    const light = deps.assetById(deps.variantsFor(asset.id)?.light);
    return light ? deps.sourceForAsset(light) : "";
  }

  function fullAddressFor(asset: Asset): string {
    const variants = deps.variantsFor(asset.id);
    const light = variants?.light && deps.prefersLightPanoramas() ? deps.assetById(variants.light) : undefined;
    return deps.sourceForAsset(light ?? asset);
  }

  /** A scene without a usable panorama still ends every older load and the video of the scene left. */
  function missing(): Error {
    state.panoramaLoadId += 1;
    state.activePanoramaAssetId = null;
    deps.stopPanoramaVideo();
    return errorWithText(PANORAMA_PATH_MISSING);
  }

  async function loadPanorama(scene: Scene): Promise<void> {
    const asset = deps.assetById(scene.panoramaAssetId);
    if (!asset) throw missing();

    if (isVideoPanorama(asset)) {
      const address = deps.sourceForAsset(asset);
      if (!address) throw missing();
      const loadId = ++state.panoramaLoadId;
      const isCurrent = () => loadId === state.panoramaLoadId;
      state.activePanoramaAssetId = asset.id;
      // The scene left keeps its video until the new one has its first frame (no black gap between two
      // videos); when the new one fails instead, the old one must not play on behind the error.
      try {
        await deps.loadVideoPanorama(asset, address, isCurrent);
      } catch (error) {
        if (isCurrent()) deps.stopPanoramaVideo();
        throw error;
      }
      return;
    }

    const address = fullAddressFor(asset);
    if (!address) throw missing();

    const loadId = ++state.panoramaLoadId;
    const isCurrent = () => loadId === state.panoramaLoadId;
    state.activePanoramaAssetId = asset.id;
    deps.stopPanoramaVideo();

    const previewAsset =
      !deps.isVrActive() && !cache.isLoaded(asset.id) ? deps.assetById(deps.variantsFor(asset.id)?.preview) : undefined;
    const previewAddress = previewAsset ? deps.sourceForAsset(previewAsset) : "";

    // The tiny preview is asked for first so it does not queue behind the big picture.
    const previewRequest = previewAddress ? deps.loadPlainTexture(previewAddress) : null;
    let fullTexture: T | null = null;
    const fullRequest = cache.ensure(asset.id, address);
    // Early failures are reported by whoever waits for the picture, not here.
    fullRequest.then(
      (texture) => {
        fullTexture = texture;
      },
      () => undefined,
    );

    if (previewRequest) {
      let preview: T | null = null;
      try {
        preview = await previewRequest;
      } catch {
        preview = null;
      }
      if (preview !== null) {
        if (!isCurrent()) {
          deps.releaseTexture(preview);
          return;
        }
        if (fullTexture !== null) {
          deps.releaseTexture(preview);
          await deps.showTexture(fullTexture, asset.id);
          return;
        }
        // The scene is usable on the preview while the sharp picture is still coming.
        const shownPreview = preview;
        deps.showTexture(shownPreview, asset.id);
        fullRequest.then(
          (texture) => {
            if (isCurrent()) deps.showTexture(texture, asset.id);
            deps.releaseTexture(shownPreview);
          },
          () => {
            if (isCurrent()) deps.showError(PANORAMA_IMAGE_FAILED);
            deps.releaseTexture(shownPreview);
          },
        );
        return;
      }
    }

    let texture: T;
    try {
      texture = await fullRequest;
    } catch {
      if (!isCurrent()) return;
      throw errorWithText(PANORAMA_IMAGE_FAILED);
    }
    // The scene's content is built over its own picture, not over the one it replaces.
    if (isCurrent()) await deps.showTexture(texture, asset.id);
  }

  function isScenePanoramaLoaded(scene: Scene): boolean {
    const asset = deps.assetById(scene.panoramaAssetId);
    return Boolean(asset && !isVideoPanorama(asset) && cache.isLoaded(asset.id));
  }

  function preloadScenePanorama(scene: Scene | undefined): void {
    const asset = scene ? deps.assetById(scene.panoramaAssetId) : undefined;
    // A whole video would be downloaded for a scene that may never be visited.
    if (!asset || isVideoPanorama(asset)) return;
    const address = fullAddressFor(asset);
    if (!address) return;
    cache.ensure(asset.id, address).catch(() => undefined);
  }

  function refineActivePanorama(): void {
    const assetId = state.activePanoramaAssetId;
    const asset = assetId ? deps.assetById(assetId) : undefined;
    if (!asset || isVideoPanorama(asset) || !cache.isLoaded(asset.id)) return;
    const wanted = fullAddressFor(asset);
    const held = cache.addressOf(asset.id);
    if (!wanted || held === null || held === wanted || held !== lightAddressFor(asset)) return;
    const loadId = state.panoramaLoadId;
    cache.replace(asset.id, wanted).then(
      (texture) => {
        if (texture !== null && loadId === state.panoramaLoadId) deps.showTexture(texture, asset.id);
      },
      () => undefined,
    );
  }

  return { loadPanorama, isScenePanoramaLoaded, preloadScenePanorama, refineActivePanorama };
}
