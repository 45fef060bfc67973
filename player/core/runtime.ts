// The player's start-up: builds the core out of its parts (page elements, theme, pictures, view,
// controls, panoramas, scene opening, transitions, preloading, the frame loop), installs the units
// into it, and starts the viewer. Each part owns its concern; this file only puts them together.
import type * as ThreeModule from "three";
import type { Scene, View } from "../../model";
import { effectiveAreas, effectiveStartSceneId, isVideoPanorama, sceneAreaId } from "../../model";
import { PAGE_IDS } from "../page/elementIds";
import type { InlineInputs, PlayerCore, PlayerUnit } from "./index";
import { autoRotateStep } from "./autoRotate";
import { createControls } from "./controls";
import { sceneIdFromLocation, viewFromLocation, locationForScene, shareUrlForView } from "./deepLinks";
import { createEarlyView } from "./earlyView";
import { lookUpElements } from "./elements";
import { createEvents } from "./events";
import { createFrameLoop, type FrameInfo } from "./frameLoop";
import { keyControls } from "./keyControls";
import { createModuleLoader, createModuleUrl, type Three } from "./modules";
import { createOverlays } from "./overlays";
import { createPanoramaLoader, PANORAMA_IMAGE_FAILED } from "./panorama";
import { lightVersionSuffices, texelsAcrossView } from "./panoramaDetail";
import { chooseStillVersion } from "./pictureFit";
import { createDiskMedia } from "./diskMedia";
import { wirePhoneMotion } from "./phoneMotion";
import { createPictures, disposeTexture } from "./pictures";
import { createConnectedPreload, createFirstPreview } from "./preloading";
import { createRenderSlot } from "./renderSlot";
import { createSceneOpener, startingView } from "./sceneOpen";
import { defaultServices, provideService } from "./services";
import { createModes } from "./modes";
import { wireStageControls } from "./stageControls";
import { PanoramaTextureCache } from "./textureCache";
import { createTheme } from "./theme";
import { createTransitions, transitionSpeed } from "./transitions";
import { createVideoPanoramas } from "./video";
import { createView } from "./view";
import { createViewer, type Viewer } from "./viewer";

export type { InlineInputs } from "./index";

const START_FAILED = "Could not start the tour viewer.";
const EARLY_PREVIEW_WAIT_MS = 400;
const MAX_PIXEL_RATIO = 1.5;

/** A still texture's bytes on the GPU (RGBA, no mipmaps); video textures are not cached. */
function textureBytes(texture: ThreeModule.Texture): number {
  const image = texture.image as { width?: number; height?: number } | null;
  return image && image.width && image.height ? image.width * image.height * 4 : 0;
}

function mediaMatches(query: string): boolean {
  try {
    return typeof window.matchMedia === "function" && window.matchMedia(query).matches;
  } catch {
    return false;
  }
}

/** The context the renderer would make itself on the canvas (three.js r167's attributes, not antialiased). */
function createRendererContext(canvas: HTMLCanvasElement, stage: HTMLElement): WebGL2RenderingContext | null {
  // Sized as the renderer will size it, so the drawing buffer (multisampled, and slow to make in a
  // software renderer) is made once rather than made small and then again at full size.
  const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
  canvas.width = Math.floor(Math.max(1, Math.floor(stage.clientWidth)) * ratio);
  canvas.height = Math.floor(Math.max(1, Math.floor(stage.clientHeight)) * ratio);
  try {
    return canvas.getContext("webgl2", {
      alpha: false,
      depth: true,
      stencil: false,
      antialias: false,
      premultipliedAlpha: true,
      preserveDrawingBuffer: false,
      powerPreference: "default",
      failIfMajorPerformanceCaveat: false,
    });
  } catch {
    return null;
  }
}

/**
 * Resolves once the browser has painted the next frame (the early view, when one just went up), or after
 * a short wait where no frames come (a page opened in a background tab).
 */
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    window.requestAnimationFrame(() => window.setTimeout(resolve, 0));
    window.setTimeout(resolve, 100);
  });
}

