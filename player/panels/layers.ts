// The layers over the view that Escape closes, topmost first: the information panel, the help card, the
// map views, menus. Each layer remembers what had focus when it opened and gives focus back on close.
import type { PlayerCore } from "../core";

export interface Layer {
  /** Closes the layer; it calls its handle's `closed()` as it does. */
  close(): void;
}

export interface LayerHandle {
  /** The layer has closed: off the stack, focus back to what opened it (when that is still there). */
  closed(options?: { restoreFocus?: boolean }): void;
}

export interface LayerServices {
  openLayer(layer: Layer): LayerHandle;
  /** Closes the topmost layer; false when none is open. */
  closeTopLayer(): boolean;
  isOpen(layer: Layer): boolean;
}

// The stack joins the panel group as optional members (a new group cannot join the core's defaults);
// this unit provides them at install.
declare module "../core/services" {
  interface PanelServices {
    openLayer?(layer: Layer): LayerHandle;
    closeTopLayer?(): boolean;
    isLayerOpen?(layer: Layer): boolean;
  }
}

/** The stack as the panel group holds it, or null before the panel unit installed. */
export function layersOf(core: PlayerCore): LayerServices | null {
  const { openLayer, closeTopLayer, isLayerOpen } = core.services.panel;
  return openLayer && closeTopLayer && isLayerOpen ? { openLayer, closeTopLayer, isOpen: isLayerOpen } : null;
}

function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

export function createLayerStack(): LayerServices {
  const stack: Array<{ layer: Layer; handle: LayerHandle; opener: HTMLElement | null }> = [];
  const giveFocusBack = (opener: HTMLElement | null) => {
    if (opener?.isConnected) opener.focus({ preventScroll: true });
  };
  return {
    openLayer(layer) {
      const existing = stack.findIndex((entry) => entry.layer === layer);
      if (existing >= 0) {
        const [entry] = stack.splice(existing, 1);
        stack.push(entry);
        return entry.handle;
      }
      const opener = focusedElement();
      const handle: LayerHandle = {
        closed(options) {
          const index = stack.findIndex((entry) => entry.handle === handle);
          if (index < 0) return;
          stack.splice(index, 1);
          if (options?.restoreFocus !== false) giveFocusBack(opener);
        },
      };
      stack.push({ layer, handle, opener });
      return handle;
    },
    closeTopLayer() {
      const entry = stack.pop();
      if (!entry) return false;
      entry.layer.close();
      giveFocusBack(entry.opener);
      return true;
    },
    isOpen: (layer) => stack.some((entry) => entry.layer === layer),
  };
}

/** Installs the layer stack: Escape closes the topmost layer and goes no further. */
export function installLayers(core: PlayerCore): void {
  const stack = createLayerStack();
  core.provide("panel", { openLayer: stack.openLayer, closeTopLayer: stack.closeTopLayer, isLayerOpen: stack.isOpen });
  core.events.on("escape", ({ event }) => {
    if (core.services.panel.closeTopLayer?.()) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  });
}
