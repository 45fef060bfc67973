// The hotspot unit: fills the core's hotspot seam with the hotspots of the open scene.
import type { TourCore } from "../core/runtime";
import { registerSeam, seams } from "../core/seams";
import { hexColourOr, fontStackFor } from "./values";
import { NO_PEER_SERVICES, type HotspotHost } from "./host";
import { createHotspots, type HotspotsUnit } from "./unit";

export { safeLinkUrl } from "./links";
export { iconSvg } from "./icons";
export {
  defaultColor, hotspotTypeLabel, hotspotIconName, hasHotspotCallout, hasHotspotPolygon, landmarkHasContent,
  isMediaHotspot, mediaAssetForHotspot, opensLinkDirectly,
} from "./kinds";
export { placeAtRoomDepth, depthScaleOf, floorPointFor } from "./geometry";

function hostFromCore(core: TourCore): HotspotHost {
  const el = core.elements;
  return {
    project: core.project,
    reducedMotion: core.reducedMotion,
    iconBodies: core.inputs.iconSvgBodies ?? {},
    view: core.view,
    THREE: () => core.viewer()?.THREE ?? null,
    tourScene: () => core.viewer()?.tourScene ?? null,
    camera: () => core.viewer()?.camera ?? null,
    maxTextureSize: () => core.viewer()?.maxTextureSize() ?? 4096,
    overlay: el.overlay,
    stage: el.stage,
    root: document.getElementById("tour") ?? document.body,
    now: () => performance.now(),
    isVrActive: core.isVrActive,
    isWelcomeOpen: () => seams.welcome.isOpen(),
    updateCamera: core.updateCamera,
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
    services: NO_PEER_SERVICES,
  };
}

/** The page's accent and font come from the document, checked: a colour or a known font stack only. */
function applyTourLook(core: TourCore): void {
  const root = document.documentElement.style;
  root.setProperty("--tour-accent", hexColourOr(core.project.theme?.accentColor, "#f59e0b"));
  root.setProperty("--tour-font", fontStackFor(core.project.viewer?.fontStyle));
}

/** Focus moved to a hotspot outside the view must not scroll the page's layers; the view turns instead. */
function keepLayersUnscrolled(elements: HTMLElement[]): void {
  for (const element of elements) {
    element.addEventListener("scroll", () => {
      if (element.scrollTop !== 0) element.scrollTop = 0;
      if (element.scrollLeft !== 0) element.scrollLeft = 0;
    });
  }
}

export function install(core: TourCore): HotspotsUnit {
  const unit = createHotspots(hostFromCore(core));
  applyTourLook(core);
  keepLayersUnscrolled([core.elements.overlay, document.getElementById("tour")].filter((e): e is HTMLElement => e !== null));
  window.addEventListener("keydown", unit.onKeyDown, true);
  registerSeam("hotspots", {
    clearHotspots: unit.clearHotspots,
    buildHotspots: unit.buildHotspots,
    startSceneSounds: unit.startSceneAudio,
    stepFloorArrows: unit.updateFloorArrows,
    stepVrHotspotMotion: unit.updateVrHotspotMotion,
    stepSceneSounds: unit.updateSceneAudio,
    stepHighlightGlow: unit.updateHotspotPolygons,
    layoutHotspots: unit.layoutHotspots,
    trackHighlightUnderPointer: unit.trackHighlightUnderPointer,
    activateUnderPointer: unit.activateUnderPointer,
  });
  return unit;
}
