// Scene transitions: the zoom through a navigation hotspot, the fade through black, and the fov tween
// they use. In VR both open the scene directly (the open itself dips to black there).
import type { Hotspot, View } from "../../model";
import type { OpenSceneOptions } from "./sceneOpen";
import { clamp, easeInOutQuad, finiteOr } from "./utils";
import type { PlayerView } from "./view";

export interface TransitionDeps {
  view: PlayerView;
  stage: HTMLElement;
  reducedMotion: boolean;
  isVrActive(): boolean;
  openScene(sceneId: string, options?: OpenSceneOptions): Promise<void>;
}

export function transitionSpeed(hotspot: Pick<Hotspot, "transitionSpeedMs">): number {
  return clamp(finiteOr(hotspot.transitionSpeedMs, 450), 200, 1000);
}

export function createTransitions(deps: TransitionDeps) {
  const { view, openScene } = deps;
  let fadeLayer: HTMLElement | null = null;

  function animateFov(from: number, to: number, ms: number): Promise<void> {
    if (!(ms > 0)) {
      view.fov = to;
      view.update();
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      const startedAt = performance.now();
      const step = () => {
        const t = Math.min(1, (performance.now() - startedAt) / ms);
        view.fov = from + (to - from) * easeInOutQuad(t);
        view.update();
        if (t >= 1) resolve();
        else window.requestAnimationFrame(step);
      };
      window.requestAnimationFrame(step);
    });
  }

  async function runZoomTransition(hotspot: Hotspot): Promise<void> {
    const target = hotspot.targetSceneId ?? "";
    // An artificial zoom not tied to head movement causes motion sickness in a headset.
    if (deps.isVrActive()) return openScene(target, { arrivalView: hotspot.targetView });
    const half = transitionSpeed(hotspot) / 2;
    const zoomIn = Math.max(15, view.fov * 0.3);
    await animateFov(view.fov, zoomIn, half);
    await openScene(target, { arrivalView: hotspot.targetView });
    const goal = view.fov;
    view.fov = zoomIn;
    view.update();
    await animateFov(zoomIn, goal, half);
  }

  function sceneFadeLayer(): HTMLElement {
    if (!fadeLayer) {
      fadeLayer = document.createElement("div");
      fadeLayer.className = "scene-fade";
      fadeLayer.setAttribute("aria-hidden", "true");
      deps.stage.insertAdjacentElement("afterend", fadeLayer);
    }
    return fadeLayer;
  }

  async function runFadeTransition(sceneId: string, arrivalView: Partial<View> | undefined, durationMs: number): Promise<void> {
    if (deps.isVrActive()) return openScene(sceneId, { arrivalView });
    const half = Math.max(0, finiteOr(durationMs, 450)) / 2;
    const layer = sceneFadeLayer();
    layer.style.transitionDuration = `${deps.reducedMotion ? 0 : half}ms`;
    layer.classList.add("dark");
    await new Promise((resolve) => window.setTimeout(resolve, half));
    try {
      await openScene(sceneId, { arrivalView });
    } finally {
      layer.classList.remove("dark");
    }
  }

  return { runZoomTransition, runFadeTransition };
}
