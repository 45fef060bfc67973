// The VR world panel and the VR site map: an information point's card with its model, pictures or
// document floating in front of the visitor, and the scene picker the dock's map tile opens. Both join
// the VR unit's select path as ray target providers and are drawn with its canvas toolkit.
import type * as ThreeModule from "three";
import type { Hotspot, Scene } from "../../model";
import type { PlayerCore } from "../core";
import { PAGE_IDS } from "../page/elementIds";
import { loadModelScene, pdfSourceFor } from "../panels/mediaSource";
import { renderPdfPageToCanvas } from "../panels/pdf";
import { clickInEye } from "../vr/stereo";
import { headPose, type HeadPose, loadCanvasImage } from "../vr/toolkit";
import { vrPanelContent } from "./content";
import { buildVrMapTexture, createVrMap, type VrMap, vrMapPages } from "./map";
import { createVrWorldPanel, type VrPanelLoaders, type VrPdfDocument, type VrWorldPanel } from "./panel";

export { vrPanelContent, VR_PANEL, fitIntoBox, vrFrameLayout, stepGalleryIndex, stepDocumentPage, loadingText } from "./content";
export { createVrWorldPanel, type VrPanelLoaders } from "./panel";
export { createVrMap, vrMapPages, buildVrMapTexture, VR_MAP_PX_PER_METER } from "./map";

declare module "../core/services" {
  interface VrServices {
    openWorldPanel?(hotspot: Hotspot): void;
    closeWorldPanel?(): void;
    showVrWorldPanel?(hotspot: Hotspot): Promise<void>;
    hideVrWorldPanel?(): void;
    /** Runs a control of the panel by its region name; true when it was one. */
    performVrPanelAction?(name: string): boolean;
    resolveVrPanelHit?(hit: ThreeModule.Intersection): string | null;
    zoomVrModelBy?(step: number): void;
    showVrMap?(): Promise<void>;
    hideVrMap?(): void;
    performVrMapAction?(name: string): boolean;
    resolveVrMapHit?(hit: ThreeModule.Intersection): string | null;
  }
}

const DEFAULT_ACCENT = "#f59e0b";

type PdfProxy = Parameters<typeof renderPdfPageToCanvas>[0];

/** An open pdf.js document; closing it ends its loading task, which frees the document and its worker side. */
interface OpenPdf extends VrPdfDocument {
  proxy: PdfProxy;
}

/**
 * A picture for a VR canvas. A page opened from disk may draw the picture beside it but not upload the
 * canvas then, so the picture comes from the bytes of its script there.
 */
async function loadVrPicture(core: PlayerCore, address: string): Promise<HTMLImageElement | null> {
  const bytes = await core.readDiskMedia(address).catch(() => null);
  if (!bytes) return loadCanvasImage(address);
  const own = URL.createObjectURL(new Blob([bytes]));
  try {
    return await loadCanvasImage(own);
  } finally {
    // A loaded picture stays drawable without its address.
    URL.revokeObjectURL(own);
  }
}

function pageLoaders(core: PlayerCore): VrPanelLoaders {
  return {
    model: async (address, progress) => {
      const { GLTFLoader } = await core.getModelRuntime();
      return loadModelScene(GLTFLoader, address, core.readDiskMedia, progress);
    },
    image: (address) => loadVrPicture(core, address),
    openDocument: async (address) => {
      const pdfjs = await core.services.panel.getPdfjs?.();
      const source = await pdfSourceFor(address, core.readDiskMedia);
      if (!pdfjs || !source) return null;
      const task = pdfjs.getDocument(source);
      try {
        const proxy = await task.promise;
        const opened: OpenPdf = { proxy, numPages: proxy.numPages, destroy: () => task.destroy() };
        return opened;
      } catch {
        void task.destroy().catch(() => undefined);
        return null;
      }
    },
    renderPage: (document, pageNumber, width) => renderPdfPageToCanvas((document as OpenPdf).proxy, pageNumber, width),
  };
}

/** The panorama spheres of the tour scene (hidden in full screen, so only the content shows). */
function panoramaSpheres(scene: ThreeModule.Scene): ThreeModule.Object3D[] {
  return scene.children.filter((child) => {
    const mesh = child as ThreeModule.Mesh;
    return mesh.isMesh === true && mesh.geometry?.type === "SphereGeometry" && (mesh.material as ThreeModule.Material)?.type === "ShaderMaterial";
  });
}

