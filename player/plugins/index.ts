// The plug-in hooks as a unit: the per-frame callbacks run in the last frame phase, and the view,
// assistant and automation hooks are defined when the player starts.
import type { PlayerCore } from "../core";
import { installPluginHooks } from "./hooks";

export function install(core: PlayerCore): void {
  const frameCallbacks = installPluginHooks.frameCallbacks();
  core.frame.add("plugins", () => {
    // Over a copy taken now: a callback that changes the list changes the next frame.
    for (const callback of [...frameCallbacks()]) {
      try {
        if (typeof callback === "function") callback();
      } catch (error) {
        console.error(error);
      }
    }
  });
  installPluginHooks.viewAndAssistant({
    getView: () => core.view.snapshot(),
    setView: (next) => {
      core.pauseAutoRotate();
      core.view.set(next ?? {});
    },
    getActiveScene: () => core.activeScene(),
    updateAiAssistant: (scene) => core.services.chrome.updateAiAssistant(scene),
    automation: {
      openScene: core.openScene,
      runZoomTransition: core.runZoomTransition,
      runFadeTransition: core.runFadeTransition,
      shareUrlForCurrentView: core.shareUrlForCurrentView,
    },
  });
}