export function startPlayer(inline: InlineInputs, units: readonly PlayerUnit[] = []): PlayerCore {
  const { project } = inline;
  const scenes: Scene[] = Array.isArray(project.scenes) ? project.scenes : [];
  const assets = Array.isArray(project.assets) ? project.assets : [];
  const variants = inline.panoramaVariants ?? {};
  const thumbnails = inline.sceneThumbnails ?? {};
  const el = lookUpElements();
  const reducedMotion = mediaMatches("(prefers-reduced-motion: reduce)");
  const coarsePointer = mediaMatches("(pointer: coarse)");
  const isFilePage = window.location.protocol === "file:";
  const modules = createModuleLoader(inline);

  // ---- look-ups -------------------------------------------------------------------------------
  const sceneById = (id: string | undefined) => (id === undefined ? undefined : scenes.find((s) => s.id === id));
  const assetById = (id: string | undefined) => (id === undefined ? undefined : assets.find((a) => a.id === id));
  const sourceForAsset: PlayerCore["sourceForAsset"] = (asset) => (asset ? asset.dataUrl || asset.relativePath || "" : "");
  const activeAssetFor = (scene: Scene | undefined) => (scene ? assetById(scene.panoramaAssetId) : undefined);
  const getSceneThumbnailSource = (scene: Scene) => {
    const made = thumbnails[scene.id];
    if (typeof made === "string" && made !== "") return made;
    const panorama = activeAssetFor(scene);
    if (!scene.thumbnailAssetId && panorama && isVideoPanorama(panorama)) return "";
    return sourceForAsset(assetById(scene.thumbnailAssetId) ?? panorama);
  };

  // ---- state ----------------------------------------------------------------------------------
  const events = createEvents();
  const services = defaultServices();
  const modes = createModes();
  const controls = createControls();
  const renderSlot = createRenderSlot();
  const view = createView();
  const frame = createFrameLoop({
    isPresenting: () => Boolean(viewer?.renderer.xr.isPresenting),
    isVrActive: () => isVrActive(),
    isDesktopStereo: () => services.vr.isDesktopStereo(),
  });
  const requestRender = frame.requestRender;
  const state = {
    activeSceneId: effectiveStartSceneId(project) ?? null,
    activeScene: null as Scene | null,
    panoramaLoadId: 0,
    activePanoramaAssetId: null as string | null,
  };
  let viewer: Viewer | null = null;
  const three: { current: Three | null } = { current: null };
  let lastViewInteraction = performance.now();
  let lastFrameAt: number | null = null;
  // Set once the renderer has a sharp picture (not a preview) to draw; until then the early view, if it
  // shows, covers the renderer, which then has nothing to draw that anyone could see.
  let sharpShown = false;

  const isVrActive = () => services.vr.isDesktopStereo() || Boolean(viewer?.renderer.xr.isPresenting);
  const pageVisible = () => document.visibilityState !== "hidden";
  const pauseAutoRotate = () => {
    lastViewInteraction = performance.now();
  };
  /** Fits the renderer to the stage; true when the size changed (then the view is drawn again). */
  const fitRenderer = (): boolean => {
    if (!viewer?.resizeRenderer()) return false;
    requestRender();
    refineForView();
    return true;
  };
  const resizeRenderer = () => {
    fitRenderer();
  };

  el.title.textContent = typeof project.name === "string" && project.name !== "" ? project.name : "VR Tour";
  const overlays = createOverlays(el, () => services.welcome.hide());
  const { showLoading, hideLoading, showError, hideError } = overlays;
  const theme = createTheme(project, el.themeToggle);

  // ---- panoramas ------------------------------------------------------------------------------
  // The light version serves weak devices, and every view it gives all the detail the window can show
  // (a 1280 x 720 window at the usual field of view samples about 4,300 texels across the turn); the full
  // picture is fetched when the window is larger or the view zooms in far enough to use it. Before the
  // renderer exists its texture limit is unknown and taken to allow the full picture. In VR the headset,
  // not the window, decides, so there only the device rule holds.
  const neededTexels = () =>
    texelsAcrossView(el.stage.clientWidth, el.stage.clientHeight, view.fov, Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO));
  const prefersLightPanoramas = () =>
    chooseStillVersion({
      hasLight: true,
      coarsePointer,
      maxTextureSize: viewer !== null ? viewer.maxTextureSize() : null,
      vrActive: isVrActive(),
      lightSuffices: lightVersionSuffices(neededTexels()),
    }) === "light";
  // A tour opened from disk reads its panoramas through the scripts beside them, where the package has them.
  const diskMedia = createDiskMedia(isFilePage);
  // No picture reaches WebGL larger than the renderer's maximum texture size.
  let settleTextureLimit: (limit: number) => void = () => undefined;
  const textureLimit = new Promise<number>((resolve) => {
    settleTextureLimit = resolve;
  });
  const pictures = createPictures({
    isFilePage,
    loadThree: modules.loadThree,
    three,
    knownTextureLimit: () => (viewer !== null ? viewer.maxTextureSize() : 0),
    textureLimit: () => textureLimit,
    resolveDiskAddress: diskMedia.resolve,
  });
  const releaseTexture = (texture: ThreeModule.Texture) => (viewer ? viewer.releaseTexture(texture) : disposeTexture(texture));

  // Once a sharp picture shows, every later one (a neighbour preloaded, the full version replacing the
  // light one, the next scene's) goes to the GPU a strip per frame as soon as it is decoded, so no
  // frame of the view on screen is held up by a whole upload; the first picture goes up whole, as
  // nothing shows yet that it could hold up. After a lost context the first picture again goes whole.
  let pictureLost = false;
  const uploadsInStrips = () => viewer !== null && sharpShown && !pictureLost && viewer.canUploadInStrips();
  const loadCachedTexture = (address: string) =>
    pictures.loadTexture(address).then((texture) => {
      if (viewer && uploadsInStrips()) void viewer.uploadInStrips(texture, false)?.catch(() => undefined);
      return texture;
    });
  const cache = new PanoramaTextureCache<ThreeModule.Texture>(
    loadCachedTexture,
    releaseTexture,
    (assetId) => assetId === state.activePanoramaAssetId || Boolean(viewer?.displayedAssetIds().includes(assetId)),
    undefined,
    { sizeOf: textureBytes },
  );

  /**
   * Shows a picture; a sharp one not yet on the GPU while another one shows goes up in strips first (the
   * picture on screen stays meanwhile) and shows once it is whole, while its load is still the newest.
   */
  function showPanorama(texture: ThreeModule.Texture, assetId: string, sharp: boolean): Promise<void> {
    if (!viewer) return Promise.resolve();
    const going = sharp && (viewer.isUploadingInStrips(texture) || uploadsInStrips()) ? viewer.uploadInStrips(texture, true) : null;
    if (going) {
      const loadId = state.panoramaLoadId;
      return going.then((whole) => {
        // Called off: the texture was let go, or the context went (and its restore loads the scene again).
        if (!whole || loadId !== state.panoramaLoadId || state.activePanoramaAssetId !== assetId) return;
        showNow(texture, assetId, sharp);
      });
    }
    showNow(texture, assetId, sharp);
    return Promise.resolve();
  }

  function showNow(texture: ThreeModule.Texture, assetId: string, sharp: boolean): void {
    if (!viewer) return;
    viewer.showPanoramaTexture(texture, assetId);
    requestRender();
    if (sharp) {
      sharpShown = true;
      // The big upload starts now, so the next frame only has to draw (a picture whole on the GPU
      // already has nothing left to upload).
      viewer.uploadTexture(texture);
      pictureLost = false;
      // A picture cached in its light version may be too soft for this window.
      panoramas.refineActivePanorama();
    }
  }

  const video = createVideoPanoramas({
    THREE: () => three.current,
    controls: { container: el.videoControls, play: el.videoPlayToggle, sound: el.videoSoundToggle },
    crossOrigin: pictures.crossOrigin,
    showTexture: (texture, assetId) => {
      void showPanorama(texture, assetId, true);
    },
    prepareTexture: pictures.prepareTexture,
    onSound: (audible) => services.chrome.onVideoSound(audible),
    onFrame: requestRender,
  });

  const earlyView = createEarlyView(el.stage, view);
  const firstPreview = createFirstPreview({
    assetById,
    sourceForAsset,
    activeAssetFor,
    variantsFor: (assetId) => variants[assetId],
    loadImageElement: pictures.loadImageElement,
    loadPicture: pictures.loadPicture,
    showEarly: (scene, picture) => {
      const stillFirst = state.activeScene === null || state.activeScene.id === scene.id;
      if (stillFirst && !sharpShown && !isVrActive() && !overlays.isErrorShown() && earlyView.show(scene.id, picture)) hideLoading();
    },
    waitMs: EARLY_PREVIEW_WAIT_MS,
  });

  const panoramas = createPanoramaLoader<ThreeModule.Texture>({
    state,
    cache,
    assetById,
    sourceForAsset,
    variantsFor: (assetId) => variants[assetId],
    prefersLightPanoramas,
    isVrActive,
    loadPlainTexture: (address) => pictures.loadTexture(address, firstPreview.take(address)),
    releaseTexture,
    showTexture: (texture, assetId) => showPanorama(texture, assetId, cache.loadedTexture(assetId) === texture),
    stopPanoramaVideo: video.stopPanoramaVideo,
    loadVideoPanorama: (asset, address, isCurrent) =>
      diskMedia.resolve(address).then((usable) => video.loadVideoPanorama(asset, usable, isCurrent)),
    showError,
  });
  const preloadConnected = createConnectedPreload({
    sceneById,
    assetById,
    sourceForAsset,
    preloadScenePanorama: panoramas.preloadScenePanorama,
  });

  // ---- view -----------------------------------------------------------------------------------
  // A zoom or a larger window may need the full picture; checked only when the needed detail changes.
  let texelsChecked = 0;
  function refineForView(): void {
    const texels = neededTexels();
    if (texels === texelsChecked) return;
    texelsChecked = texels;
    panoramas.refineActivePanorama();
  }
  view.onChange(() => {
    viewer?.updateCamera();
    earlyView.redraw();
    requestRender();
    refineForView();
  });

  // ---- deep links -----------------------------------------------------------------------------
  function updateLocationForScene(sceneId: string): void {
    try {
      const { pathname, search } = window.location;
      window.history.replaceState(window.history.state, "", locationForScene(pathname, search, sceneId));
    } catch {
      // an embedding context may forbid history changes; the address then stays as it was
    }
  }
  const shareUrlForCurrentView = () => shareUrlForView(window.location.href, state.activeScene?.id, view);

  // ---- input ----------------------------------------------------------------------------------
  // Phone motion reads the drag state; the stage re-anchors phone motion after every release.
  const resetMotionAnchor = () => motion.resetAnchor();
  const stageControls = wireStageControls({
    stage: el.stage,
    view,
    services,
    controls,
    modes,
    pauseAutoRotate,
    resetMotionAnchor,
  });
  const motion = wirePhoneMotion({
    project,
    button: el.motionToggle,
    coarsePointer,
    view,
    controls,
    services,
    three: () => three.current,
    isDragging: stageControls.isDragging,
  });
  const listenForKeys = keyControls({ view, events, controls });

  // ---- scene opening and transitions ----------------------------------------------------------
  let leftScene: Scene | null = null;
  const opener = createSceneOpener({
    sceneById,
    reducedMotion,
    hasActiveScene: () => state.activeScene !== null,
    isVrActive,
    setPendingCrossfade: (ms) => viewer?.setPendingCrossfade(ms),
    dipToBlack: (ms) => services.vr.dipToBlack(ms),
    fadeBackIn: (ms) => services.vr.fadeBackIn(ms),
    makeCurrent: (scene) => {
      if (!earlyView.showsScene(scene.id)) earlyView.remove();
      leftScene = state.activeScene;
      state.activeSceneId = scene.id;
      state.activeScene = scene;
      el.sceneName.textContent = typeof scene.name === "string" ? scene.name : "";
    },
    onSceneOpened: (scene) => {
      pauseAutoRotate();
      resetMotionAnchor();
      updateLocationForScene(scene.id);
      events.emit("sceneOpened", { scene });
    },
    closeMessagePanel: () => events.emit("sceneLeaving", { from: leftScene, to: state.activeScene! }),
    isScenePanoramaLoaded: (scene) => panoramas.isScenePanoramaLoaded(scene) || earlyView.showsScene(scene.id),
    showLoading,
    hideLoading,
    showError,
    hideError,
    beforeSceneContent: (scene) => events.emit("contentCleared", { scene }),
    setView: (next) => {
      view.yaw = next.yaw;
      view.pitch = next.pitch;
      view.fov = next.fov;
      view.update();
    },
    loadPanorama: panoramas.loadPanorama,
    afterPanoramaShown: (scene) => {
      events.emit("panoramaShown", { scene });
      preloadConnected(scene);
    },
    showArrivalTitle: (scene) => services.vr.showArrivalTitle(scene),
  });
  const openScene = opener.openScene;
  const transitions = createTransitions({ view, stage: el.stage, reducedMotion, isVrActive, openScene });

  // ---- the frame loop -------------------------------------------------------------------------
  frame.add("autoRotate", ({ now }) => {
    const turn = autoRotateStep({
      now,
      lastFrameAt,
      lastViewInteraction,
      autoRotateOn: project.viewer?.autoRotate === true,
      welcomeOpen: modes.get().welcomeOpen,
      welcomeRotates: services.welcome.rotatesBackground(),
      dragging: stageControls.isDragging(),
      pageVisible: pageVisible(),
      loadingShown: overlays.isLoadingShown(),
      reducedMotion,
      guidedActive: modes.guidedActive(),
      motionOn: controls.isEnabled("motion"),
      chromeVisible: services.chrome.isChromeVisible(),
      vrActive: isVrActive(),
      messageOpen: services.panel.isMessageOpen(),
    });
    lastFrameAt = now;
    if (turn !== null) {
      view.yaw += turn;
      view.update();
    }
  });
  frame.add("resize", fitRenderer);
  frame.add("crossfade", ({ now }) => viewer?.stepCrossfade(now) === true);
  // Draws only in frames that asked for one; an immersive session needs every frame drawn.
  let replacedLastFrame = false;
  frame.add("render", (info) => {
    if (!viewer) return;
    drawFrame(info);
    // After the draw: a picture going up in strips takes its next one.
    viewer.stepUploads();
  });
  function drawFrame(info: FrameInfo): void {
    if (!viewer) return;
    if (renderSlot.drawReplacement(info)) {
      replacedLastFrame = true;
      frame.takeRenderRequest();
      return;
    }
    // The frame after a replacement stopped drawing shows the tour scene again.
    const wanted = frame.takeRenderRequest() || info.presenting || replacedLastFrame;
    replacedLastFrame = false;
    if (!wanted) return;
    if (!earlyView.showsScene(state.activeSceneId ?? "") || sharpShown || info.vrActive) {
      viewer.render();
      earlyView.remove();
    } else {
      // The early view still covers the renderer: the draw waits for the renderer's own picture.
      requestRender();
    }
  }

  function renderFrame(): void {
    // Nothing happens before the renderer exists.
    if (viewer) frame.run(performance.now());
  }

  // ---- start ----------------------------------------------------------------------------------
  async function start(linkedView: View | null): Promise<void> {
    try {
      // The renderer's context is made while three.js is still loading (starting WebGL can hold the page
      // for a good while), but after the early view had its chance to show the first scene and was painted
      // (making the full-size drawing buffer holds the page for a moment).
      const context = firstPreview.settled().then(afterNextPaint).then(() => createRendererContext(el.canvas, el.stage));
      const THREE = await modules.loadThree();
      three.current = THREE;
      viewer = createViewer({
        context: await context,
        THREE,
        canvas: el.canvas,
        stage: el.stage,
        overlay: el.overlay,
        view,
        now: () => performance.now(),
      });
      const created = viewer;
      settleTextureLimit(created.maxTextureSize());
      events.emit("viewerReady", {});
      resizeRenderer();
      created.prepareSphereShader();
      created.renderer.setAnimationLoop(renderFrame);
      if (state.activeSceneId) await openScene(state.activeSceneId, linkedView ? { arrivalView: linkedView } : {});
      events.emit("started", {});
    } catch (error) {
      settleTextureLimit(0);
      showError(error instanceof Error && error.message ? error.message : START_FAILED);
      services.welcome.hide();
    }
  }

  const core: PlayerCore = {
    inline,
    project,
    reducedMotion,
    events,
    frame: { add: frame.add },
    render: { replace: renderSlot.replace },
    view,
    controls,
    elements: el,
    ids: PAGE_IDS,
    services,
    provide: (group, members) => provideService(services, group, members),
    modes,
    activeScene: () => state.activeScene,
    openScene,
    runZoomTransition: transitions.runZoomTransition,
    runFadeTransition: transitions.runFadeTransition,
    transitionSpeed,
    viewer: () => viewer,
    requestRender,
    resizeRenderer,
    isVrActive,
    loadThree: modules.loadThree,
    getModelRuntime: modules.getModelRuntime,
    createModuleUrl,
    readDiskMedia: diskMedia.bytes,
    showError,
    hideError,
    pauseAutoRotate,
    shareUrlForCurrentView,
    chooseTheme: theme.chooseTheme,
    sceneById,
    assetById,
    sourceForAsset,
    activeAssetFor,
    getProjectAreas: () => effectiveAreas(project),
    getSceneAreaId: (scene) => sceneAreaId(project, scene),
    getSceneThumbnailSource,
  };

  // The units wire their interface in install order; then the deep link is read before any scene opens.
  for (const unit of units) unit.install(core);

  const linkedSceneId = sceneIdFromLocation(window.location.hash, (id) => sceneById(id) !== undefined);
  const linkedView = linkedSceneId ? viewFromLocation(window.location.hash) : null;
  if (linkedSceneId) state.activeSceneId = linkedSceneId;

  listenForKeys();
  window.addEventListener("resize", resizeRenderer);
  // Visitor input anywhere on the page, seen before any handler can stop it.
  for (const type of ["pointerdown", "keydown", "wheel", "touchstart"] as const) {
    window.addEventListener(type, () => modes.noteInput(), { capture: true, passive: true });
  }
  // A page shown again, or a context given back, shows its view anew.
  document.addEventListener("visibilitychange", requestRender);
  el.canvas.addEventListener("webglcontextlost", () => {
    pictureLost = true;
  });
  el.canvas.addEventListener("webglcontextrestored", () => {
    // The pictures went with the old context and their decoded copies were let go after upload.
    cache.clear();
    requestRender();
    if (state.activeScene) panoramas.loadPanorama(state.activeScene).catch(() => showError(PANORAMA_IMAGE_FAILED));
  });

  // The first scene's preview, three.js and the first scene's picture are all asked for before the
  // renderer starts (its start blocks the page for a while on some machines).
  const firstScene = state.activeSceneId ? sceneById(state.activeSceneId) : undefined;
  if (firstScene) Object.assign(view, startingView(linkedView ?? firstScene.initialView));
  firstPreview.warm(firstScene);
  modules.loadThree().catch(() => undefined);
  panoramas.preloadScenePanorama(firstScene);
  void start(linkedView);
  return core;
}