export function install(core: PlayerCore): void {
  const tour = document.getElementById(PAGE_IDS.tour);
  const stage = core.elements.stage;
  const hiddenSpheres: ThreeModule.Object3D[] = [];
  let panel: VrWorldPanel | null = null;
  let map: VrMap | null = null;
  const head = {} as HeadPose;

  function tourAccent(): string {
    const value = getComputedStyle(document.documentElement).getPropertyValue("--tour-accent").trim();
    return value || DEFAULT_ACCENT;
  }

  function setFullscreenLook(on: boolean): void {
    tour?.classList.toggle("vr-panel-fullscreen", on);
    const scene = core.viewer()?.tourScene;
    if (on && scene) {
      for (const sphere of panoramaSpheres(scene)) {
        if (!sphere.visible) continue;
        sphere.visible = false;
        hiddenSpheres.push(sphere);
      }
    } else if (!on) {
      for (const sphere of hiddenSpheres.splice(0)) sphere.visible = true;
    }
    core.requestRender();
  }

  function eyePoint(x: number, y: number): { x: number; y: number } {
    return clickInEye(x, y, stage.getBoundingClientRect());
  }

  function setUp(): void {
    const viewer = core.viewer();
    if (!viewer || panel) return;
    const THREE = viewer.THREE;
    panel = createVrWorldPanel({
      THREE,
      tourScene: () => core.viewer()?.tourScene ?? null,
      camera: () => core.viewer()?.camera ?? null,
      isStereo: () => core.services.vr.isDesktopStereo(),
      content: (hotspot) => vrPanelContent(hotspot, core.assetById, core.sourceForAsset),
      loaders: pageLoaders(core),
      tourAccent,
      setFullscreenLook,
      tooltip: () => document.getElementById(PAGE_IDS.vrModelPartTooltip),
      stageRect: () => stage.getBoundingClientRect(),
      clickInEye: eyePoint,
      requestRender: () => core.requestRender(),
      now: () => performance.now(),
    });
    const accent = /^#[0-9a-f]{6}$/i.test(core.project.theme?.accentColor ?? "") ? (core.project.theme!.accentColor as string) : DEFAULT_ACCENT;
    const scenes = (): Scene[] => (Array.isArray(core.project.scenes) ? core.project.scenes : []);
    map = createVrMap({
      THREE,
      tourScene: () => core.viewer()?.tourScene ?? null,
      camera: () => core.viewer()?.camera ?? null,
      isStereo: () => core.services.vr.isDesktopStereo(),
      pages: () =>
        vrMapPages({
          scenes: scenes(),
          areas: core.getProjectAreas(),
          areaOf: (scene) => core.getSceneAreaId(scene),
          floorplans: core.project.floorplans,
          imageOf: (assetId) => core.sourceForAsset(core.assetById(assetId)),
        }),
      draw: (pages, pageIndex) =>
        buildVrMapTexture({
          map: pages, pageIndex, currentSceneId: core.activeScene()?.id, accent, sceneCount: scenes().length,
          thumbnailOf: (scene) => core.getSceneThumbnailSource(scene), sceneById: (id) => core.sceneById(id), loadImage: (address: string) => loadVrPicture(core, address),
        }),
      currentSceneId: () => core.activeScene()?.id,
      accent: () => accent,
      headYaw: () => {
        const camera = core.viewer()?.camera;
        return camera ? headPose(THREE, camera, head).yaw : 0;
      },
      openScene: (id) => {
        core.openScene(id).catch(() => undefined);
      },
      requestRender: () => core.requestRender(),
    });
    core.services.vr.addRayTargets?.(panel.provider);
    core.services.vr.addRayTargets?.(map.provider);
  }

  core.events.on("viewerReady", setUp);
  core.events.on("sceneLeaving", () => {
    panel?.hideVrWorldPanel();
    map?.hideVrMap();
  });
  core.events.on("vrLeft", () => {
    panel?.hideVrWorldPanel();
    map?.hideVrMap();
  });
  core.frame.add("vrPieces", ({ now }) => {
    const panelChanged = panel?.updateVrWorldPanel(now) ?? false;
    const mapChanged = map?.updateVrMapHover() ?? false;
    return panelChanged || mapChanged;
  });
  stage.addEventListener("pointermove", (event) => {
    if (core.services.vr.isDesktopStereo() && panel?.isOpen()) panel.handleStereoPointerMove(event);
  });
  window.addEventListener("pointerup", () => panel?.handleStereoPointerUp());
  stage.addEventListener("pointerleave", () => {
    const tip = document.getElementById(PAGE_IDS.vrModelPartTooltip);
    if (tip) tip.hidden = true;
  });

  const showPanel = (hotspot: Hotspot): Promise<void> => {
    map?.hideVrMap();
    return panel ? panel.showVrWorldPanel(hotspot) : Promise.resolve();
  };
  const hidePanel = (): void => panel?.hideVrWorldPanel();
  const showMap = (): Promise<void> => {
    panel?.hideVrWorldPanel();
    return map ? map.showVrMap() : Promise.resolve();
  };
  const hideMap = (): void => map?.hideVrMap();

  core.provide("vr", {
    openWorldPanel: (hotspot) => {
      void showPanel(hotspot);
    },
    closeWorldPanel: hidePanel,
    isWorldPanelOpen: () => panel?.isOpen() === true,
    showVrWorldPanel: showPanel,
    hideVrWorldPanel: hidePanel,
    performVrPanelAction: (name) => panel?.performVrPanelAction(name) === true,
    resolveVrPanelHit: (hit) => panel?.resolveVrPanelHit(hit) ?? null,
    zoomVrModelBy: (step) => panel?.zoomVrModelBy(step),
    handleStereoWheel: (event) => panel?.handleStereoWheel(event) === true,
    handleStereoPointerDown: (event) => panel?.handleStereoPointerDown(event),
    showVrMap: showMap,
    hideVrMap: hideMap,
    performVrMapAction: (name) => map?.performVrMapAction(name) === true,
    resolveVrMapHit: (hit) => map?.resolveVrMapHit(hit) ?? null,
    openSiteMap: () => {
      void showMap();
    },
    closeSiteMap: hideMap,
    isSiteMapOpen: () => map?.isOpen() === true,
  });

  // For a multi-viewer sync plug-in: the shown model's turn, zoom, exploded view and full screen.
  (window as unknown as { __vrSyncVrPanelHooks?: unknown }).__vrSyncVrPanelHooks = {
    getState: () => panel?.syncHooks.getState(),
    setRotation: (x: unknown, y: unknown) => panel?.syncHooks.setRotation(x, y),
    setZoom: (value: unknown) => panel?.syncHooks.setZoom(value),
    setExploded: (on: unknown) => panel?.syncHooks.setExploded(on),
    setFullscreen: (on: unknown) => panel?.syncHooks.setFullscreen(on),
  };
}
