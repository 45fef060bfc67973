// The VR world panel: a hotspot's card floating in front of the visitor and, hung below it as one
// panel, a frame with the hotspot's 3D model, picture (or gallery) or document page, its controls drawn
// into the frame's picture. Every asynchronous load carries a number from its own counter (panel loads,
// page renders, gallery loads): the newest request wins, and what an older one brings is released.
import type * as ThreeModule from "three";
import type { Hotspot } from "../../model";
import { clamp } from "../core/utils";
import { explodeParts, findPartLabel, type ExplodePart } from "../panels/parts";
import { nameLabelPicture } from "../vr/pictures";
import {
  aimThroughView, aspectOf, canvasTexture, type HeadPose, headPose, isShownInTree, isWithin, overlayMaterial, regionOfHit,
  setRegions, type VrPointer, type VrRayTargetProvider, VR_RENDER_ORDER, createVrCanvas, type VrCanvas, firstShownHit,
} from "../vr/toolkit";
import {
  clampZoom, fitIntoBox, pagerLabel, stepDocumentPage, stepGalleryIndex, type VrContentKind, type VrPanelContent, vrFrameLayout,
  VR_PANEL, loadingText,
} from "./content";
import { buildVrModelBackdropTexture, buildVrPanelCardTexture, drawLoadingCard, loadingBarColour, LOADING } from "./pictures";

type Three = typeof ThreeModule;
type Object3D = ThreeModule.Object3D;
type PlaneMesh = ThreeModule.Mesh<ThreeModule.PlaneGeometry, ThreeModule.MeshBasicMaterial>;

/** A picture the panel can put on a plane (an image, a canvas, or a test's stand-in). */
export interface VrPictureSource {
  width: number;
  height: number;
}

export interface VrPdfDocument {
  numPages: number;
  destroy(): unknown;
}

/** How the panel gets its content; the page's loaders by default, deferred fakes in tests. */
export interface VrPanelLoaders {
  model(address: string, progress: (loaded: number, total: number | null) => void): Promise<Object3D>;
  /** A picture, or null when it cannot be loaded. */
  image(address: string): Promise<VrPictureSource | null>;
  /** The document, or null without pdf.js or when it cannot be read. */
  openDocument(address: string): Promise<VrPdfDocument | null>;
  renderPage(document: VrPdfDocument, pageNumber: number, width: number): Promise<VrPictureSource>;
}

export interface VrPanelDeps {
  THREE: Three;
  tourScene(): ThreeModule.Scene | null;
  camera(): ThreeModule.Camera | null;
  isStereo(): boolean;
  content(hotspot: Hotspot): VrPanelContent;
  loaders: VrPanelLoaders;
  tourAccent(): string;
  /** Full screen hides the page header and the panorama sphere. */
  setFullscreenLook(on: boolean): void;
  /** The desktop stereo part tooltip. */
  tooltip(): HTMLElement | null;
  stageRect(): DOMRect | null;
  /** A click position mapped into its eye half, −1..1 on both axes. */
  clickInEye(x: number, y: number): { x: number; y: number } | null;
  requestRender(): void;
  now(): number;
}

interface ModelLoad {
  kind: "model";
  holder: ThreeModule.Group;
  parts: ExplodePart[];
  frameSize: number;
  holderScale: number;
}
interface FlatLoad {
  kind: "image" | "document";
  plane: PlaneMesh;
  document: VrPdfDocument | null;
  pageCount: number;
}
type Loaded = ModelLoad | FlatLoad;

interface Frame {
  mesh: PlaneMesh;
  /** Flat content lies over the backdrop: its controls are a plane of their own in front of it. */
  controls: PlaneMesh | null;
  width: number;
  height: number;
  accent: string;
  hasExplode: boolean;
  pager: string | null;
  dockedY: number;
  /** Where the content sits relative to the frame's centre (a gallery's picture is a little lower). */
  contentOffsetY: number;
  contentDockedY: number;
  drawn: string;
}

interface Loading {
  mesh: PlaneMesh;
  picture: VrCanvas | null;
  kind: VrContentKind;
  fraction: number | null;
  building: boolean;
  colour: string;
  drawnAt: number;
}

const LOADING_REDRAW_MS = 80;
const AUTO_TURN = 0.006;
const GRAB_GAIN = 2.2;
const DRAG_GAIN = 0.01;
const CONTENT_ORDER = VR_RENDER_ORDER.worldPanel + 0.2;

