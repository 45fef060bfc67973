// The fixed hooks the page offers the separately supplied plug-ins (multi-viewer sync and the voice
// assistant). They are idle unless a plug-in calls them.
import type { Hotspot, Scene, View } from "../../model";

type FrameCallback = () => void;

interface PluginWindow {
  __vrSyncFrameCallbacks?: FrameCallback[];
  __vrSyncViewHooks?: { getView(): View; setView(view: Partial<View>): void };
  __aiBotHooks?: { getActiveScene(): Scene | null };
  updateAiAssistant?: (scene: Scene | null) => void;
  __tourPlayer?: unknown;
}

export interface ViewAndAssistantHooks {
  getView(): View;
  setView(view: Partial<View>): void;
  getActiveScene(): Scene | null;
  updateAiAssistant(scene: Scene | null): void;
  /** What page scripts (plug-ins, kiosk wrappers, automated checks) may drive besides the hooks. */
  automation: {
    openScene(sceneId: string, options?: { arrivalView?: Partial<View>; crossfade?: number }): Promise<void>;
    runZoomTransition(hotspot: Hotspot): Promise<void>;
    runFadeTransition(sceneId: string, arrivalView: Partial<View> | undefined, durationMs: number): Promise<void>;
    shareUrlForCurrentView(): string;
  };
}

function pluginWindow(): PluginWindow {
  return window as unknown as PluginWindow;
}

export const installPluginHooks = {
  /** The per-frame callback list, empty at start; the frame loop reads it (as it is then) every frame. */
  frameCallbacks(): () => FrameCallback[] {
    const target = pluginWindow();
    if (!Array.isArray(target.__vrSyncFrameCallbacks)) target.__vrSyncFrameCallbacks = [];
    return () => (Array.isArray(target.__vrSyncFrameCallbacks) ? target.__vrSyncFrameCallbacks : []);
  },

  viewAndAssistant(hooks: ViewAndAssistantHooks): void {
    const target = pluginWindow();
    target.__aiBotHooks = { getActiveScene: hooks.getActiveScene };
    target.__vrSyncViewHooks = { getView: hooks.getView, setView: hooks.setView };
    target.updateAiAssistant = hooks.updateAiAssistant;
    target.__tourPlayer = Object.freeze({ ...hooks.automation });
  },
};
