// The one view of the tour: yaw, pitch and fov in degrees, with the limits a visitor may look within.
// Code that turns the view may write yaw, pitch and fov directly and then call update(), which brings
// pitch back within its limits and redraws what shows the view.
import type { View } from "../../model";
import { VIEW_LIMITS } from "../../model";
import { clamp } from "./utils";

export interface ViewLimits {
  pitch: { min: number; max: number };
  fov: { min: number; max: number };
}

export interface PlayerView extends View {
  readonly limits: ViewLimits;
  /** Takes each of yaw, pitch and fov that is a finite number, pitch and fov kept within the limits, then updates. */
  set(next: Partial<View>): void;
  /** Keeps pitch within its limits and tells what shows the view (camera, early view, listeners). */
  update(): void;
  /** Adds a listener called after every update; the returned function removes it. */
  onChange(listener: () => void): () => void;
  /** A copy of yaw, pitch and fov. */
  snapshot(): View;
}

export function createView(initial: View = { yaw: 0, pitch: 0, fov: 75 }): PlayerView {
  const listeners: Array<() => void> = [];
  const view: PlayerView = {
    yaw: initial.yaw,
    pitch: initial.pitch,
    fov: initial.fov,
    limits: VIEW_LIMITS,
    set(next) {
      if (Number.isFinite(next?.yaw)) view.yaw = next.yaw as number;
      if (Number.isFinite(next?.pitch)) view.pitch = clamp(next.pitch as number, VIEW_LIMITS.pitch.min, VIEW_LIMITS.pitch.max);
      if (Number.isFinite(next?.fov)) view.fov = clamp(next.fov as number, VIEW_LIMITS.fov.min, VIEW_LIMITS.fov.max);
      view.update();
    },
    update() {
      view.pitch = clamp(view.pitch, VIEW_LIMITS.pitch.min, VIEW_LIMITS.pitch.max);
      for (const listener of [...listeners]) listener();
    },
    onChange(listener) {
      const entry = () => listener();
      listeners.push(entry);
      return () => {
        const at = listeners.indexOf(entry);
        if (at >= 0) listeners.splice(at, 1);
      };
    },
    snapshot: () => ({ yaw: view.yaw, pitch: view.pitch, fov: view.fov }),
  };
  return view;
}
