// openScene: the only way a scene changes. Every call is numbered; after each wait a call goes on only
// while it is still the newest, so a superseded open never touches the scene that replaced it.
import type { Scene, View } from "../../model";
import { VIEW_LIMITS } from "../../model";
import { clamp, finiteOr } from "./utils";
import { PANORAMA_IMAGE_FAILED } from "./panorama";

export interface OpenSceneOptions {
  arrivalView?: Partial<View> | null;
  crossfade?: number;
}

export const VR_DIP_MS = 220;
export const VR_FADE_BACK_MS = 380;

export interface SceneOpenerDeps {
  sceneById(id: string): Scene | undefined;
  reducedMotion: boolean;
  hasActiveScene(): boolean;
  isVrActive(): boolean;
  setPendingCrossfade(ms: number): void;
  /** Waits for the comfort fade to reach full black over the given time. */
  dipToBlack(ms: number): Promise<void>;
  fadeBackIn(ms: number): void;
  makeCurrent(scene: Scene): void;
  onSceneOpened(scene: Scene): void;
  closeMessagePanel(): void;
  isScenePanoramaLoaded(scene: Scene): boolean;
  showLoading(): void;
  hideLoading(): void;
  showError(text: string): void;
  hideError(): void;
  beforeSceneContent(scene: Scene): void;
  setView(view: View): void;
  loadPanorama(scene: Scene): Promise<void>;
  /** Builds what stands on the panorama (hotspots, sounds, quiz offer, preloads) once it shows. */
  afterPanoramaShown(scene: Scene): void;
  showArrivalTitle(scene: Scene): void;
}

/** The starting view of a scene: each part taken when finite, pitch and fov clamped to the view limits. */
export function startingView(view: Partial<View> | null | undefined): View {
  const source = view ?? {};
  return {
    yaw: finiteOr(source.yaw, 0),
    pitch: Number.isFinite(source.pitch) ? clamp(source.pitch as number, VIEW_LIMITS.pitch.min, VIEW_LIMITS.pitch.max) : 0,
    fov: Number.isFinite(source.fov) ? clamp(source.fov as number, VIEW_LIMITS.fov.min, VIEW_LIMITS.fov.max) : 75,
  };
}

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return PANORAMA_IMAGE_FAILED;
}

export function createSceneOpener(deps: SceneOpenerDeps): {
  openScene(sceneId: string, options?: OpenSceneOptions): Promise<void>;
} {
  let openCount = 0;
  // Set while the view is dipped to black for a scene change; whichever open finishes last fades it back.
  let dippedToBlack = false;

  async function openScene(sceneId: string, options: OpenSceneOptions = {}): Promise<void> {
    const scene = deps.sceneById(sceneId);
    if (!scene) return;
    const openId = ++openCount;
    const isNewest = () => openId === openCount;
    const hadScene = deps.hasActiveScene();
    const crossfade = finiteOr(options.crossfade, 0);

    if (crossfade > 0 && hadScene && !deps.reducedMotion) deps.setPendingCrossfade(crossfade);

    if (deps.isVrActive() && hadScene && !deps.reducedMotion && !(crossfade > 0)) {
      dippedToBlack = true;
      await deps.dipToBlack(VR_DIP_MS);
      if (!isNewest()) return;
    }

    deps.makeCurrent(scene);
    deps.onSceneOpened(scene);
    deps.closeMessagePanel();
    if (!deps.isScenePanoramaLoaded(scene)) deps.showLoading();
    deps.hideError();
    deps.beforeSceneContent(scene);
    deps.setView(startingView(options.arrivalView ?? scene.initialView));

    try {
      await deps.loadPanorama(scene);
      if (!isNewest()) return;
      deps.afterPanoramaShown(scene);
      deps.hideLoading();
    } catch (error) {
      if (!isNewest()) return;
      // A crossfade asked for by this open must not carry over to whatever opens next.
      deps.setPendingCrossfade(0);
      deps.showError(messageOf(error));
    }

    if (dippedToBlack) {
      dippedToBlack = false;
      deps.fadeBackIn(VR_FADE_BACK_MS);
    }
    if (deps.isVrActive()) deps.showArrivalTitle(scene);
  }

  return { openScene };
}
