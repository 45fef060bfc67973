// The player core: start-up, the viewer, scene opening, transitions, camera control, phone motion,
// auto-rotation, deep links, theme, overlays and the frame loop. The other units plug in through seams.
import type * as ThreeModule from "three";
import { Moon, Sun } from "lucide";
import type { Asset, Hotspot, Scene, TourProject, View } from "../../model";
import { effectiveAreas, effectiveStartSceneId, isVideoPanorama, sceneAreaId } from "../../model";
import { sceneIdFromLocation, viewFromLocation, locationForScene, shareUrlForView } from "./deepLinks";
import { iconBody, strokeSvg } from "./iconMarkup";
import { createModuleLoader, createModuleUrl, type Three } from "./modules";
import { createPanoramaLoader, PANORAMA_IMAGE_FAILED, type PanoramaVariant } from "./panorama";
import { createEarlyView } from "./earlyView";
import { createPictureDecoder } from "./pictureWorker";
import { createSceneOpener, startingView, type OpenSceneOptions } from "./sceneOpen";
import { seams } from "./seams";
import { PanoramaTextureCache } from "./textureCache";
import { clamp, easeInOutQuad, finiteOr } from "./utils";
import { createVideoPanoramas } from "./video";
import { createViewer, preparePanoramaTexture, type Viewer } from "./viewer";
import { installPluginHooks } from "../plugins/hooks";

export interface InlineInputs {
  project: TourProject;
  threeModuleSource: string;
  gltfLoaderSource: string;
  bufferGeometryUtilsSource: string;
  pdfjsMainSource: string;
  pdfjsWorkerSource: string;
  iconSvgBodies: Record<string, string>;
  sceneThumbnails: Record<string, string>;
  panoramaVariants: Record<string, PanoramaVariant>;
}

export const WELCOME_ROTATE_DEGREES_PER_SECOND = 2.5;
export const AUTO_ROTATE_DEGREES_PER_SECOND = 3;
export const AUTO_ROTATE_IDLE_MS = 4000;
const THEME_STORAGE_KEY = "lumoraTheme";
const MOTION_REFUSED = "Motion access was not allowed - you can still swipe to look around";
const MOTION_ON = "Move your phone to look around";
const START_FAILED = "Could not start the tour viewer.";
const EARLY_PREVIEW_WAIT_MS = 400;

type Theme = "dark" | "light";

/** What the other player units call; filled in when the player starts. */
export interface TourCore {
  inputs: InlineInputs;
  project: TourProject;
  reducedMotion: boolean;
  view: { yaw: number; pitch: number; fov: number };
  activeScene(): Scene | null;
  openScene(sceneId: string, options?: OpenSceneOptions): Promise<void>;
  runZoomTransition(hotspot: Hotspot): Promise<void>;
  runFadeTransition(sceneId: string, arrivalView: Partial<View> | undefined, durationMs: number): Promise<void>;
  transitionSpeed(hotspot: Pick<Hotspot, "transitionSpeedMs">): number;
  updateCamera(): void;
  resizeRenderer(): void;
  showError(text: string): void;
  hideError(): void;
  pauseAutoRotate(): void;
  shareUrlForCurrentView(): string;
  loadThree(): Promise<Three>;
  getModelRuntime: ReturnType<typeof createModuleLoader>["getModelRuntime"];
  createModuleUrl(source: string): string;
  isVrActive(): boolean;
  viewer(): Viewer | null;
  chooseTheme(theme: Theme): void;
  sceneById(id: string | undefined): Scene | undefined;
  assetById(id: string | undefined): Asset | undefined;
  sourceForAsset(asset: Asset | undefined): string;
  activeAssetFor(scene: Scene | undefined): Asset | undefined;
  getProjectAreas(): ReturnType<typeof effectiveAreas>;
  getSceneAreaId(scene: Scene): string;
  getSceneThumbnailSource(scene: Scene): string;
  elements: PageElements;
}

export interface PageElements {
  stage: HTMLElement;
  canvas: HTMLCanvasElement;
  overlay: HTMLElement;
  title: HTMLElement;
  sceneName: HTMLElement;
  loading: HTMLElement;
  error: HTMLElement;
  errorText: HTMLElement;
  themeToggle: HTMLButtonElement | null;
  motionToggle: HTMLButtonElement | null;
  videoControls: HTMLElement;
  videoPlayToggle: HTMLButtonElement;
  videoSoundToggle: HTMLButtonElement;
}

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`The page has no #${id}.`);
  return element as T;
}

