// The hotspot unit: the open scene's hotspots as buttons over the view and meshes in the scene, what
// choosing one does, the scene preview and the scene's own sounds.
import type { Hotspot } from "../../model";
import type { PlayerCore } from "../core";
import { PAGE_IDS } from "../page/elementIds";
import type { HotspotHost } from "./host";
import { createHotspots } from "./unit";
import "./services";

export { safeLinkUrl } from "./links";
export { iconSvg } from "./icons";
export {
  defaultColor, hotspotTypeLabel, hotspotIconName, hasHotspotCallout, hasHotspotPolygon, landmarkHasContent,
  isMediaHotspot, mediaAssetForHotspot, opensLinkDirectly,
} from "./kinds";
export { placeAtRoomDepth, depthScaleOf, floorPointFor } from "./geometry";

const nothing = (): void => undefined;
const no = (): boolean => false;

/** Members this unit calls on units that land later: no-ops until those units provide them. */
function provideMissingPeers(core: PlayerCore): void {
  const { panel, vr } = core.services;
  core.provide("panel", { showPanel: panel.showPanel ?? nothing, isPanelShowing: panel.isPanelShowing ?? no });
  core.provide("vr", { openWorldPanel: vr.openWorldPanel ?? nothing, closeWorldPanel: vr.closeWorldPanel ?? nothing });
}

function hostFromCore(core: PlayerCore): HotspotHost {
  const el = core.elements;
  const services = core.services;
  return {
    project: core.project,
    reducedMotion: core.reducedMotion,
    iconBodies: core.inline.iconSvgBodies ?? {},
    view: core.view,
    THREE: () => core.viewer()?.THREE ?? null,
    tourScene: () => core.viewer()?.tourScene ?? null,
    camera: () => core.viewer()?.camera ?? null,
    maxTextureSize: () => core.viewer()?.maxTextureSize() ?? 4096,
    overlay: el.overlay,
    stage: el.stage,
    root: document.getElementById(PAGE_IDS.tour) ?? document.body,
    now: () => performance.now(),
    isVrActive: core.isVrActive,
    isWelcomeOpen: () => core.modes.get().welcomeOpen,
    updateCamera: () => core.view.update(),
    pauseAutoRotate: core.pauseAutoRotate,
    sceneById: core.sceneById,
    assetById: core.assetById,
    sourceForAsset: core.sourceForAsset,
    sceneThumbnail: core.getSceneThumbnailSource,
    openScene: core.openScene,
    runZoomTransition: core.runZoomTransition,
    runFadeTransition: core.runFadeTransition,
    transitionSpeed: core.transitionSpeed,
    openWindow: (address) => {
      window.open(address, "_blank", "noopener");
    },
    // Read through the groups at call time, so a unit that provides later is seen.
    services: {
      showPanel: (hotspot) => services.panel.showPanel?.(hotspot),
      isPanelShowing: (id) => services.panel.isPanelShowing?.(id) === true,
      openWorldPanel: (hotspot) => services.vr.openWorldPanel?.(hotspot),
      closeWorldPanel: () => services.vr.closeWorldPanel?.(),
      quizTakesChoice: (hotspot) => services.training.quizTakesChoice(hotspot) === true,
    },
  };
}

/** Focus moved to a hotspot outside the view must not scroll the page's layers; the view turns instead. */
function keepUnscrolled(element: HTMLElement | null): void {
  element?.addEventListener("scroll", () => {
    if (element.scrollTop !== 0) element.scrollTop = 0;
    if (element.scrollLeft !== 0) element.scrollLeft = 0;
  });
}

export function install(core: PlayerCore): void {
  provideMissingPeers(core);
  const unit = createHotspots(hostFromCore(core));
  keepUnscrolled(core.elements.overlay);
  keepUnscrolled(document.getElementById(PAGE_IDS.tour));
  window.addEventListener("keydown", unit.onKeyDown, true);

  // The meshes come and go with the scene: the view is drawn again with or without them.
  core.events.on("contentCleared", () => {
    unit.clearHotspots();
    core.requestRender();
  });
  core.events.on("panoramaShown", ({ scene }) => {
    unit.buildHotspots(scene);
    unit.startSceneAudio(scene);
    core.requestRender();
  });
  core.frame.add("floorArrows", (frame) => unit.updateFloorArrows(frame.now));
  // Only in VR, where every frame is drawn anyway.
  core.frame.add("hotspotMotion", (frame) => unit.updateVrHotspotMotion(frame.now));
  core.frame.add("sceneSounds", () => unit.updateSceneAudio());
  core.frame.add("highlightGlow", (frame) => unit.updateHotspotPolygons(frame.now));
  core.frame.add("layout", () => unit.layoutHotspots());

  core.provide("hotspots", {
    trackHighlightUnderPointer: unit.trackHighlightUnderPointer,
    activateUnderPointer: unit.activateUnderPointer,
    activateHotspot: unit.activateHotspot,
    showScenePreview: unit.showScenePreview,
    hideHotspotPreview: unit.hideHotspotPreview,
    hotspotObjects: () => unit.inspect().objects,
    pauseSceneSoundOf: unit.pauseSceneSoundOf,
  });
}
