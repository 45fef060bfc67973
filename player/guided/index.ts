// The guided tour in the page: the header toggle, the bar with caption and controls, the voice-over in
// `#narrationAudio`, pausing on visitor input, and the interlocks with training and VR. The playing
// itself is the machine in machine.ts.
import { Pause, Play, Square } from "lucide";
import type { Hotspot } from "../../model";
import type { PlayerCore } from "../core";
import { iconBody, strokeSvg } from "../core/iconMarkup";
import { PAGE_IDS as ID } from "../page/elementIds";
import { createGuidedTour, guidedSettings, type NarrationElement } from "./machine";

export { createGuidedTour, guidedSettings, stopGoalView, stopDurationMs, turnDurationMs } from "./machine";

declare module "../core/services" {
  interface VrServices {
    /** A two-line title in the headset (the guided tour's end), as the scene arrival title shows. */
    showArrivalMessage?(title: string, subtitle: string): void;
    closeSiteMap?(): void;
    closeWorldPanel?(): void;
    isSiteMapOpen?(): boolean;
  }
  interface GuidedServices {
    /** Goes one stop forward or back (the VR dock). */
    advanceGuidedTour?(step: number): void;
  }
}

const glyph = (node: Parameters<typeof iconBody>[0]) => strokeSvg(iconBody(node));

function setName(node: HTMLElement, name: string): void {
  node.title = name;
  node.setAttribute("aria-label", name);
}

