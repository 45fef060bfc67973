// The VR unit: entering and leaving VR, the frame steps of the VR interface, pointing and choosing.
import type * as ThreeModule from "three";
import { X } from "lucide";
import type { Hotspot, Scene } from "../../model";
import type { PlayerCore } from "../core";
import { iconBody, strokeSvg } from "../core/iconMarkup";
import { PAGE_IDS } from "../page/elementIds";
import { depthScaleOf, hotspotTypeLabel } from "../hotspots";
import type { HotspotObject } from "../hotspots/meshes";
import { type DockAction, dockPlacement, dockTiles, DOCK_CHOOSABLE_ABOVE, forgetDock } from "./dockLayout";
import { createComfortFade } from "./fade";
import type { AssistantState } from "./icons";
import {
  type AssistantToggle, buildAssistantToggle, buildDock, buildGuidePointer, buildHoverSprites, buildTitleCard,
  controllerVisual, type ControllerVisual, type Dock, ensureGuideCard, fadeInHoverSprites, fadeSphere, type GuidePieces,
  type GuideStopView, hideDock, hideHoverSprites, type HoverSprites, placeGuide, removeGuideCard, removeMesh,
  showControllerHit, showNameLabel, showScenePreview, stepTitleCard, type TitleCard, updateAssistantToggle, updateDock,
} from "./pieces";
import { createVrModes, type VrModes, type XrSessionLike, type XrSystemLike } from "./session";
import { clickInEye, drawDesktopStereo } from "./stereo";
import { createHoverHold, notePointed, VR_POINTED_SCALE, vrHoverHeld } from "./timing";
import {
  aimAlongMinusZ, aimThroughView, firstShownHit, type HeadPose, headPose, shownTargets, type VrPointer, type VrRayTargetProvider,
} from "./toolkit";
import "./services";

type Three = typeof ThreeModule;
type Object3D = ThreeModule.Object3D;

const FADE_ACCENT = "#f59e0b";
const EXIT_ICON = strokeSvg(iconBody(X));

/** The assistant plug-in's face on `window` (only what the toggle uses). */
interface AssistantPlugin {
  isActive?: boolean;
  state?: string;
  start?(): unknown;
  stop?(): unknown;
}

export interface VrStop {
  caption: string;
  yaw: number;
  pitch: number;
  sceneName?: string;
  stopNumber?: number;
  stopCount?: number;
  progress?: number;
}

interface Controller {
  index: number;
  object: Object3D;
  visual: ControllerVisual;
  /** Reused for every frame's pointing (no allocation per frame). */
  pointer: VrPointer | null;
  /** The input source's target-ray mode at its last event ("tracked-pointer", "transient-pointer", "gaze"). */
  mode: string;
}

export interface VrUnitOptions {
  xr?: () => XrSystemLike | null | undefined;
  now?: () => number;
}

