// Looking around with the pointer and zooming with the wheel on the stage, and the page-wide listeners
// that count every press as view interaction. Drag and zoom are the input methods "pointer" and "wheel".
import type { Controls } from "./controls";
import type { PlayerModes } from "./modes";
import type { PlayerServices } from "./services";
import type { PlayerView } from "./view";

export interface StageControlsDeps {
  stage: HTMLElement;
  view: PlayerView;
  services: PlayerServices;
  controls: Controls;
  modes: PlayerModes;
  pauseAutoRotate(): void;
  /** A pointer release anywhere re-anchors phone motion (it continues from the dragged view). */
  resetMotionAnchor(): void;
}

/** A press that moved further than this is a drag, not a click. */
const CLICK_SLOP_PX = 6;

export function wireStageControls(deps: StageControlsDeps): { isDragging(): boolean } {
  const { stage, view, services, controls } = deps;
  let drag: { x: number; y: number; yaw: number; pitch: number } | null = null;
  let press: { x: number; y: number } | null = null;
  let swallowClick = false;
  controls.add("pointer");
  controls.add("wheel");

  stage.addEventListener("pointerdown", (event) => {
    swallowClick = false;
    if (services.vr.isDesktopStereo()) services.vr.handleStereoPointerDown(event);
    if (!services.vr.isWorldPanelOpen() && controls.isEnabled("pointer")) {
      drag = { x: event.clientX, y: event.clientY, yaw: view.yaw, pitch: view.pitch };
    }
    press = { x: event.clientX, y: event.clientY };
    try {
      stage.setPointerCapture(event.pointerId);
    } catch {
      // the pointer may already be gone
    }
    stage.classList.add("dragging");
  });
  stage.addEventListener("pointermove", (event) => {
    if (drag) {
      view.yaw = drag.yaw - (event.clientX - drag.x) * 0.14;
      view.pitch = drag.pitch + (event.clientY - drag.y) * 0.12;
      view.update();
    } else if (!services.vr.isDesktopStereo() && event.pointerType !== "touch") {
      services.hotspots.trackHighlightUnderPointer(event);
    }
  });
  const endPress = (event: PointerEvent, cancelled: boolean) => {
    if (press && !cancelled && Math.hypot(event.clientX - press.x, event.clientY - press.y) > CLICK_SLOP_PX) swallowClick = true;
    if (cancelled) swallowClick = false;
    drag = null;
    press = null;
    try {
      if (stage.hasPointerCapture(event.pointerId)) stage.releasePointerCapture(event.pointerId);
    } catch {
      // nothing to release
    }
    stage.classList.remove("dragging");
  };
  stage.addEventListener("pointerup", (event) => endPress(event, false));
  stage.addEventListener("pointercancel", (event) => endPress(event, true));
  stage.addEventListener("click", (event) => {
    if (swallowClick) {
      swallowClick = false;
      return;
    }
    if (services.vr.isDesktopStereo()) {
      services.vr.handleStereoClick(event);
      return;
    }
    if (!deps.modes.get().welcomeOpen) services.hotspots.activateUnderPointer(event);
  });
  stage.addEventListener(
    "wheel",
    (event) => {
      event.preventDefault();
      deps.pauseAutoRotate();
      if (services.vr.isDesktopStereo() && services.vr.handleStereoWheel(event)) return;
      if (!controls.isEnabled("wheel")) return;
      view.set({ fov: view.fov + Math.sign(event.deltaY) * 4 });
    },
    { passive: false },
  );

  // Captured before any other handler, so every press counts as view interaction.
  window.addEventListener("pointerdown", deps.pauseAutoRotate, true);
  window.addEventListener("keydown", deps.pauseAutoRotate, true);
  window.addEventListener(
    "pointerup",
    () => {
      deps.pauseAutoRotate();
      deps.resetMotionAnchor();
    },
    true,
  );

  return { isDragging: () => drag !== null };
}