/** Frees everything a loaded model holds: geometries, materials and every picture they use. */
export function disposeDeep(root: Object3D | null | undefined): void {
  if (!root) return;
  root.removeFromParent();
  root.traverse((node) => {
    const withParts = node as Object3D & { geometry?: ThreeModule.BufferGeometry; material?: ThreeModule.Material | ThreeModule.Material[] };
    withParts.geometry?.dispose();
    const materials = Array.isArray(withParts.material) ? withParts.material : withParts.material ? [withParts.material] : [];
    for (const material of materials) {
      for (const value of Object.values(material)) {
        if (value && typeof value === "object" && (value as ThreeModule.Texture).isTexture) (value as ThreeModule.Texture).dispose();
      }
      material.dispose();
    }
  });
}

/** Closes a pdf.js document; a failure to close leaves nothing else undone. */
function closeDocument(document: VrPdfDocument): void {
  try {
    void Promise.resolve(document.destroy()).catch(() => undefined);
  } catch {
    // Already closed.
  }
}

function pictureTexture(THREE: Three, source: VrPictureSource): ThreeModule.Texture {
  if (typeof HTMLCanvasElement !== "undefined" && source instanceof HTMLCanvasElement) return canvasTexture(THREE, source);
  const texture = new THREE.Texture(source as unknown as HTMLImageElement);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = true;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.magFilter = THREE.LinearFilter;
  texture.needsUpdate = true;
  return texture;
}