export function createVrUnit(core: PlayerCore, options: VrUnitOptions = {}) {
  const now = options.now ?? (() => performance.now());
  const services = core.services;
  const tour = document.getElementById(PAGE_IDS.tour);
  const enterButton = document.getElementById(PAGE_IDS.enterVr) as HTMLButtonElement | null;
  const enterIcon = enterButton?.innerHTML ?? "";
  const reticles = document.getElementById(PAGE_IDS.desktopVrReticles);
  const accent = /^#[0-9a-f]{6}$/i.test(core.project.theme?.accentColor ?? "") ? (core.project.theme!.accentColor as string) : FADE_ACCENT;
  const placement = dockPlacement((core.project as { vrHud?: { side?: unknown; height?: unknown } }).vrHud);

  let THREE: Three | null = null;
  let raycaster: ThreeModule.Raycaster | null = null;
  const hits: ThreeModule.Intersection[] = [];
  const selectables: Object3D[] = [];
  const hud: Object3D[] = [];
  const providers: VrRayTargetProvider[] = [];
  const controllers: Controller[] = [];
  const head = {} as HeadPose;
  let scratch: ThreeModule.Vector3 | null = null;
  let box: ThreeModule.Box3 | null = null;

  let dock: Dock | null = null;
  let assistant: AssistantToggle | null = null;
  let sphere: ReturnType<typeof fadeSphere> | null = null;
  let title: TitleCard | null = null;
  let sprites: HoverSprites | null = null;
  let guide: GuidePieces | null = null;
  let guideStop: GuideStopView | null = null;
  const hover = createHoverHold<Object3D>();

  /** The object pointed at this frame (a controller's target in a headset, the gaze target in stereo). */
  let targeted: Object3D | null = null;
  let gazeTarget: Object3D | null = null;
  let uiActive = false;
  let uiStereo = false;

  const fade = createComfortFade({
    setTimeout: (callback, ms) => window.setTimeout(callback, ms),
    clearTimeout: (handle) => window.clearTimeout(handle as number),
  });

  const modes: VrModes = createVrModes({
    xr: options.xr ?? (() => (navigator as Navigator & { xr?: XrSystemLike }).xr),
    ready: () => core.viewer() !== null,
    setSession: (session) => core.viewer()!.renderer.xr.setSession(session as unknown as XRSession),
    overlayRoot: () => document.getElementById(PAGE_IDS.xrOverlay),
    requestFullscreen: () => {
      const target = tour ?? document.documentElement;
      return typeof target.requestFullscreen === "function" ? target.requestFullscreen() : undefined;
    },
    exitFullscreen: () => (typeof document.exitFullscreen === "function" ? document.exitFullscreen() : undefined),
    isFullscreen: () => Boolean(document.fullscreenElement),
    beforeEnter: () => {
      services.panel.closeMessagePanel();
      services.training.suspendTrainingUiForVr();
    },
    entered: (stereo) => {
      if (stereo && reticles) reticles.hidden = false;
      applyVrUi();
    },
    left: () => leaveVrUi(),
  });

  // ---- the interface going on and off -------------------------------------------------------------

  /** `#tour`'s class, the VR button and the modes follow whether VR is active (every frame, and at once). */
  function applyVrUi(): void {
    const active = core.isVrActive();
    const stereo = modes.isStereo();
    if (active === uiActive && stereo === uiStereo) return;
    const was = uiActive;
    const wasStereo = uiStereo;
    uiActive = active;
    uiStereo = stereo;
    tour?.classList.toggle("vr-active", active);
    if (enterButton) {
      const label = active ? "Exit VR" : "Enter VR";
      enterButton.innerHTML = active ? EXIT_ICON : enterIcon;
      enterButton.title = label;
      enterButton.setAttribute("aria-label", label);
    }
    core.modes.set({ vrActive: active, vrStereo: stereo });
    if (active && !was) core.events.emit("vrEntered", { stereo });
    else if (!active && was) core.events.emit("vrLeft", { stereo: wasStereo });
    core.requestRender();
  }

  function leaveVrUi(): void {
    core.elements.stage.style.cursor = "";
    if (reticles) {
      reticles.hidden = true;
      for (const reticle of Array.from(reticles.querySelectorAll(".stereo-reticle"))) reticle.classList.remove("targeted");
    }
    gazeTarget = null;
    targeted = null;
    services.vr.closeWorldPanel?.();
    services.vr.closeSiteMap?.();
    hideDock(dock, true);
    if (assistant) assistant.group.visible = false;
    removeTitle();
    removeGuideCard(guide);
    hover.release();
    hideHoverSprites(sprites);
    for (const controller of controllers) showControllerHit(controller.visual, null);
    resetPointedScales();
    services.training.resumeTrainingUiAfterVr();
    applyVrUi();
    // The camera's aspect was the eye's in stereo; the next resize and view update give it back.
    core.resizeRenderer();
    core.view.update();
  }

  // ---- what can be pointed at ---------------------------------------------------------------------

  function hotspotObjects(): readonly HotspotObject[] {
    return services.hotspots.hotspotObjects?.() ?? [];
  }

  function isChoosableObject(object: HotspotObject): boolean {
    return object.kind !== "wallText" && object.showIn !== "browser";
  }

  /**
   * Every hotspot mesh that is not wall text nor shown in the browser only, the dock's tiles while the
   * dock is shown, and the assistant toggle while shown; hidden meshes left out (the ray caster would
   * not). A faded-out dock still counts: pointing at it reveals it.
   */
  function selectableHotspotObjects(): Object3D[] {
    hud.length = 0;
    for (const object of hotspotObjects()) if (isChoosableObject(object)) hud.push(object.mesh);
    if (dock?.ready && dock.group.visible) for (const tile of dock.tiles) hud.push(tile.mesh);
    if (assistant?.group.visible) hud.push(assistant.mesh);
    return shownTargets(hud, selectables);
  }

  function hudObjects(): Object3D[] {
    const list: Object3D[] = [];
    if (dock?.ready && dock.group.visible) for (const tile of dock.tiles) list.push(tile.mesh);
    if (assistant?.group.visible) list.push(assistant.mesh);
    return shownTargets(list);
  }

  function isPanelOrMapOpen(): boolean {
    if (services.vr.isWorldPanelOpen() || services.vr.isSiteMapOpen?.() === true) return true;
    for (const provider of providers) if (provider.isOpen()) return true;
    return false;
  }

  function resetPointedScales(): void {
    for (const object of hotspotObjects()) object.mesh.userData.pointedScale = 1;
    if (dock) for (const tile of dock.tiles) tile.mesh.scale.setScalar(1);
    assistant?.mesh.scale.setScalar(1);
  }

  /** Each selectable object's pointed-at scale: 1.15 while held as pointed at, else 1. */
  function applyPointedScales(at: number): void {
    if (targeted) notePointed(targeted, at);
    for (const object of hotspotObjects()) {
      object.mesh.userData.pointedScale = isChoosableObject(object) && vrHoverHeld(object.mesh, at) ? VR_POINTED_SCALE : 1;
    }
    if (dock) for (const tile of dock.tiles) tile.mesh.scale.setScalar(vrHoverHeld(tile.mesh, at) ? VR_POINTED_SCALE : 1);
    // The toggle grows like the rest; it reveals the dock (see the VR pieces step) but lights no tile.
    if (assistant) assistant.mesh.scale.setScalar(vrHoverHeld(assistant.mesh, at) ? VR_POINTED_SCALE : 1);
  }

  // ---- choosing -----------------------------------------------------------------------------------

  function performDockAction(action: DockAction): void {
    if (action === "tour") {
      if (core.modes.get().guided === "off") services.guided.startGuidedTour();
      else services.guided.stopGuidedTour();
    } else if (action === "map") {
      services.vr.closeWorldPanel?.();
      services.vr.openSiteMap?.();
    } else if (action === "restart") {
      services.vr.closeWorldPanel?.();
      services.vr.closeSiteMap?.();
      const start = core.sceneById(core.project.settings?.startSceneId);
      const scene = start ?? core.activeScene() ?? core.project.scenes?.[0];
      if (scene) core.openScene(scene.id).catch(() => undefined);
    } else if (action === "exit") {
      void modes.toggle();
    }
  }

  function assistantPlugin(): AssistantPlugin | null {
    const bot = (window as unknown as { AiBot?: AssistantPlugin }).AiBot;
    return bot && typeof bot === "object" ? bot : null;
  }

  function assistantState(bot: AssistantPlugin): AssistantState {
    if (bot.state === "error") return "error";
    return bot.isActive ? "active" : "idle";
  }

  /** Shared by the controller's trigger, a pinch and the desktop stereo click. */
  function choose(object: Object3D | null): void {
    if (!object) {
      services.vr.closeWorldPanel?.();
      return;
    }
    const action = object.userData.dockAction as DockAction | undefined;
    if (action) {
      if (dock && dock.motion.opacity > DOCK_CHOOSABLE_ABOVE) performDockAction(action);
      return;
    }
    if (object.userData.assistantToggle) {
      const bot = assistantPlugin();
      if (!bot || !dock || dock.motion.opacity <= DOCK_CHOOSABLE_ABOVE) return;
      if (bot.isActive) bot.stop?.();
      else bot.start?.();
      return;
    }
    const hotspot = object.userData.hotspot as Hotspot | undefined;
    if (hotspot) services.hotspots.activateHotspot?.(hotspot);
  }

  /**
   * The pieces with their own targets (the world panel, the site map) come first: a hit on one of their
   * meshes is theirs and ends the select there, even where it lands on no control; then each may take a
   * select that missed it (the map closes, a full-screen panel ignores it).
   */
  function selectThroughProviders(pointer: VrPointer): boolean {
    if (!raycaster) return false;
    for (const provider of providers) {
      if (!provider.isOpen()) continue;
      const hit = firstShownHit(raycaster, provider.targets(), true, hits);
      if (hit) {
        provider.select(hit, pointer);
        return true;
      }
    }
    for (const provider of providers) if (provider.isOpen() && provider.selectMissed?.(pointer) === true) return true;
    return false;
  }

  function onControllerSelect(controller: Controller, mode: string): void {
    if (!THREE || !raycaster) return;
    core.modes.noteInput();
    controller.mode = mode;
    aimAlongMinusZ(THREE, raycaster, controller.object);
    if (selectThroughProviders(pointerOf(controller, raycaster))) return;
    const hit = firstShownHit(raycaster, selectableHotspotObjects(), false, hits);
    choose(hit?.object ?? null);
  }

  function pointerOf(controller: Controller, ray: ThreeModule.Raycaster): VrPointer {
    const pointer = (controller.pointer ??= { kind: "controller", index: controller.index, source: controller.object, raycaster: ray });
    pointer.kind = controller.mode === "tracked-pointer" ? "controller" : "transient";
    pointer.raycaster = ray;
    return pointer;
  }

  function onControllerSelectEnd(controller: Controller): void {
    if (!raycaster) return;
    const pointer = pointerOf(controller, raycaster);
    for (const provider of providers) provider.selectEnd?.(pointer);
  }

  /** A click on the stage in desktop stereo. */
  function handleStereoClick(event: MouseEvent): void {
    const viewer = core.viewer();
    if (!viewer || !raycaster || !modes.isStereo()) return;
    core.modes.noteInput();
    const point = clickInEye(event.clientX, event.clientY, core.elements.stage.getBoundingClientRect());
    // The interface that moves with the head, which the fixed reticle could never reach, first.
    aimThroughView(raycaster, viewer.camera, point.x, point.y);
    const pointer: VrPointer = { kind: "click", index: -1, source: null, raycaster };
    for (const provider of providers) {
      if (!provider.isOpen()) continue;
      const hit = firstShownHit(raycaster, provider.targets(), true, hits);
      if (hit) {
        provider.select(hit, pointer);
        return;
      }
    }
    const onHud = firstShownHit(raycaster, hudObjects(), false, hits);
    if (onHud) {
      choose(onHud.object);
      return;
    }
    for (const provider of providers) if (provider.isOpen() && provider.selectMissed?.(pointer) === true) return;
    // The gaze target of this very moment, not of the last frame.
    updateGaze(now());
    choose(gazeTarget);
  }

  // ---- per frame ----------------------------------------------------------------------------------

  function updateControllers(at: number): void {
    const viewer = core.viewer();
    if (!THREE || !viewer || !raycaster) return;
    raycaster.camera = viewer.camera;
    const targets = selectableHotspotObjects();
    targeted = null;
    for (const controller of controllers) {
      const pointer = pointerOf(controller, raycaster);
      if (!controller.object.visible) {
        for (const provider of providers) provider.pointed?.(null, pointer);
        continue;
      }
      aimAlongMinusZ(THREE, raycaster, controller.object);
      let nearest = firstShownHit(raycaster, targets, false, hits);
      let nearestIsSelectable = nearest !== null;
      for (const provider of providers) {
        const own = provider.isOpen() ? firstShownHit(raycaster, provider.targets(), true, hits) : null;
        provider.pointed?.(own, pointer);
        if (own && (!nearest || own.distance < nearest.distance)) {
          nearest = own;
          nearestIsSelectable = false;
        }
      }
      showControllerHit(controller.visual, nearest ? nearest.distance : null);
      // When both controllers hit, the later one wins.
      if (nearest && nearestIsSelectable) targeted = nearest.object;
    }
    applyPointedScales(at);
    followHover(targeted, at);
  }

  /** The gaze target: a ray from the centre of the view into the selectable objects. */
  function updateGaze(at: number): void {
    const viewer = core.viewer();
    if (!viewer || !raycaster) return;
    raycaster.camera = viewer.camera;
    aimThroughView(raycaster, viewer.camera, 0, 0);
    const hit = firstShownHit(raycaster, selectableHotspotObjects(), false, hits);
    const next = hit?.object ?? null;
    if (next !== gazeTarget && reticles) {
      for (const reticle of Array.from(reticles.querySelectorAll(".stereo-reticle"))) reticle.classList.toggle("targeted", next !== null);
    }
    gazeTarget = next;
    targeted = next;
    applyPointedScales(at);
    followHover(next, at);
  }

  function hotspotOf(object: Object3D | null): Hotspot | null {
    const hotspot = object?.userData.hotspot as Hotspot | undefined;
    return hotspot ?? null;
  }

  /** The hover label or scene preview follows the pointed hotspot (held 300 ms after it leaves). */
  function followHover(target: Object3D | null, at: number): void {
    if (!THREE || !sprites || !scratch || !box) return;
    if (isPanelOrMapOpen()) {
      hover.release();
      hideHoverSprites(sprites);
      return;
    }
    const pointedHotspot = hotspotOf(target) ? target : null;
    const shown = hover.update(pointedHotspot, at);
    const hotspot = hotspotOf(shown);
    let entry: HotspotObject | undefined;
    if (shown) for (const object of hotspotObjects()) if (object.mesh === shown) entry = object;
    if (!shown || !hotspot || !entry || entry.kind === "landmark") {
      hideHoverSprites(sprites);
      return;
    }
    updateVrHotspotHover(hotspot, shown);
  }

  function updateVrHotspotHover(hotspot: Hotspot, mesh: Object3D): void {
    if (!THREE || !sprites || !scratch || !box) return;
    const depth = depthScaleOf(mesh);
    mesh.updateMatrixWorld(true);
    mesh.getWorldPosition(scratch);
    box.setFromObject(mesh);
    scratch.y = (box.isEmpty() ? scratch.y : box.max.y) + 0.08 * depth;
    const target = hotspot.type === "navigation" ? core.sceneById(hotspot.targetSceneId) : undefined;
    const previews = core.project.viewer?.hotspotPreview !== false && hotspot.previewOnHover !== false;
    if (target && previews) {
      sprites.label.visible = false;
      showScenePreview(THREE, sprites, target.id, typeof target.name === "string" && target.name ? target.name : "Scene", core.getSceneThumbnailSource(target), scratch, depth);
      return;
    }
    sprites.preview.visible = false;
    const text = (typeof hotspot.label === "string" ? hotspot.label.trim() : "") || hotspotTypeLabel(hotspot.type);
    scratch.y += 0.12 * depth;
    showNameLabel(THREE, sprites, text, scratch, depth);
  }

  function stepFade(at: number): boolean {
    const viewer = core.viewer();
    const active = core.isVrActive();
    const before = fade.value();
    const value = fade.step(at, active);
    if (!viewer || !THREE) return false;
    if (!sphere && value > 0) {
      sphere = fadeSphere(THREE);
      viewer.tourScene.add(sphere);
    }
    if (!sphere) return false;
    const wasShown = sphere.visible;
    sphere.material.opacity = value;
    sphere.visible = value > 0.001;
    if (sphere.visible) {
      viewer.camera.getWorldPosition(sphere.position);
    }
    return sphere.visible || wasShown !== sphere.visible || before !== value;
  }

  function stepVrPieces(at: number): boolean {
    const viewer = core.viewer();
    if (!viewer || !THREE || !scratch) return false;
    // In desktop stereo the gaze is taken here, before the dock reads the pointed-at scales it sets, so
    // the dock reacts in the same frame (the gaze phase comes after the VR pieces).
    if (modes.isStereo()) updateGaze(at);
    headPose(THREE, viewer.camera, head);
    const blocked = isPanelOrMapOpen();
    if (dock) {
      if (!dock.ready || blocked) {
        dock.group.visible = false;
      } else {
        const togglePointed = assistant !== null && assistant.group.visible && vrHoverHeld(assistant.mesh, at);
        updateDock(dock, { head, now: at, pitch: placement.pitch, yawOffset: placement.yawOffset, guidedOn: core.modes.guidedActive(), togglePointed });
      }
    }
    if (assistant) {
      const bot = assistantPlugin();
      if (bot && dock && dock.group.visible) updateAssistantToggle(THREE, assistant, dock, assistantState(bot), at, scratch);
      else assistant.group.visible = false;
    }
    if (title && !stepTitleCard(title, at)) removeTitle();
    if (guide && guideStop) {
      ensureGuideCard(THREE, guide, guideStop, accent, viewer.tourScene);
      placeGuide(guide, guideStop, head, at, blocked);
    } else if (guide) {
      removeGuideCard(guide);
    }
    return true;
  }

  function removeTitle(): void {
    if (title) removeMesh(title.mesh);
    title = null;
  }

  // ---- services -----------------------------------------------------------------------------------

  function showVrTitleCard(kicker: string, text: string): void {
    const viewer = core.viewer();
    if (!viewer || !THREE || !core.isVrActive()) return;
    removeTitle();
    headPose(THREE, viewer.camera, head);
    title = buildTitleCard(THREE, kicker, text, accent, head, now());
    if (title) viewer.tourScene.add(title.mesh);
  }

  function showArrivalTitle(scene: Scene): void {
    if (core.modes.guidedActive()) return;
    const areas = core.getProjectAreas();
    const kicker = areas.length > 1 ? areas.find((area) => area.id === core.getSceneAreaId(scene))?.name ?? "" : "";
    showVrTitleCard(kicker, typeof scene.name === "string" && scene.name !== "" ? scene.name : "Scene");
  }

  function showGuidedStopInVr(stop: VrStop | null): void {
    if (!stop) {
      guideStop = null;
      removeGuideCard(guide);
      return;
    }
    if (!guide && THREE) guide = buildGuidePointer(THREE, accent);
    if (guide && !guide.pointer.parent) core.viewer()?.tourScene.add(guide.pointer);
    const scene = core.activeScene();
    guideStop = {
      caption: typeof stop.caption === "string" ? stop.caption : "",
      yaw: Number.isFinite(stop.yaw) ? stop.yaw : 0,
      pitch: Number.isFinite(stop.pitch) ? stop.pitch : 0,
      sceneName: stop.sceneName ?? (scene && typeof scene.name === "string" && scene.name ? scene.name : "Scene"),
      stopNumber: stop.stopNumber ?? 1,
      stopCount: stop.stopCount ?? 1,
      progress: stop.progress ?? 0,
    };
  }

  function addRayTargets(provider: VrRayTargetProvider): () => void {
    providers.push(provider);
    return () => {
      const at = providers.indexOf(provider);
      if (at >= 0) providers.splice(at, 1);
    };
  }

  // ---- start --------------------------------------------------------------------------------------

  /** The viewer exists: controllers, dock and assistant toggle are set up once for the page. */
  function setUp(): void {
    const viewer = core.viewer();
    if (!viewer) return;
    THREE = viewer.THREE;
    raycaster = new THREE.Raycaster();
    scratch = new THREE.Vector3();
    box = new THREE.Box3();
    for (const index of [0, 1]) {
      const object = viewer.renderer.xr.getController(index);
      const controller: Controller = { index, object, visual: controllerVisual(THREE), mode: "tracked-pointer", pointer: null };
      object.add(controller.visual.line, controller.visual.ring);
      object.addEventListener("selectstart", (event) => {
        const source = (event as unknown as { data?: XRInputSource }).data;
        onControllerSelect(controller, source?.targetRayMode ?? "tracked-pointer");
      });
      object.addEventListener("selectend", () => onControllerSelectEnd(controller));
      object.addEventListener("connected", (event) => {
        const source = (event as unknown as { data?: XRInputSource }).data;
        controller.mode = source?.targetRayMode ?? "tracked-pointer";
        // A transient pointer (gaze and pinch) draws no ray of its own: its ray is the eyes'.
        controller.visual.line.visible = controller.mode === "tracked-pointer";
      });
      viewer.tourScene.add(object);
      controllers.push(controller);
    }
    const hasTour = services.guided.hasGuidedTour() === true;
    dock = buildDock(THREE, dockTiles(hasTour), accent);
    viewer.tourScene.add(dock.group);
    assistant = buildAssistantToggle(THREE);
    viewer.tourScene.add(assistant.group);
    sprites = buildHoverSprites(THREE);
    viewer.tourScene.add(sprites.label, sprites.preview);
  }

  function install(): void {
    void modes.probe();
    enterButton?.addEventListener("click", () => {
      void modes.toggle();
    });
    document.addEventListener("fullscreenchange", () => modes.onFullscreenChange());
    core.events.on("viewerReady", setUp);
    core.frame.add("vrState", () => applyVrUi());
    core.frame.add("controllers", ({ now: at }) => updateControllers(at));
    core.frame.add("comfortFade", ({ now: at }) => stepFade(at));
    core.frame.add("vrPieces", ({ now: at }) => stepVrPieces(at));
    core.frame.add("hoverSprites", () => fadeInHoverSprites(sprites, core.reducedMotion));
    core.render.replace((frame) => {
      const viewer = core.viewer();
      if (!viewer || !modes.isStereo() || frame.presenting) return false;
      const stage = core.elements.stage;
      drawDesktopStereo(viewer.renderer, viewer.tourScene, viewer.camera, stage.clientWidth, stage.clientHeight);
      return true;
    });
    core.provide("vr", {
      isDesktopStereo: () => modes.isStereo(),
      handleStereoClick,
      dipToBlack: (ms) => (core.viewer() ? fade.fadeTo(1, ms) : Promise.resolve()),
      fadeBackIn: (ms) => {
        void fade.fadeTo(0, ms);
      },
      showArrivalTitle,
      toggleVrMode: () => modes.toggle(),
      isImmersiveSupported: () => modes.isImmersiveSupported(),
      showGuidedStopInVr,
      addRayTargets,
      showVrTitleCard,
      pointedObject: () => targeted,
    });
  }

  return {
    install,
    modes,
    fade,
    /** For tests and the bench: what the unit holds. */
    inspect: () => ({ dock, assistant, title, sprites, guide, controllers, gazeTarget, targeted, providers, selectables: selectableHotspotObjects }),
    choose,
    forgetDock: () => dock && forgetDock(dock.motion),
  };
}

export type VrUnit = ReturnType<typeof createVrUnit>;
export type { XrSessionLike };