function lookUpElements(): PageElements {
  const error = byId("error");
  return {
    stage: byId("stage"),
    canvas: byId<HTMLCanvasElement>("viewer"),
    overlay: byId("overlay"),
    title: byId("title"),
    sceneName: byId("sceneName"),
    loading: byId("loading"),
    error,
    errorText: error.querySelector("span") ?? error,
    themeToggle: document.getElementById("themeToggle") as HTMLButtonElement | null,
    motionToggle: document.getElementById("motionToggle") as HTMLButtonElement | null,
    videoControls: byId("videoControls"),
    videoPlayToggle: byId<HTMLButtonElement>("videoPlayToggle"),
    videoSoundToggle: byId<HTMLButtonElement>("videoSoundToggle"),
  };
}

function mediaMatches(query: string): boolean {
  try {
    return typeof window.matchMedia === "function" && window.matchMedia(query).matches;
  } catch {
    return false;
  }
}

/** The context the renderer would make itself on the canvas (three.js r167's attributes, antialiased). */
function createRendererContext(canvas: HTMLCanvasElement, stage: HTMLElement): WebGL2RenderingContext | null {
  // Sized as the renderer will size it, so the drawing buffer (multisampled, and slow to make in a
  // software renderer) is made once rather than made small and then again at full size.
  const ratio = Math.min(window.devicePixelRatio || 1, 1.5);
  canvas.width = Math.floor(Math.max(1, Math.floor(stage.clientWidth)) * ratio);
  canvas.height = Math.floor(Math.max(1, Math.floor(stage.clientHeight)) * ratio);
  try {
    return canvas.getContext("webgl2", {
      alpha: false,
      depth: true,
      stencil: false,
      antialias: true,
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

export let tour: TourCore | null = null;

export function startPlayer(inputs: InlineInputs): TourCore {
  const { project } = inputs;
  const scenes: Scene[] = Array.isArray(project.scenes) ? project.scenes : [];
  const assets: Asset[] = Array.isArray(project.assets) ? project.assets : [];
  const variants = inputs.panoramaVariants ?? {};
  const thumbnails = inputs.sceneThumbnails ?? {};
  const el = lookUpElements();
  const reducedMotion = mediaMatches("(prefers-reduced-motion: reduce)");
  const coarsePointer = mediaMatches("(pointer: coarse)");
  const isFilePage = window.location.protocol === "file:";
  const modules = createModuleLoader(inputs);

  // ---- look-ups -------------------------------------------------------------------------------
  const sceneById = (id: string | undefined) => (id === undefined ? undefined : scenes.find((s) => s.id === id));
  const assetById = (id: string | undefined) => (id === undefined ? undefined : assets.find((a) => a.id === id));
  const sourceForAsset = (asset: Asset | undefined) => (asset ? asset.dataUrl || asset.relativePath || "" : "");
  const activeAssetFor = (scene: Scene | undefined) => (scene ? assetById(scene.panoramaAssetId) : undefined);
  const getProjectAreas = () => effectiveAreas(project);
  const getSceneAreaId = (scene: Scene) => sceneAreaId(project, scene);
  const getSceneThumbnailSource = (scene: Scene) => {
    const made = thumbnails[scene.id];
    if (typeof made === "string" && made !== "") return made;
    const panorama = activeAssetFor(scene);
    if (!scene.thumbnailAssetId && panorama && isVideoPanorama(panorama)) return "";
    return sourceForAsset(assetById(scene.thumbnailAssetId) ?? panorama);
  };

  // ---- state ----------------------------------------------------------------------------------
  const view = { yaw: 0, pitch: 0, fov: 75 };
  const state = {
    activeSceneId: effectiveStartSceneId(project) ?? null,
    activeScene: null as Scene | null,
    panoramaLoadId: 0,
    activePanoramaAssetId: null as string | null,
  };
  let viewer: Viewer | null = null;
  let three: Three | null = null;
  let lastViewInteraction = performance.now();
  let lastFrameAt: number | null = null;
  let drag: { x: number; y: number; yaw: number; pitch: number } | null = null;
  let press: { x: number; y: number } | null = null;
  let swallowClick = false;
  let motionOn = false;
  let motionAnchor: number | null = null;
  let fadeLayer: HTMLElement | null = null;
  // Set once the renderer has a sharp picture (not a preview) to draw; until then the early view, if it
  // shows, covers the renderer, which then has nothing to draw that anyone could see.
  let sharpShown = false;

  const isVrActive = () => seams.vr.isDesktopStereo() || Boolean(viewer?.renderer.xr.isPresenting);
  const isLoadingShown = () => !el.loading.hidden;
  const pageVisible = () => document.visibilityState !== "hidden";
  const pauseAutoRotate = () => {
    lastViewInteraction = performance.now();
  };

  title();
  function title(): void {
    el.title.textContent = typeof project.name === "string" && project.name !== "" ? project.name : "VR Tour";
  }

  // ---- overlays -------------------------------------------------------------------------------
  function showLoading(): void {
    el.loading.hidden = false;
  }
  function hideLoading(): void {
    el.loading.hidden = true;
  }
  function showError(text: string): void {
    el.errorText.textContent = text;
    el.error.hidden = false;
    hideLoading();
    seams.welcome.hide();
  }
  function hideError(): void {
    el.error.hidden = true;
    el.errorText.textContent = "";
  }

  // ---- theme ----------------------------------------------------------------------------------
  function storedTheme(): Theme | null {
    try {
      const value = window.localStorage.getItem(THEME_STORAGE_KEY);
      return value === "dark" || value === "light" ? value : null;
    } catch {
      return null;
    }
  }
  function applyTheme(theme: Theme): void {
    document.documentElement.setAttribute("data-theme", theme);
    const button = el.themeToggle;
    if (!button) return;
    const label = theme === "dark" ? "Switch to light theme" : "Switch to dark theme";
    button.innerHTML = strokeSvg(iconBody(theme === "dark" ? Sun : Moon));
    button.title = label;
    button.setAttribute("aria-label", label);
  }
  /** A visitor's own choice: applied and remembered (the author's default is never stored). */
  function chooseTheme(theme: Theme): void {
    const chosen: Theme = theme === "light" ? "light" : "dark";
    applyTheme(chosen);
    try {
      window.localStorage.setItem(THEME_STORAGE_KEY, chosen);
    } catch {
      // private browsing and file: pages may refuse storage; the choice then lasts for this visit
    }
  }
  applyTheme(storedTheme() ?? (project.viewer?.defaultTheme === "light" ? "light" : "dark"));

  // ---- textures and panoramas -----------------------------------------------------------------
  // Before the renderer exists its texture limit is unknown; the first scene's picture is then chosen by
  // the pointer alone, so a desktop fetches the full picture while three.js is still loading.
  const prefersLightPanoramas = () => coarsePointer || (viewer !== null && viewer.maxTextureSize() < 8192);
  const crossOrigin = isFilePage ? null : "anonymous";
  const pictureDecoder = isFilePage ? null : createPictureDecoder();

  function isTainted(image: HTMLImageElement): boolean {
    // A file: page may show sibling pictures but not hand them to WebGL; say so instead of drawing black.
    try {
      const probe = document.createElement("canvas");
      probe.width = 1;
      probe.height = 1;
      const context = probe.getContext("2d");
      if (!context) return false;
      context.drawImage(image, 0, 0, 1, 1);
      context.getImageData(0, 0, 1, 1);
      return false;
    } catch {
      return true;
    }
  }

  /**
   * A decoded picture ready for upload. An image bitmap holds its pixels already decoded, which makes the
   * upload of a full-size panorama several times faster than from the image element.
   */
  function loadPicture(address: string, decoded?: Promise<HTMLImageElement>): Promise<TexImageSource> {
    // Over HTTP the bytes go straight into a bitmap on the decode worker (a bitmap made from an image
    // element is decoded again on the page's thread, which holds everything else up). Anything the
    // worker cannot do (file: pages, say) takes the image element's way.
    if (!decoded && pictureDecoder && !isFilePage && !/^data:/i.test(address)) {
      return pictureDecoder.decode(address).catch(() => loadPicture(address, loadImageElement(address)));
    }
    return (decoded ?? loadImageElement(address)).then((image) => {
      if (typeof createImageBitmap !== "function") return image;
      return createImageBitmap(image).then(
        (bitmap) => bitmap,
        () => image,
      );
    });
  }

  function loadImageElement(address: string): Promise<HTMLImageElement> {
    const image = new Image();
    if (crossOrigin !== null && !/^(data|blob):/i.test(address)) image.crossOrigin = crossOrigin;
    image.decoding = "async";
    image.src = address;
    return image.decode().then(
      () => {
        if (isFilePage && !/^(data|blob):/i.test(address) && isTainted(image)) throw new Error(PANORAMA_IMAGE_FAILED);
        return image;
      },
      () => {
        throw new Error(PANORAMA_IMAGE_FAILED);
      },
    );
  }

  function disposeTexture(texture: ThreeModule.Texture): void {
    texture.dispose();
    const image = texture.image as { close?: () => void } | null;
    if (image && typeof ImageBitmap !== "undefined" && image instanceof ImageBitmap) image.close();
  }

  function prepareTexture(texture: ThreeModule.Texture): ThreeModule.Texture {
    return preparePanoramaTexture(three!, texture);
  }

  async function loadTexture(address: string, early?: Promise<TexImageSource>): Promise<ThreeModule.Texture> {
    const image = await (early ?? loadPicture(address));
    const THREE = await modules.loadThree();
    three = THREE;
    return prepareTexture(new THREE.Texture(image));
  }

  const earlyPreviews = new Map<string, Promise<TexImageSource>>();

  const cache = new PanoramaTextureCache<ThreeModule.Texture>(
    (address) => loadTexture(address),
    (texture) => (viewer ? viewer.releaseTexture(texture) : disposeTexture(texture)),
    (assetId) => assetId === state.activePanoramaAssetId || Boolean(viewer?.displayedAssetIds().includes(assetId)),
  );

  function showPanorama(texture: ThreeModule.Texture, assetId: string, sharp: boolean): void {
    if (!viewer) return;
    viewer.showPanoramaTexture(texture, assetId);
    if (sharp) {
      sharpShown = true;
      // The big upload starts now, so the next frame only has to draw.
      viewer.uploadTexture(texture);
    }
  }

  const video = createVideoPanoramas({
    THREE: () => three,
    controls: { container: el.videoControls, play: el.videoPlayToggle, sound: el.videoSoundToggle },
    crossOrigin,
    showTexture: (texture, assetId) => showPanorama(texture, assetId, true),
    prepareTexture,
    onSound: (audible) => seams.chrome.onVideoSound(audible),
  });

  const panoramas = createPanoramaLoader<ThreeModule.Texture>({
    state,
    cache,
    assetById,
    sourceForAsset,
    variantsFor: (assetId) => variants[assetId],
    prefersLightPanoramas,
    isVrActive,
    loadPlainTexture: (address) => {
      const early = earlyPreviews.get(address);
      earlyPreviews.delete(address);
      return loadTexture(address, early);
    },
    releaseTexture: (texture) => (viewer ? viewer.releaseTexture(texture) : disposeTexture(texture)),
    showTexture: (texture, assetId) => showPanorama(texture, assetId, cache.loadedTexture(assetId) === texture),
    stopPanoramaVideo: video.stopPanoramaVideo,
    loadVideoPanorama: video.loadVideoPanorama,
    showError,
  });

  const earlyView = createEarlyView(el.stage, view);
  let earlyPreviewSettled: Promise<void> = Promise.resolve();

  /**
   * Starts fetching the first scene's preview while three.js is still loading, and shows it on the early
   * view as soon as it is decoded if the renderer has not drawn the scene by then.
   */
  function warmFirstPreview(scene: Scene | undefined): void {
    const asset = activeAssetFor(scene);
    if (!scene || !asset || isVideoPanorama(asset)) return;
    const previewAsset = assetById(variants[asset.id]?.preview);
    const previewAddress = previewAsset ? sourceForAsset(previewAsset) : "";
    if (!previewAddress) return;
    const image = loadImageElement(previewAddress);
    earlyPreviews.set(previewAddress, loadPicture(previewAddress, image));
    // The early view reads the image element itself: its pixels are at hand without the GPU.
    const shown = image.then(
      (picture) => {
        const stillFirst = state.activeScene === null || state.activeScene.id === scene.id;
        if (stillFirst && !sharpShown && !isVrActive() && el.error.hidden && earlyView.show(scene.id, picture)) hideLoading();
      },
      () => undefined,
    );
    // A slow preview holds up nothing else for long.
    earlyPreviewSettled = Promise.race([shown, new Promise<void>((resolve) => window.setTimeout(resolve, EARLY_PREVIEW_WAIT_MS))]);
  }

  // ---- preloading -----------------------------------------------------------------------------
  const warmedModels = new Set<string>();
  function preloadConnected(scene: Scene): void {
    const targets = new Set<string>();
    for (const hotspot of scene.hotspots ?? []) {
      if (hotspot?.type === "navigation" && typeof hotspot.targetSceneId === "string") targets.add(hotspot.targetSceneId);
    }
    for (const id of targets) panoramas.preloadScenePanorama(sceneById(id));
    for (const hotspot of scene.hotspots ?? []) {
      const modelId = hotspot?.type === "object" ? hotspot.assetId : hotspot?.type === "info" ? hotspot.objectAssetId : undefined;
      const address = sourceForAsset(assetById(modelId));
      if (!address || warmedModels.has(address) || /^data:/i.test(address)) continue;
      warmedModels.add(address);
      // Only warms the browser's HTTP cache; a model is parsed afresh each time it opens.
      try {
        fetch(address).then((response) => response.arrayBuffer()).catch(() => undefined);
      } catch {
        // fetch refused outright (file: pages)
      }
    }
  }

  // ---- camera ---------------------------------------------------------------------------------
  function updateCamera(): void {
    view.pitch = clamp(view.pitch, -75, 75);
    viewer?.updateCamera();
    earlyView.redraw();
  }
  function resizeRenderer(): void {
    viewer?.resizeRenderer();
  }

  // ---- deep links -----------------------------------------------------------------------------
  function updateLocationForScene(sceneId: string): void {
    try {
      const { pathname, search } = window.location;
      window.history.replaceState(window.history.state, "", locationForScene(pathname, search, sceneId));
    } catch {
      // an embedding context may forbid history changes; the address then stays as it was
    }
  }
  function shareUrlForCurrentView(): string {
    return shareUrlForView(window.location.href, state.activeScene?.id, view);
  }

  // ---- phone motion ---------------------------------------------------------------------------
  function resetMotionAnchor(): void {
    motionAnchor = null;
  }
  function onOrientation(event: DeviceOrientationEvent): void {
    if (!motionOn || !three || event.alpha === null || drag) return;
    const THREE = three;
    const rad = Math.PI / 180;
    const screenAngle =
      (window.screen?.orientation?.angle as number | undefined) ??
      (typeof (window as { orientation?: number }).orientation === "number" ? (window as { orientation?: number }).orientation! : 0);
    const euler = new THREE.Euler((event.beta ?? 0) * rad, event.alpha * rad, -(event.gamma ?? 0) * rad, "YXZ");
    const quaternion = new THREE.Quaternion().setFromEuler(euler);
    quaternion.multiply(new THREE.Quaternion(-Math.SQRT1_2, 0, 0, Math.SQRT1_2));
    quaternion.multiply(new THREE.Quaternion().setFromAxisAngle(new THREE.Vector3(0, 0, 1), -screenAngle * rad));
    const direction = new THREE.Vector3(0, 0, -1).applyQuaternion(quaternion);
    const deviceYaw = Math.atan2(direction.x, -direction.z) / rad;
    const devicePitch = Math.asin(clamp(direction.y, -1, 1)) / rad;
    if (motionAnchor === null) motionAnchor = view.yaw - deviceYaw;
    view.yaw = deviceYaw + motionAnchor;
    view.pitch = clamp(devicePitch, -75, 75);
    updateCamera();
  }
  function setMotion(on: boolean): void {
    motionOn = on;
    resetMotionAnchor();
    if (el.motionToggle) {
      el.motionToggle.classList.toggle("active", on);
      el.motionToggle.setAttribute("aria-pressed", on ? "true" : "false");
    }
    if (on) window.addEventListener("deviceorientation", onOrientation);
    else window.removeEventListener("deviceorientation", onOrientation);
  }
  function wirePhoneMotion(): void {
    const button = el.motionToggle;
    if (!button) return;
    const wanted = project.viewer?.buttons?.motion !== false;
    button.hidden = !(wanted && "DeviceOrientationEvent" in window && coarsePointer);
    button.addEventListener("click", async () => {
      if (motionOn) {
        setMotion(false);
        return;
      }
      const request = (window.DeviceOrientationEvent as unknown as { requestPermission?: () => Promise<string> })
        ?.requestPermission;
      if (typeof request === "function") {
        try {
          const answer = await request.call(window.DeviceOrientationEvent);
          if (answer !== "granted") {
            seams.chrome.showToast(MOTION_REFUSED);
            return;
          }
        } catch {
          seams.chrome.showToast(MOTION_REFUSED);
          return;
        }
      }
      setMotion(true);
      seams.chrome.showToast(MOTION_ON);
    });
  }

  // ---- scene opening and transitions ----------------------------------------------------------
  const opener = createSceneOpener({
    sceneById,
    reducedMotion,
    hasActiveScene: () => state.activeScene !== null,
    isVrActive,
    setPendingCrossfade: (ms) => viewer?.setPendingCrossfade(ms),
    dipToBlack: (ms) => seams.vr.dipToBlack(ms),
    fadeBackIn: (ms) => seams.vr.fadeBackIn(ms),
    makeCurrent: (scene) => {
      if (!earlyView.showsScene(scene.id)) earlyView.remove();
      state.activeSceneId = scene.id;
      state.activeScene = scene;
      el.sceneName.textContent = typeof scene.name === "string" ? scene.name : "";
    },
    onSceneOpened: (scene) => {
      pauseAutoRotate();
      resetMotionAnchor();
      updateLocationForScene(scene.id);
      seams.chrome.onSceneOpened(scene);
    },
    closeMessagePanel: () => seams.panel.closeMessagePanel(),
    isScenePanoramaLoaded: (scene) => panoramas.isScenePanoramaLoaded(scene) || earlyView.showsScene(scene.id),
    showLoading,
    hideLoading,
    showError,
    hideError,
    beforeSceneContent: (scene) => {
      seams.hotspots.clearHotspots();
      seams.training.resetQuizUi();
      seams.chrome.refreshAiAssistant(scene);
      seams.chrome.renderOverviewMapIfOpen();
    },
    setView: (next) => {
      view.yaw = next.yaw;
      view.pitch = next.pitch;
      view.fov = next.fov;
      updateCamera();
    },
    loadPanorama: panoramas.loadPanorama,
    afterPanoramaShown: (scene) => {
      seams.hotspots.buildHotspots(scene);
      seams.hotspots.startSceneSounds(scene);
      seams.training.offerRoomQuiz(scene);
      preloadConnected(scene);
    },
    showArrivalTitle: (scene) => seams.vr.showArrivalTitle(scene),
  });
  const openScene = opener.openScene;

  function transitionSpeed(hotspot: Pick<Hotspot, "transitionSpeedMs">): number {
    return clamp(finiteOr(hotspot.transitionSpeedMs, 450), 200, 1000);
  }

  function animateFov(from: number, to: number, ms: number): Promise<void> {
    if (!(ms > 0)) {
      view.fov = to;
      updateCamera();
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      const startedAt = performance.now();
      const step = () => {
        const t = Math.min(1, (performance.now() - startedAt) / ms);
        view.fov = from + (to - from) * easeInOutQuad(t);
        updateCamera();
        if (t >= 1) resolve();
        else window.requestAnimationFrame(step);
      };
      window.requestAnimationFrame(step);
    });
  }

  async function runZoomTransition(hotspot: Hotspot): Promise<void> {
    const target = hotspot.targetSceneId ?? "";
    // An artificial zoom not tied to head movement causes motion sickness in a headset.
    if (isVrActive()) return openScene(target, { arrivalView: hotspot.targetView });
    const half = transitionSpeed(hotspot) / 2;
    const zoomIn = Math.max(15, view.fov * 0.3);
    await animateFov(view.fov, zoomIn, half);
    await openScene(target, { arrivalView: hotspot.targetView });
    const goal = view.fov;
    view.fov = zoomIn;
    updateCamera();
    await animateFov(zoomIn, goal, half);
  }

  function sceneFadeLayer(): HTMLElement {
    if (!fadeLayer) {
      fadeLayer = document.createElement("div");
      fadeLayer.className = "scene-fade";
      fadeLayer.setAttribute("aria-hidden", "true");
      el.stage.insertAdjacentElement("afterend", fadeLayer);
    }
    return fadeLayer;
  }

  async function runFadeTransition(sceneId: string, arrivalView: Partial<View> | undefined, durationMs: number): Promise<void> {
    if (isVrActive()) return openScene(sceneId, { arrivalView });
    const half = Math.max(0, finiteOr(durationMs, 450)) / 2;
    const layer = sceneFadeLayer();
    layer.style.transitionDuration = `${reducedMotion ? 0 : half}ms`;
    layer.classList.add("dark");
    await new Promise((resolve) => window.setTimeout(resolve, half));
    try {
      await openScene(sceneId, { arrivalView });
    } finally {
      layer.classList.remove("dark");
    }
  }

  // ---- camera control -------------------------------------------------------------------------
  function wireStage(): void {
    const stage = el.stage;
    stage.addEventListener("pointerdown", (event) => {
      swallowClick = false;
      if (seams.vr.isDesktopStereo()) seams.vr.handleStereoPointerDown(event);
      if (!seams.vr.isWorldPanelOpen()) drag = { x: event.clientX, y: event.clientY, yaw: view.yaw, pitch: view.pitch };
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
        updateCamera();
      } else if (!seams.vr.isDesktopStereo() && event.pointerType !== "touch") {
        seams.hotspots.trackHighlightUnderPointer(event);
      }
    });
    const endPress = (event: PointerEvent, cancelled: boolean) => {
      if (press && !cancelled && Math.hypot(event.clientX - press.x, event.clientY - press.y) > 6) swallowClick = true;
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
      if (seams.vr.isDesktopStereo()) {
        seams.vr.handleStereoClick(event);
        return;
      }
      if (!seams.welcome.isOpen()) seams.hotspots.activateUnderPointer(event);
    });
    stage.addEventListener(
      "wheel",
      (event) => {
        event.preventDefault();
        pauseAutoRotate();
        if (seams.vr.isDesktopStereo() && seams.vr.handleStereoWheel(event)) return;
        view.fov = clamp(view.fov + Math.sign(event.deltaY) * 4, 38, 95);
        updateCamera();
      },
      { passive: false },
    );
  }

  function isTypingTarget(target: EventTarget | null): boolean {
    const element = target as HTMLElement | null;
    if (!element || typeof element.tagName !== "string") return false;
    return /^(INPUT|TEXTAREA|SELECT)$/.test(element.tagName) || element.isContentEditable;
  }

  function onKey(event: KeyboardEvent): void {
    if (event.key === "Escape") {
      seams.panel.closeMessagePanel();
      seams.panel.onEscape();
    } else if (!isTypingTarget(event.target)) {
      if (event.key === "ArrowLeft") view.yaw -= 8;
      else if (event.key === "ArrowRight") view.yaw += 8;
      else if (event.key === "ArrowUp") view.pitch += 5;
      else if (event.key === "ArrowDown") view.pitch -= 5;
    }
    updateCamera();
  }

  function wireVisitorInput(): void {
    // Captured before any other handler, so every press counts as view interaction.
    window.addEventListener("pointerdown", pauseAutoRotate, true);
    window.addEventListener("keydown", pauseAutoRotate, true);
    window.addEventListener(
      "pointerup",
      () => {
        pauseAutoRotate();
        resetMotionAnchor();
      },
      true,
    );
    seams.chrome.wireVisitorInput();
  }

  // ---- auto-rotation and the frame loop -------------------------------------------------------
  function stepAutoRotate(now: number): void {
    const elapsed = lastFrameAt === null ? 0 : Math.min(100, now - lastFrameAt);
    lastFrameAt = now;
    if (seams.welcome.isOpen() && seams.welcome.rotatesBackground()) {
      if (!drag && pageVisible() && !isLoadingShown() && !reducedMotion) {
        view.yaw += (WELCOME_ROTATE_DEGREES_PER_SECOND * elapsed) / 1000;
        updateCamera();
      }
      return;
    }
    const rotating =
      project.viewer?.autoRotate === true &&
      !seams.guided.isActive() &&
      !motionOn &&
      !drag &&
      pageVisible() &&
      seams.chrome.isChromeVisible() &&
      !seams.welcome.isOpen() &&
      !isVrActive() &&
      !isLoadingShown() &&
      !seams.panel.isMessageOpen() &&
      now - lastViewInteraction >= AUTO_ROTATE_IDLE_MS;
    if (rotating) {
      view.yaw += (AUTO_ROTATE_DEGREES_PER_SECOND * elapsed) / 1000;
      updateCamera();
    }
  }

  const frameCallbacks = installPluginHooks.frameCallbacks();

  function renderFrame(): void {
    if (!viewer) return;
    const now = performance.now();
    const presenting = viewer.renderer.xr.isPresenting;
    seams.chrome.updateChromeVisibility();
    stepAutoRotate(now);
    seams.hotspots.stepFloorArrows(now);
    seams.chrome.stepFloorplanRadar(now);
    seams.guided.step(now);
    if (!presenting) resizeRenderer();
    seams.vr.applyVrState();
    if (presenting) seams.vr.stepControllers(now);
    seams.vr.stepComfortFade(now);
    const vrActive = isVrActive();
    if (vrActive) seams.vr.stepVrPieces(now);
    const stereo = seams.vr.isDesktopStereo();
    if (stereo) seams.vr.stepGaze(now);
    seams.hotspots.stepVrHotspotMotion(now);
    viewer.stepCrossfade(now);
    seams.hotspots.stepSceneSounds(now);
    if (vrActive) seams.vr.stepHoverSprites(now);
    seams.hotspots.stepHighlightGlow(now);
    if (stereo) seams.vr.renderStereo();
    else if (seams.welcome.isLittlePlanetShowing()) seams.welcome.renderLittlePlanet();
    else if (!earlyView.showsScene(state.activeSceneId ?? "") || sharpShown || vrActive) {
      viewer.render();
      earlyView.remove();
    }
    seams.hotspots.layoutHotspots();
    for (const callback of [...frameCallbacks()]) {
      try {
        if (typeof callback === "function") callback();
      } catch (error) {
        console.error(error);
      }
    }
  }

  // ---- start ----------------------------------------------------------------------------------
  async function start(linkedView: View | null): Promise<void> {
    try {
      // The renderer's context is made while three.js is still loading (starting WebGL can hold the page
      // for a good while), but after the early view had its chance to show the first scene and was painted
      // (making the full-size drawing buffer holds the page for a moment).
      const context = earlyPreviewSettled.then(afterNextPaint).then(() => createRendererContext(el.canvas, el.stage));
      const THREE = await modules.loadThree();
      three = THREE;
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
      seams.vr.setupControllers(THREE, created.renderer, created.tourScene);
      seams.vr.startBackgroundBuild();
      resizeRenderer();
      created.prepareSphereShader();
      created.renderer.setAnimationLoop(renderFrame);
      if (state.activeSceneId) await openScene(state.activeSceneId, linkedView ? { arrivalView: linkedView } : {});
      seams.chrome.offerFirstVisitHint();
    } catch (error) {
      showError(error instanceof Error && error.message ? error.message : START_FAILED);
      seams.welcome.hide();
    }
  }

  const core: TourCore = {
    inputs,
    project,
    reducedMotion,
    view,
    activeScene: () => state.activeScene,
    openScene,
    runZoomTransition,
    runFadeTransition,
    transitionSpeed,
    updateCamera,
    resizeRenderer,
    showError,
    hideError,
    pauseAutoRotate,
    shareUrlForCurrentView,
    loadThree: modules.loadThree,
    getModelRuntime: modules.getModelRuntime,
    createModuleUrl,
    isVrActive,
    viewer: () => viewer,
    chooseTheme,
    sceneById,
    assetById,
    sourceForAsset,
    activeAssetFor,
    getProjectAreas,
    getSceneAreaId,
    getSceneThumbnailSource,
    elements: el,
  };
  tour = core;

  // Order of work at page load: wire the interface, read the deep link, then start the viewer.
  seams.chrome.wireOverviewMapAndAssistant();
  seams.vr.wireDockConstants();
  seams.chrome.wireFullscreen();
  wireStage();
  seams.vr.wireEnterButton();
  seams.chrome.wireRestartAndTraining();
  seams.chrome.wireVisitorExperience();
  wirePhoneMotion();
  seams.guided.wire();
  wireVisitorInput();
  seams.chrome.wireSceneExtras();
  seams.welcome.wire();

  const linkedSceneId = sceneIdFromLocation(window.location.hash, (id) => sceneById(id) !== undefined);
  const linkedView = linkedSceneId ? viewFromLocation(window.location.hash) : null;
  if (linkedSceneId) state.activeSceneId = linkedSceneId;

  window.addEventListener("keydown", onKey);
  seams.vr.wireFullscreenExit();
  window.addEventListener("resize", resizeRenderer);

  // The first scene's preview, three.js and the first scene's picture are all asked for before the
  // renderer starts (its start blocks the page for a while on some machines).
  const firstScene = state.activeSceneId ? sceneById(state.activeSceneId) : undefined;
  if (firstScene) Object.assign(view, startingView(linkedView ?? firstScene.initialView));
  warmFirstPreview(firstScene);
  modules.loadThree().catch(() => undefined);
  panoramas.preloadScenePanorama(firstScene);
  void start(linkedView);
  installPluginHooks.viewAndAssistant({
    getView: () => ({ yaw: view.yaw, pitch: view.pitch, fov: view.fov }),
    setView: (next) => {
      pauseAutoRotate();
      if (Number.isFinite(next?.yaw)) view.yaw = next.yaw as number;
      if (Number.isFinite(next?.pitch)) view.pitch = clamp(next.pitch as number, -75, 75);
      if (Number.isFinite(next?.fov)) view.fov = clamp(next.fov as number, 38, 95);
      updateCamera();
    },
    getActiveScene: () => state.activeScene,
    updateAiAssistant: (scene) => seams.chrome.updateAiAssistant(scene),
    automation: { openScene, runZoomTransition, runFadeTransition, shareUrlForCurrentView },
  });
  return core;
}