export function createVrWorldPanel(deps: VrPanelDeps) {
  const { THREE } = deps;
  const raycaster = new THREE.Raycaster();
  const hits: ThreeModule.Intersection[] = [];
  const head = {} as HeadPose;
  const forward = new THREE.Vector3();
  const quaternion = new THREE.Quaternion();

  let group: ThreeModule.Group | null = null;
  let hotspot: Hotspot | null = null;
  let card: PlaneMesh | null = null;
  let cardHeight = 0;
  let frame: Frame | null = null;
  let content: Object3D | null = null;
  let kind: VrContentKind | null = null;
  let loading: Loading | null = null;
  let partLabel: ThreeModule.Sprite | null = null;
  let partLabelText = "";

  let loadNumber = 0;
  let renderNumber = 0;
  let galleryNumber = 0;

  // Model state.
  let zoom = 1;
  let baseScale = 1;
  let exploded = false;
  let fullscreen = false;
  let parts: ExplodePart[] = [];
  let interacted = false;
  let mouseDrag: { x: number; y: number; yaw: number; pitch: number } | null = null;
  let grab: { index: number; source: Object3D; rayYaw: number; rayPitch: number; yaw: number; pitch: number } | null = null;

  // Document and gallery state.
  let pdf: VrPdfDocument | null = null;
  let page = 0;
  let pageCount = 0;
  let gallery: string[] = [];
  let galleryIndex = 0;
  /** The box every gallery picture and document page is fitted into: the first one's plane. */
  let flatBox: { width: number; height: number } | null = null;

  function ensureGroup(): ThreeModule.Group | null {
    const scene = deps.tourScene();
    if (!scene) return null;
    if (!group) {
      group = new THREE.Group();
      group.renderOrder = VR_RENDER_ORDER.worldPanel;
      group.visible = false;
      // glTF models use physically based materials, black in the otherwise unlit tour scene.
      const hemisphere = new THREE.HemisphereLight(0xffffff, 0x334155, 1.8);
      const key = new THREE.DirectionalLight(0xffffff, 2.4);
      key.position.set(3, 4, 5);
      const fill = new THREE.DirectionalLight(0xffffff, 0.7);
      fill.position.set(-4, 2, -3);
      group.add(hemisphere, key, fill);
    }
    if (group.parent !== scene) scene.add(group);
    return group;
  }

  /** 1.4 along the camera's direction, with the camera's orientation. */
  function positionVrPanelAtCamera(): void {
    const camera = deps.camera();
    if (!group || !camera) return;
    camera.updateMatrixWorld();
    camera.getWorldPosition(group.position);
    camera.getWorldDirection(forward);
    group.position.addScaledVector(forward, VR_PANEL.distance);
    camera.getWorldQuaternion(quaternion);
    group.quaternion.copy(quaternion);
  }

  function isOpen(): boolean {
    return group !== null && group.visible && hotspot !== null;
  }

  // ---- pieces -------------------------------------------------------------------------------------

  function flatPlane(source: VrPictureSource, box?: { width: number; height: number }): PlaneMesh {
    const size = fitIntoBox(source.height / (source.width || 1), box?.width, box?.height);
    const material = overlayMaterial(THREE, { map: pictureTexture(THREE, source), doubleSided: true });
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(size.width, size.height), material) as PlaneMesh;
    mesh.renderOrder = CONTENT_ORDER;
    return mesh;
  }

  function frameKey(): string {
    return [fullscreen, exploded, frame?.hasExplode, frame?.pager].join("|");
  }

  function drawFrame(): void {
    if (!frame) return;
    const key = frameKey();
    if (key === frame.drawn) return;
    frame.drawn = key;
    const options = { width: frame.width, height: frame.height, fullscreen, accent: frame.accent, hasExplode: frame.hasExplode, exploded, pager: frame.pager };
    const paint = (mesh: PlaneMesh, layer: "all" | "backdrop" | "controls") => {
      const made = buildVrModelBackdropTexture({ ...options, layer });
      const old = mesh.material.map;
      mesh.material.map = made.picture ? canvasTexture(THREE, made.picture.canvas) : null;
      mesh.material.needsUpdate = true;
      old?.dispose();
      return made.regions;
    };
    if (frame.controls) {
      paint(frame.mesh, "backdrop");
      setRegions(frame.controls, paint(frame.controls, "controls"));
    } else {
      setRegions(frame.mesh, paint(frame.mesh, "all"));
    }
    deps.requestRender();
  }

  function showLoading(contentKind: VrContentKind, accent: string): void {
    if (!group || !card) return;
    const picture = createVrCanvas(LOADING.width, LOADING.height, 1);
    const material = overlayMaterial(THREE, { map: picture ? canvasTexture(THREE, picture.canvas, { mipmaps: false }) : null, doubleSided: true });
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(VR_PANEL.cardWidth, VR_PANEL.cardWidth * (LOADING.height / LOADING.width)), material) as PlaneMesh;
    mesh.renderOrder = VR_RENDER_ORDER.worldPanel;
    const height = VR_PANEL.cardWidth * (LOADING.height / LOADING.width);
    mesh.position.set(0, VR_PANEL.cardTop - cardHeight - height / 2, VR_PANEL.depth);
    group.add(mesh);
    loading = { mesh, picture, kind: contentKind, fraction: null, building: false, colour: loadingBarColour(accent, deps.tourAccent()), drawnAt: -Infinity };
    redrawLoading(deps.now(), true);
  }

  function redrawLoading(at: number, force = false): void {
    if (!loading || !loading.picture) return;
    if (!force && at - loading.drawnAt < LOADING_REDRAW_MS) return;
    loading.drawnAt = at;
    drawLoadingCard(loading.picture, loadingText(loading.kind, loading.fraction, loading.building), loading.building ? null : loading.fraction, loading.colour, at);
    const map = loading.mesh.material.map;
    if (map) map.needsUpdate = true;
  }

  function removeLoading(): void {
    if (!loading) return;
    disposeDeep(loading.mesh);
    loading = null;
  }

  function release(loaded: Loaded | null): void {
    if (!loaded) return;
    if (loaded.kind === "model") disposeDeep(loaded.holder);
    else {
      disposeDeep(loaded.plane);
      if (loaded.document) closeDocument(loaded.document);
    }
  }

  /** Removes and frees the card, the frame and the content; cancels page renders; closes the document. */
  function releaseContent(): void {
    removeLoading();
    disposeDeep(card);
    card = null;
    if (frame) {
      disposeDeep(frame.mesh);
      disposeDeep(frame.controls);
    }
    frame = null;
    disposeDeep(content);
    content = null;
    kind = null;
    renderNumber += 1;
    galleryNumber += 1;
    if (pdf) closeDocument(pdf);
    pdf = null;
    page = 0;
    pageCount = 0;
    gallery = [];
    galleryIndex = 0;
    flatBox = null;
    parts = [];
  }

  function resetModelState(): void {
    mouseDrag = null;
    grab = null;
    zoom = 1;
    exploded = false;
    parts = [];
    interacted = false;
    fullscreen = false;
    // A panel opened straight over a full-screen one brings the header and the panorama back too.
    deps.setFullscreenLook(false);
    hidePartLabel();
    hideTooltip();
  }

  // ---- loading the attachment -----------------------------------------------------------------

  async function attachModel(address: string, number: number): Promise<ModelLoad | null> {
    const model = await deps.loaders.model(address, (loaded, total) => {
      if (number !== loadNumber || !loading) return;
      loading.fraction = total && total > 0 ? loaded / total : null;
    });
    if (number === loadNumber && loading) {
      loading.fraction = 1;
      loading.building = true;
      redrawLoading(deps.now(), true);
    }
    const box = new THREE.Box3().setFromObject(model);
    const size = box.getSize(new THREE.Vector3());
    const centre = box.getCenter(new THREE.Vector3());
    const largest = Math.max(size.x, size.y, size.z) || 1;
    const spacing = largest * 0.16;
    const found = explodeParts(model, spacing);
    const layers = found.map((part) => part.layerIndex);
    const spread = found.length > 0 ? spacing * (Math.max(...layers) - Math.min(...layers)) : 0;
    // The model is centred in its own units and the holder is scaled: offsetting by the centre after
    // scaling would push a large model off the frame.
    model.position.sub(centre);
    const holder = new THREE.Group();
    holder.add(model);
    const holderScale = VR_PANEL.modelSize / largest;
    holder.scale.setScalar(holderScale);
    return { kind: "model", holder, parts: found, frameSize: size.length() + spread, holderScale };
  }

  async function attachImage(address: string): Promise<FlatLoad | null> {
    const picture = await deps.loaders.image(address);
    if (!picture) return null;
    return { kind: "image", plane: flatPlane(picture), document: null, pageCount: 0 };
  }

  async function attachDocument(address: string): Promise<FlatLoad | null> {
    const document = await deps.loaders.openDocument(address);
    if (!document) return null;
    try {
      const first = await deps.loaders.renderPage(document, 1, 1400);
      return { kind: "document", plane: flatPlane(first), document, pageCount: Math.max(1, document.numPages | 0) };
    } catch {
      closeDocument(document);
      return null;
    }
  }

  function attach(contentKind: VrContentKind, address: string, number: number): Promise<Loaded | null> {
    if (contentKind === "model") return attachModel(address, number);
    if (contentKind === "image") return attachImage(address);
    return attachDocument(address);
  }

  /** Lays out what was loaded below the card and builds its frame. */
  function place(loaded: Loaded, accent: string): void {
    if (!group) return;
    kind = loaded.kind;
    let layout;
    let contentOffsetY = 0;
    if (loaded.kind === "model") {
      content = loaded.holder;
      parts = loaded.parts;
      layout = vrFrameLayout(cardHeight, { kind: "model", frameSize: loaded.frameSize, holderScale: loaded.holderScale });
      baseScale = loaded.holderScale * layout.contentScale;
    } else {
      content = loaded.plane;
      const geometry = loaded.plane.geometry.parameters;
      flatBox = { width: geometry.width, height: geometry.height };
      if (loaded.kind === "document") {
        pdf = loaded.document;
        pageCount = loaded.pageCount;
        page = 0;
      }
      layout = vrFrameLayout(cardHeight, { kind: "flat", planeWidth: geometry.width, planeHeight: geometry.height, galleryCount: gallery.length });
      baseScale = layout.contentScale;
      contentOffsetY = layout.contentY - layout.frameY;
    }
    content.scale.setScalar(baseScale * zoom);
    content.position.set(0, layout.contentY, layout.contentZ);
    group.add(content);
    const pager = kind === "document" ? pagerLabel(page, pageCount) : kind === "image" && gallery.length > 1 ? pagerLabel(galleryIndex, gallery.length) : null;
    // Depth-tested (unlike the card), so a model floating in front of it is never painted over.
    const material = overlayMaterial(THREE, { doubleSided: true });
    material.depthTest = true;
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(layout.frameWidth, layout.frameHeight), material) as PlaneMesh;
    mesh.renderOrder = VR_RENDER_ORDER.worldPanel;
    mesh.position.set(0, layout.frameY, VR_PANEL.depth);
    group.add(mesh);
    let controls: PlaneMesh | null = null;
    if (kind !== "model") {
      controls = new THREE.Mesh(new THREE.PlaneGeometry(layout.frameWidth, layout.frameHeight), overlayMaterial(THREE, { doubleSided: true })) as PlaneMesh;
      controls.renderOrder = CONTENT_ORDER + 0.1;
      controls.position.set(0, layout.frameY, layout.contentZ + 0.005);
      group.add(controls);
    }
    frame = {
      mesh, controls, width: layout.frameWidth, height: layout.frameHeight, accent, hasExplode: kind === "model" && parts.length >= 2, pager,
      dockedY: layout.frameY, contentOffsetY, contentDockedY: layout.contentY, drawn: "",
    };
    drawFrame();
  }

  // ---- opening and closing --------------------------------------------------------------------

  async function showVrWorldPanel(next: Hotspot): Promise<void> {
    if (!ensureGroup() || !group) return;
    // Whatever an earlier panel is still loading is stale from here on.
    loadNumber += 1;
    hotspot = next;
    releaseContent();
    group.visible = true;
    positionVrPanelAtCamera();
    resetModelState();
    const shown = deps.content(next);
    gallery = shown.gallery;
    galleryIndex = 0;
    const attached = shown.attachment !== null;
    const made = buildVrPanelCardTexture(shown.title, shown.description, shown.accent, attached);
    cardHeight = VR_PANEL.cardWidth * (made.height / made.width);
    const material = overlayMaterial(THREE, { map: made.picture ? canvasTexture(THREE, made.picture.canvas) : null, doubleSided: true });
    card = new THREE.Mesh(new THREE.PlaneGeometry(VR_PANEL.cardWidth, cardHeight), material) as PlaneMesh;
    card.renderOrder = VR_RENDER_ORDER.worldPanel;
    card.position.set(0, attached ? VR_PANEL.cardTop - cardHeight / 2 : 0, VR_PANEL.depth);
    setRegions(card, made.regions);
    group.add(card);
    deps.requestRender();
    if (!shown.attachment) return;
    const number = loadNumber;
    showLoading(shown.attachment.kind, shown.accent);
    let loaded: Loaded | null = null;
    try {
      loaded = await attach(shown.attachment.kind, shown.attachment.address, number);
    } catch {
      loaded = null;
    }
    if (number !== loadNumber || hotspot !== next) {
      // Content for a panel that was closed or replaced never enters the panel's state.
      release(loaded);
      return;
    }
    removeLoading();
    if (loaded) place(loaded, shown.accent);
    deps.requestRender();
  }

  function hideVrWorldPanel(): void {
    loadNumber += 1;
    const wasShown = group?.visible === true;
    hotspot = null;
    exploded = false;
    fullscreen = false;
    parts = [];
    interacted = false;
    grab = null;
    mouseDrag = null;
    hideTooltip();
    deps.setFullscreenLook(false);
    hidePartLabel();
    releaseContent();
    if (group) group.visible = false;
    if (wasShown) deps.requestRender();
  }

  // ---- controls -------------------------------------------------------------------------------

  function applyContentScale(): void {
    if (content) content.scale.setScalar(baseScale * zoom);
    deps.requestRender();
  }

  function zoomVrModelBy(step: number): void {
    if (!content) return;
    zoom = clampZoom(zoom + step);
    applyContentScale();
  }

  function setFullscreen(on: boolean): void {
    if (!content || !frame || on === fullscreen) return;
    fullscreen = on;
    zoom = on ? VR_PANEL.fullscreenZoom : 1;
    applyContentScale();
    for (const piece of [frame.mesh, frame.controls]) {
      if (!piece) continue;
      piece.scale.setScalar(on ? zoom : 1);
      // Grown from its docked place below the card, the frame's top would leave the view: centre it.
      piece.position.y = on ? 0 : frame.dockedY;
    }
    content.position.y = on ? frame.contentOffsetY * zoom : frame.contentDockedY;
    if (card) card.visible = !on;
    deps.setFullscreenLook(on);
    drawFrame();
  }

  function setExploded(on: boolean): void {
    if (!frame?.hasExplode || on === exploded) return;
    exploded = on;
    if (on) interacted = true;
    else {
      hidePartLabel();
      hideTooltip();
    }
    drawFrame();
  }

  async function stepDocument(step: number): Promise<void> {
    if (kind !== "document" || !pdf) return;
    const next = stepDocumentPage(page, step, pageCount);
    if (next === null) return;
    renderNumber += 1;
    const number = renderNumber;
    const document = pdf;
    let picture: VrPictureSource | null = null;
    try {
      picture = await deps.loaders.renderPage(document, next + 1, 1400);
    } catch {
      picture = null;
    }
    if (!picture || number !== renderNumber || kind !== "document" || pdf !== document) return;
    page = next;
    replaceFlatPicture(picture);
    if (frame) frame.pager = pagerLabel(page, pageCount);
    drawFrame();
  }

  async function stepGallery(step: number): Promise<void> {
    if (kind !== "image" || gallery.length < 2) return;
    const index = stepGalleryIndex(galleryIndex, step, gallery.length);
    galleryNumber += 1;
    const number = galleryNumber;
    const shownContent = content;
    let picture: VrPictureSource | null = null;
    try {
      picture = await deps.loaders.image(gallery[index]);
    } catch {
      picture = null;
    }
    if (!picture || number !== galleryNumber || content !== shownContent || kind !== "image") return;
    galleryIndex = index;
    replaceFlatPicture(picture);
    if (frame) frame.pager = pagerLabel(galleryIndex, gallery.length);
    drawFrame();
  }

  /** A new page or picture in the same plane, fitted inside the first one's box at its own aspect. */
  function replaceFlatPicture(picture: VrPictureSource): void {
    const plane = content as PlaneMesh | null;
    if (!plane || !flatBox) return;
    const size = fitIntoBox(picture.height / (picture.width || 1), flatBox.width, flatBox.height);
    plane.geometry.dispose();
    plane.geometry = new THREE.PlaneGeometry(size.width, size.height);
    const old = plane.material.map;
    plane.material.map = pictureTexture(THREE, picture);
    plane.material.needsUpdate = true;
    old?.dispose();
    deps.requestRender();
  }

  function performVrPanelAction(name: string | null | undefined): boolean {
    switch (name) {
      case "close":
        hideVrWorldPanel();
        return true;
      case "fullscreen":
        setFullscreen(!fullscreen);
        return true;
      case "zoomIn":
        zoomVrModelBy(VR_PANEL.zoomStep);
        return true;
      case "zoomOut":
        zoomVrModelBy(-VR_PANEL.zoomStep);
        return true;
      case "explode":
        setExploded(!exploded);
        return true;
      case "prevPage":
      case "nextPage": {
        const step = name === "prevPage" ? -1 : 1;
        if (kind === "image") void stepGallery(step);
        else void stepDocument(step);
        return true;
      }
      default:
        return false;
    }
  }

  // ---- rays -----------------------------------------------------------------------------------

  function targets(): Object3D[] {
    if (!isOpen()) return [];
    const list: Object3D[] = [];
    // A hidden card (full screen) catches nothing: its close region is not there to be hit.
    for (const piece of [card, frame?.controls ?? null, frame?.mesh ?? null, content]) if (piece && isShownInTree(piece)) list.push(piece);
    return list;
  }

  /** The control a hit lands on: the region of the card's or the frame's picture under it. */
  function resolveVrPanelHit(hit: Pick<ThreeModule.Intersection, "object" | "uv"> | null | undefined): string | null {
    if (!hit || !isShownInTree(hit.object)) return null;
    const found = regionOfHit(hit);
    if (!found) return null;
    if (found.owner !== card && found.owner !== frame?.mesh && found.owner !== frame?.controls) return null;
    return found.region;
  }

  function onModelSurface(hit: ThreeModule.Intersection): boolean {
    return kind === "model" && content !== null && (isWithin(hit.object, content) || hit.object === frame?.mesh);
  }

  function raycastVrPanelFromController(source: Object3D): ThreeModule.Intersection | null {
    source.updateMatrixWorld();
    const origin = new THREE.Vector3().setFromMatrixPosition(source.matrixWorld);
    const direction = new THREE.Vector3(0, 0, -1).applyQuaternion(source.getWorldQuaternion(new THREE.Quaternion()));
    raycaster.set(origin, direction);
    return firstShownHit(raycaster, targets(), true, hits);
  }

  function raycastVrPanelAtEvent(event: { clientX: number; clientY: number }): ThreeModule.Intersection | null {
    const camera = deps.camera();
    const point = deps.clickInEye(event.clientX, event.clientY);
    if (!camera || !point) return null;
    aimThroughView(raycaster, camera, point.x, point.y);
    return firstShownHit(raycaster, targets(), true, hits);
  }

  function rayAngles(source: Object3D): { yaw: number; pitch: number } {
    source.getWorldQuaternion(quaternion);
    forward.set(0, 0, -1).applyQuaternion(quaternion);
    return { yaw: Math.atan2(forward.x, forward.z), pitch: Math.asin(clamp(forward.y, -1, 1)) };
  }

  function select(hit: ThreeModule.Intersection, pointer: VrPointer): void {
    const action = resolveVrPanelHit(hit);
    if (action) {
      performVrPanelAction(action);
      return;
    }
    if (pointer.source && onModelSurface(hit) && content) {
      const ray = rayAngles(pointer.source);
      grab = { index: pointer.index, source: pointer.source, rayYaw: ray.yaw, rayPitch: ray.pitch, yaw: content.rotation.y, pitch: content.rotation.x };
      interacted = true;
    }
  }

  function selectEnd(pointer: VrPointer): void {
    if (grab && grab.index === pointer.index) grab = null;
  }

  /** A select that missed the panel: ignored in full screen (only the controls act there). */
  function selectMissed(): boolean {
    return fullscreen;
  }

  function pointed(hit: ThreeModule.Intersection | null, pointer: VrPointer): void {
    if (pointer.kind === "click") return;
    if (!hit || !exploded || !content || !isWithin(hit.object, content)) {
      if (pointer.index === lastLabelPointer) hidePartLabel();
      return;
    }
    const name = findPartLabel(hit.object);
    if (!name) {
      if (pointer.index === lastLabelPointer) hidePartLabel();
      return;
    }
    lastLabelPointer = pointer.index;
    updateVrPartLabel(hit.point, name);
  }
  let lastLabelPointer = -1;

  const provider: VrRayTargetProvider = { targets, isOpen, select, selectEnd, selectMissed, pointed };

  // ---- part names -----------------------------------------------------------------------------

  function updateVrPartLabel(point: ThreeModule.Vector3, text: string): void {
    if (!group) return;
    if (!partLabel) {
      partLabel = new THREE.Sprite(new THREE.SpriteMaterial({ transparent: true, depthTest: false, depthWrite: false }));
      partLabel.renderOrder = VR_RENDER_ORDER.partLabel;
      partLabel.raycast = () => undefined;
    }
    if (partLabel.parent !== group) group.add(partLabel);
    if (text !== partLabelText) {
      partLabelText = text;
      const picture = nameLabelPicture(text);
      const old = partLabel.material.map;
      partLabel.material.map = picture ? canvasTexture(THREE, picture.canvas) : null;
      partLabel.material.needsUpdate = true;
      old?.dispose();
      partLabel.userData.aspect = picture ? aspectOf(picture.canvas) : 0.25;
    }
    const height = 0.09;
    partLabel.scale.set(height / (partLabel.userData.aspect || 0.25), height, 1);
    const local = group.worldToLocal(point.clone());
    partLabel.position.set(local.x, local.y + 0.05, local.z + 0.02);
    partLabel.visible = true;
    deps.requestRender();
  }

  function hidePartLabel(): void {
    if (partLabel?.visible) {
      partLabel.visible = false;
      deps.requestRender();
    }
    lastLabelPointer = -1;
  }

  function hideTooltip(): void {
    const tip = deps.tooltip();
    if (tip) tip.hidden = true;
  }

  /** Desktop stereo: the part under the pointer named beside it while exploded. */
  function updateVrModelHoverTooltip(event: { clientX: number; clientY: number }): void {
    const tip = deps.tooltip();
    if (!tip) return;
    if (!exploded || !content || mouseDrag) {
      tip.hidden = true;
      return;
    }
    const hit = raycastVrPanelAtEvent(event);
    const name = hit && isWithin(hit.object, content) ? findPartLabel(hit.object) : null;
    if (!name) {
      tip.hidden = true;
      return;
    }
    tip.textContent = name;
    // Placed in its own container's frame (the overlay over the stage).
    const holder = tip.offsetParent as HTMLElement | null;
    const rect = holder ? holder.getBoundingClientRect() : deps.stageRect();
    tip.style.left = `${event.clientX - (rect?.left ?? 0) + 14}px`;
    tip.style.top = `${event.clientY - (rect?.top ?? 0) + 14}px`;
    tip.hidden = false;
  }

  // ---- desktop stereo mouse -------------------------------------------------------------------

  function handleStereoPointerDown(event: PointerEvent): void {
    if (!isOpen() || kind !== "model" || !content) return;
    const hit = raycastVrPanelAtEvent(event);
    if (!hit || resolveVrPanelHit(hit) || !onModelSurface(hit)) return;
    mouseDrag = { x: event.clientX, y: event.clientY, yaw: content.rotation.y, pitch: content.rotation.x };
    interacted = true;
  }

  function handleStereoPointerMove(event: PointerEvent): void {
    if (mouseDrag && content) {
      content.rotation.y = mouseDrag.yaw + (event.clientX - mouseDrag.x) * DRAG_GAIN;
      content.rotation.x = clamp(mouseDrag.pitch + (event.clientY - mouseDrag.y) * DRAG_GAIN, -VR_PANEL.pitchLimit, VR_PANEL.pitchLimit);
      deps.requestRender();
      return;
    }
    updateVrModelHoverTooltip(event);
  }

  function handleStereoPointerUp(): void {
    mouseDrag = null;
  }

  function handleStereoWheel(event: WheelEvent): boolean {
    if (!isOpen() || !content) return false;
    if (event.deltaY !== 0) zoomVrModelBy(-Math.sign(event.deltaY) * 0.12);
    return true;
  }

  // ---- every frame ----------------------------------------------------------------------------

  function updateVrModelControllerRotate(): void {
    if (!grab || !content) return;
    const ray = rayAngles(grab.source);
    content.rotation.y = grab.yaw - (ray.yaw - grab.rayYaw) * GRAB_GAIN;
    content.rotation.x = clamp(grab.pitch - (ray.pitch - grab.rayPitch) * GRAB_GAIN, -VR_PANEL.pitchLimit, VR_PANEL.pitchLimit);
  }

  function updateVrWorldPanel(at: number): boolean {
    if (!group || !group.visible) return false;
    let changed = false;
    if (deps.isStereo()) {
      // The fixed reticle aims only at the centre of the view: the panel keeps in front of it.
      const x = group.position.x, y = group.position.y, z = group.position.z;
      const q = group.quaternion.clone();
      positionVrPanelAtCamera();
      changed = x !== group.position.x || y !== group.position.y || z !== group.position.z || !q.equals(group.quaternion);
    }
    if (loading) {
      redrawLoading(at);
      changed = true;
    }
    if (kind === "model" && content) {
      if (grab) {
        updateVrModelControllerRotate();
        changed = true;
      }
      if (!mouseDrag && !grab && !interacted && hotspot?.autoRotate !== false) {
        content.rotation.y += AUTO_TURN;
        changed = true;
      }
      for (const part of parts) {
        const goal = exploded ? { x: part.base.x + part.offset.x, y: part.base.y + part.offset.y, z: part.base.z + part.offset.z } : part.base;
        const p = part.object.position;
        const dx = goal.x - p.x, dy = goal.y - p.y, dz = goal.z - p.z;
        if (Math.abs(dx) + Math.abs(dy) + Math.abs(dz) < 1e-6) continue;
        p.set(p.x + dx * 0.12, p.y + dy * 0.12, p.z + dz * 0.12);
        changed = true;
      }
    }
    return changed;
  }

  // ---- sync hooks -----------------------------------------------------------------------------

  const syncHooks = {
    getState: () =>
      content ? { rotationX: content.rotation.x, rotationY: content.rotation.y, zoom, exploded, fullscreen } : undefined,
    setRotation: (x: unknown, y: unknown) => {
      if (!content) return;
      if (typeof x === "number" && Number.isFinite(x)) content.rotation.x = clamp(x, -VR_PANEL.pitchLimit, VR_PANEL.pitchLimit);
      if (typeof y === "number" && Number.isFinite(y)) content.rotation.y = y;
      deps.requestRender();
    },
    setZoom: (value: unknown) => {
      if (!content || typeof value !== "number" || !Number.isFinite(value)) return;
      zoom = clampZoom(value);
      applyContentScale();
    },
    setExploded: (on: unknown) => {
      if (Boolean(on) !== exploded) setExploded(Boolean(on));
    },
    setFullscreen: (on: unknown) => {
      if (Boolean(on) !== fullscreen) setFullscreen(Boolean(on));
    },
  };

  return {
    showVrWorldPanel,
    hideVrWorldPanel,
    updateVrWorldPanel,
    performVrPanelAction,
    resolveVrPanelHit,
    raycastVrPanelAtEvent,
    raycastVrPanelFromController,
    pickVrPanelTargets: targets,
    zoomVrModelBy,
    updateVrModelControllerRotate,
    updateVrModelHoverTooltip,
    updateVrPartLabel,
    hideVrPartLabel: hidePartLabel,
    handleStereoPointerDown,
    handleStereoPointerMove,
    handleStereoPointerUp,
    handleStereoWheel,
    isOpen,
    provider,
    syncHooks,
    /** For tests: what the panel holds now. */
    inspect: () => ({
      group, card, frame, content, kind, loading, zoom, baseScale, exploded, fullscreen, parts, interacted, page, pageCount, pdf,
      gallery, galleryIndex, cardHeight, partLabel, head,
    }),
  };
}

export type VrWorldPanel = ReturnType<typeof createVrWorldPanel>;
export { headPose };