export function install(core: PlayerCore): void {
  const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;
  const settings = guidedSettings(core.project, (id) => core.sceneById(id) !== undefined);
  const toggle = byId<HTMLButtonElement>(ID.guidedTourToggle);
  const bar = byId(ID.guidedTourBar);
  const progress = byId(ID.guidedTourProgress);
  const title = byId(ID.guidedTourTitle);
  const caption = byId(ID.guidedTourCaption);
  const count = byId(ID.guidedTourCount);
  const main = byId<HTMLButtonElement>(ID.guidedTourPause);
  const narrationElement = byId<HTMLAudioElement>(ID.narrationAudio);
  const services = core.services;

  const tour = createGuidedTour({
    settings,
    now: () => performance.now(),
    modes: core.modes,
    view: core.view,
    reducedMotion: core.reducedMotion,
    sceneById: (id) => core.sceneById(id),
    activeSceneId: () => core.activeScene()?.id ?? null,
    openScene: (id) => core.openScene(id),
    zoomToScene: (id, speed) => core.runZoomTransition({ id: "guided-stop", type: "navigation", targetSceneId: id, transitionSpeedMs: speed } as Hotspot),
    narration: narrationElement as NarrationElement | null,
    narrationSource: (assetId) => (assetId ? core.sourceForAsset(core.assetById(assetId)) : ""),
    music: () => services.chrome.backgroundMusic?.() ?? null,
    isVrActive: () => core.modes.get().vrActive,
    vrOverlayOpen: () => services.vr.isWorldPanelOpen() === true || services.vr.isSiteMapOpen?.() === true,
    loadingShown: () => core.elements.loading.hidden === false,
    pageHidden: () => document.visibilityState === "hidden",
    clearForStart: (inVr) => {
      if (inVr) {
        services.vr.closeSiteMap?.();
        services.vr.closeWorldPanel?.();
      }
      services.panel.closeMessagePanel();
      // The overview map, help and menus are layers over the view: close them all.
      for (let i = 0; i < 12 && services.panel.closeTopLayer?.() === true; i += 1);
      if (core.controls.isEnabled("motion")) core.controls.disable("motion");
      services.chrome.dismissLookHint?.(false);
      services.chrome.setSceneMenuOpen?.(false);
    },
    render,
    setProgress: (percent) => {
      if (progress) progress.style.width = `${percent.toFixed(1)}%`;
    },
    refreshChrome: () => services.chrome.refreshChrome?.(),
    pauseAutoRotate: () => core.pauseAutoRotate(),
    showToast: (text) => services.chrome.showToast(text),
    showVrFinished: () => services.vr.showArrivalMessage?.("Guided tour", "Finished - look around freely"),
    showStopInVr: (stop) => services.vr.showGuidedStopInVr(stop),
  });

  function render(): void {
    const state = tour.state();
    if (toggle) {
      const on = state !== "off";
      toggle.innerHTML = `${glyph(on ? Square : Play)}<span class="guided-tour-toggle-text">${on ? "Stop tour" : "Play tour"}</span>`;
      setName(toggle, on ? "Stop the guided tour" : "Play the guided tour");
      toggle.classList.toggle("active", on);
    }
    if (!bar) return;
    const inVr = tour.current().startedInVr;
    bar.hidden = state === "off" || inVr;
    bar.classList.toggle("paused", state === "paused");
    const { index, stop } = tour.current();
    const scene = stop ? core.sceneById(stop.sceneId) : undefined;
    if (title) title.textContent = scene && typeof scene.name === "string" ? scene.name : "";
    const text = stop && typeof stop.caption === "string" ? stop.caption : "";
    if (caption) {
      caption.textContent = text;
      caption.hidden = text.trim() === "";
    }
    if (count) count.textContent = `${index + 1} / ${tour.stops.length}`;
    if (main) {
      main.innerHTML = glyph(state === "paused" ? Play : Pause);
      setName(main, state === "paused" ? "Continue" : "Pause");
    }
  }

  core.provide("guided", {
    hasGuidedTour: () => tour.stops.length > 0,
    startGuidedTour: () => tour.startGuidedTour(0),
    stopGuidedTour: tour.stopGuidedTour,
    pauseGuidedTour: tour.pauseGuidedTour,
    resumeGuidedTour: tour.resumeGuidedTour,
    advanceGuidedTour: tour.skip,
  });
  const showToggle = () => {
    if (toggle) toggle.hidden = !(tour.available() && services.chrome.isChromeVisible() !== false);
  };
  core.frame.add("guidedTour", (frame) => {
    showToggle();
    tour.stepGuidedTour(frame.now);
  });
  // Training and VR each end a tour the moment they begin (the frame step would catch it too).
  core.modes.onChange((state, changed) => {
    if (changed.includes("trainingActive")) showToggle();
    if (state.guided === "off") return;
    if (changed.includes("trainingActive") && state.trainingActive) tour.stopGuidedTour();
    else if (changed.includes("vrActive") && state.vrActive !== tour.current().startedInVr) tour.stopGuidedTour();
  });

  if (tour.stops.length === 0) return;
  render();

  toggle?.addEventListener("click", () => {
    if (tour.state() === "off") tour.startGuidedTour(0);
    else tour.stopGuidedTour();
  });
  main?.addEventListener("click", () => {
    if (tour.state() === "paused") tour.resumeGuidedTour();
    else tour.pauseGuidedTour();
  });
  byId(ID.guidedTourPrev)?.addEventListener("click", () => tour.skip(-1));
  byId(ID.guidedTourNext)?.addEventListener("click", () => tour.skip(1));
  byId(ID.guidedTourClose)?.addEventListener("click", () => tour.stopGuidedTour());

  // Visitor input pauses a tour on a flat screen, except on the tour's own controls.
  const ownControl = (target: EventTarget | null) =>
    target instanceof Node && ((bar?.contains(target) ?? false) || (toggle?.contains(target) ?? false));
  const pauseOnInput = (event: Event) => {
    if (tour.state() !== "playing" || tour.current().startedInVr || core.modes.get().vrActive) return;
    if (ownControl(event.target)) return;
    tour.pauseGuidedTour();
  };
  window.addEventListener("pointerdown", pauseOnInput, true);
  window.addEventListener("keydown", pauseOnInput, true);
  core.elements.stage.addEventListener("wheel", pauseOnInput, { capture: true, passive: true });
}
