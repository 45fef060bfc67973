// The VR unit's meshes: the controllers' rays and rings, the comfort-fade sphere, the dock with its
// tiles, the assistant toggle, the title card, the hover label and scene preview, and the guided tour's
// caption card and pointer. Each piece is built once (or on first use) and moved or restyled per frame.
import type * as ThreeModule from "three";
import { clamp, shortestYawDelta } from "../core/utils";
import {
  DOCK_DRAWN_ABOVE, dockSize, type DockTileSpec, followHead, forgetDock, newDockMotion, revealDock, tileX, VR_DOCK,
} from "./dockLayout";
import type { AssistantState } from "./icons";
import {
  assistantPicture, dockBackground, dockTilePicture, guideCardPicture, lookThisWayPicture, nameLabelPicture,
  scenePreviewPicture, titleCardPicture,
} from "./pictures";
import { titleOpacity } from "./timing";
import {
  angleFromGaze, aspectOf, canvasTexture, disposeMesh, type HeadPose, overlayMaterial, placeFacingHead, VR_RENDER_ORDER,
} from "./toolkit";

type Three = typeof ThreeModule;
type PlaneMesh = ThreeModule.Mesh<ThreeModule.PlaneGeometry | ThreeModule.CircleGeometry, ThreeModule.MeshBasicMaterial>;

const AMBER = 0xf59e0b;
const RAY_LENGTH = 5;

// ---- controllers ----------------------------------------------------------------------------------

export interface ControllerVisual {
  line: ThreeModule.Line;
  ring: ThreeModule.Mesh<ThreeModule.RingGeometry, ThreeModule.MeshBasicMaterial>;
  lineMaterial: ThreeModule.LineBasicMaterial;
}

export function controllerVisual(THREE: Three): ControllerVisual {
  const geometry = new THREE.BufferGeometry().setFromPoints([new THREE.Vector3(0, 0, 0), new THREE.Vector3(0, 0, -1)]);
  const lineMaterial = new THREE.LineBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.7 });
  const line = new THREE.Line(geometry, lineMaterial);
  line.scale.z = RAY_LENGTH;
  const ring = new THREE.Mesh(
    new THREE.RingGeometry(0.018, 0.03, 24),
    new THREE.MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.95, side: THREE.DoubleSide, depthTest: false, depthWrite: false }),
  );
  ring.renderOrder = VR_RENDER_ORDER.reticle;
  ring.position.z = -RAY_LENGTH;
  // The visual is not a target itself.
  line.raycast = () => undefined;
  ring.raycast = () => undefined;
  return { line, ring, lineMaterial };
}

/** The ray's length and the ring's place follow the hit; a hit turns both amber and grows the ring. */
export function showControllerHit(visual: ControllerVisual, distance: number | null): void {
  const length = distance ?? RAY_LENGTH;
  visual.line.scale.z = length;
  visual.ring.position.z = -length;
  visual.ring.scale.setScalar(distance === null ? 1 : 1.5);
  const colour = distance === null ? 0xffffff : AMBER;
  visual.lineMaterial.color.setHex(colour);
  visual.ring.material.color.setHex(colour);
}

// ---- comfort fade ---------------------------------------------------------------------------------

export function fadeSphere(THREE: Three): ThreeModule.Mesh<ThreeModule.SphereGeometry, ThreeModule.MeshBasicMaterial> {
  const sphere = new THREE.Mesh(
    new THREE.SphereGeometry(0.5, 24, 16),
    new THREE.MeshBasicMaterial({ color: 0x000000, transparent: true, opacity: 0, side: THREE.BackSide, depthTest: false, depthWrite: false }),
  );
  sphere.renderOrder = VR_RENDER_ORDER.comfortFade;
  sphere.visible = false;
  sphere.raycast = () => undefined;
  return sphere;
}

// ---- the dock -------------------------------------------------------------------------------------

export interface DockTile {
  choice: DockTileSpec;
  mesh: PlaneMesh;
  /** [resting, pointed] and for Tour the playing pair. */
  pictures: Array<ThreeModule.Texture | null>;
  shown: number;
}

export interface Dock {
  group: ThreeModule.Group;
  background: PlaneMesh;
  tiles: DockTile[];
  width: number;
  height: number;
  motion: ReturnType<typeof newDockMotion>;
  ready: boolean;
}

export function buildDock(THREE: Three, choices: DockTileSpec[], accent: string): Dock {
  const { width, height } = dockSize(choices.length);
  const group = new THREE.Group();
  group.renderOrder = VR_RENDER_ORDER.dock;
  group.visible = false;
  const background = new THREE.Mesh(new THREE.PlaneGeometry(width, height), overlayMaterial(THREE)) as PlaneMesh;
  background.renderOrder = VR_RENDER_ORDER.dockBackground;
  background.raycast = () => undefined;
  group.add(background);
  const tiles: DockTile[] = choices.map((choice, index) => {
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(VR_DOCK.tile, VR_DOCK.tile), overlayMaterial(THREE)) as PlaneMesh;
    mesh.renderOrder = VR_RENDER_ORDER.dockTile;
    mesh.position.set(tileX(index, width), 0, 0.002);
    mesh.userData.dockAction = choice.action;
    group.add(mesh);
    return { choice, mesh, pictures: [], shown: -1 };
  });
  const dock: Dock = { group, background, tiles, width, height, motion: newDockMotion(), ready: false };
  // The pictures come later; until then the dock is not shown.
  const backgroundPicture = dockBackground(width, height);
  if (backgroundPicture) background.material.map = canvasTexture(THREE, backgroundPicture.canvas);
  const made = tiles.map(async (tile) => {
    const pairs: Array<[DockTileSpec["action"] | "tourStop", string]> =
      tile.choice.action === "tour" ? [["tour", "Tour"], ["tourStop", "Stop"]] : [[tile.choice.action, tile.choice.label]];
    for (const [icon, label] of pairs) {
      for (const pointed of [false, true]) {
        const picture = await dockTilePicture({ icon: icon === "tourStop" ? "tourStop" : iconFor(tile.choice.action), label, danger: tile.choice.danger, pointed, accent });
        tile.pictures.push(picture ? canvasTexture(THREE, picture.canvas) : null);
      }
    }
  });
  Promise.all(made).then(
    () => {
      dock.ready = true;
    },
    () => {
      dock.ready = true;
    },
  );
  return dock;
}

function iconFor(action: DockTileSpec["action"]): "tour" | "map" | "restart" | "exit" {
  return action;
}

export interface DockFrame {
  head: HeadPose;
  now: number;
  pitch: number;
  yawOffset: number;
  guidedOn: boolean;
  /** The assistant toggle at the dock's end is pointed at: it reveals the dock as a tile does. */
  togglePointed?: boolean;
}

/** One shown frame of the dock: follow, reveal, and the tiles' pictures. Returns its opacity. */
export function updateDock(dock: Dock, frame: DockFrame): number {
  const { head, now } = frame;
  dock.group.visible = true;
  const dt = followHead(dock.motion, head.yaw, frame.yawOffset, now);
  placeFacingHead(dock.group, head, VR_DOCK.distance, dock.motion.yaw ?? head.yaw, frame.pitch);
  let anyPointed = frame.togglePointed === true;
  for (const tile of dock.tiles) if (tile.mesh.scale.x > 1.01) anyPointed = true;
  const looking = angleFromGaze(head, dock.motion.yaw ?? head.yaw, frame.pitch) < VR_DOCK.revealRadians;
  const opacity = revealDock(dock.motion, anyPointed || looking || now < dock.motion.introUntil, dt);
  const drawn = opacity > DOCK_DRAWN_ABOVE;
  dock.background.material.visible = drawn;
  dock.background.material.opacity = opacity;
  for (const tile of dock.tiles) {
    const pointed = tile.mesh.scale.x > 1.01;
    const index = (tile.choice.action === "tour" && frame.guidedOn ? 2 : 0) + (pointed ? 1 : 0);
    if (tile.shown !== index) {
      tile.shown = index;
      tile.mesh.material.map = tile.pictures[index] ?? null;
      tile.mesh.material.needsUpdate = true;
    }
    tile.mesh.material.visible = drawn && tile.mesh.material.map !== null;
    tile.mesh.material.opacity = opacity;
  }
  return opacity;
}

export function hideDock(dock: Dock | null, forget: boolean): void {
  if (!dock) return;
  dock.group.visible = false;
  if (forget) forgetDock(dock.motion);
}

// ---- the assistant toggle -------------------------------------------------------------------------

export interface AssistantToggle {
  group: ThreeModule.Group;
  mesh: PlaneMesh;
  pictures: Partial<Record<AssistantState, ThreeModule.Texture>>;
  state: AssistantState | null;
}

export function buildAssistantToggle(THREE: Three): AssistantToggle {
  const group = new THREE.Group();
  group.renderOrder = VR_RENDER_ORDER.assistantToggle;
  group.visible = false;
  const mesh = new THREE.Mesh(new THREE.CircleGeometry(0.085, 28), overlayMaterial(THREE, { doubleSided: true })) as PlaneMesh;
  mesh.renderOrder = VR_RENDER_ORDER.assistantToggle;
  mesh.userData.assistantToggle = true;
  group.add(mesh);
  const toggle: AssistantToggle = { group, mesh, pictures: {}, state: null };
  for (const state of ["idle", "active", "error"] as const) {
    void assistantPicture(state).then((picture) => {
      if (picture) toggle.pictures[state] = canvasTexture(THREE, picture.canvas);
    });
  }
  return toggle;
}

export function updateAssistantToggle(
  THREE: Three, toggle: AssistantToggle, dock: Dock, state: AssistantState, now: number, scratch: ThreeModule.Vector3,
): void {
  toggle.group.visible = true;
  scratch.set(dock.width / 2 + 0.014 + 0.06, 0, 0.002);
  dock.group.updateMatrixWorld();
  dock.group.localToWorld(scratch);
  toggle.group.position.copy(scratch);
  toggle.group.quaternion.copy(dock.group.quaternion);
  const pulse = state === "active" ? 1 + 0.09 * Math.sin(now / 260) : 1;
  toggle.group.scale.setScalar((0.12 / 0.17) * pulse);
  if (toggle.state !== state && toggle.pictures[state]) {
    toggle.state = state;
    toggle.mesh.material.map = toggle.pictures[state] ?? null;
    toggle.mesh.material.needsUpdate = true;
  }
  const opacity = dock.motion.opacity;
  toggle.mesh.material.visible = opacity > DOCK_DRAWN_ABOVE && toggle.mesh.material.map !== null;
  toggle.mesh.material.opacity = opacity;
  void THREE;
}

// ---- the title card -------------------------------------------------------------------------------

export interface TitleCard {
  mesh: PlaneMesh;
  shownAt: number;
}

export function buildTitleCard(THREE: Three, kicker: string, title: string, accent: string, head: HeadPose, now: number): TitleCard | null {
  const picture = titleCardPicture(kicker, title, accent);
  if (!picture) return null;
  const width = picture.canvas.width / 2 / 560;
  const mesh = new THREE.Mesh(
    new THREE.PlaneGeometry(width, width * aspectOf(picture.canvas)),
    overlayMaterial(THREE, { map: canvasTexture(THREE, picture.canvas), opacity: 0 }),
  ) as PlaneMesh;
  mesh.renderOrder = VR_RENDER_ORDER.titleCard;
  mesh.raycast = () => undefined;
  placeFacingHead(mesh, head, 2, head.yaw, 8);
  return { mesh, shownAt: now };
}

/** Fades the card; false once it is over (the caller removes it). */
export function stepTitleCard(card: TitleCard, now: number): boolean {
  const opacity = titleOpacity(now - card.shownAt);
  if (opacity === null) return false;
  card.mesh.material.opacity = opacity;
  return true;
}

export function removeMesh(mesh: ThreeModule.Object3D | null | undefined): void {
  disposeMesh(mesh);
}

// ---- hover label and scene preview ----------------------------------------------------------------

export interface HoverSprites {
  label: ThreeModule.Sprite;
  labelText: string;
  preview: ThreeModule.Sprite;
  previewSceneId: string | null;
  pictures: Map<string, ThreeModule.Texture | null>;
  loading: Set<string>;
}

function hoverSprite(THREE: Three): ThreeModule.Sprite {
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ transparent: true, depthTest: false, depthWrite: false, opacity: 0 }));
  sprite.renderOrder = VR_RENDER_ORDER.hoverSprite;
  sprite.visible = false;
  sprite.raycast = () => undefined;
  return sprite;
}

export function buildHoverSprites(THREE: Three): HoverSprites {
  const preview = hoverSprite(THREE);
  preview.center.set(0.5, 0);
  return { label: hoverSprite(THREE), labelText: "", preview, previewSceneId: null, pictures: new Map(), loading: new Set() };
}

export function showNameLabel(THREE: Three, sprites: HoverSprites, text: string, at: ThreeModule.Vector3, depthScale: number): void {
  const { label } = sprites;
  if (sprites.labelText !== text) {
    sprites.labelText = text;
    const old = label.material.map;
    const picture = nameLabelPicture(text);
    label.material.map = picture ? canvasTexture(THREE, picture.canvas) : null;
    label.material.needsUpdate = true;
    old?.dispose();
    label.userData.aspect = picture ? aspectOf(picture.canvas) : 0.25;
  }
  const height = 0.24 * depthScale;
  label.scale.set(height / (label.userData.aspect || 0.25), height, 1);
  label.position.copy(at);
  label.visible = label.material.map !== null;
}

export function showScenePreview(
  THREE: Three, sprites: HoverSprites, sceneId: string, sceneName: string, thumbnail: string, at: ThreeModule.Vector3, depthScale: number,
): void {
  const { preview } = sprites;
  if (!sprites.pictures.has(sceneId) && !sprites.loading.has(sceneId)) {
    sprites.loading.add(sceneId);
    void scenePreviewPicture(sceneName, thumbnail).then((picture) => {
      sprites.loading.delete(sceneId);
      const texture = picture ? canvasTexture(THREE, picture.canvas) : null;
      if (texture) texture.userData.aspect = aspectOf(picture!.canvas);
      sprites.pictures.set(sceneId, texture);
    });
  }
  const texture = sprites.pictures.get(sceneId) ?? null;
  if (preview.material.map !== texture) {
    preview.material.map = texture;
    preview.material.needsUpdate = true;
  }
  sprites.previewSceneId = sceneId;
  const width = depthScale;
  preview.scale.set(width, width * ((texture?.userData.aspect as number) || 0.6), 1);
  preview.position.copy(at);
  preview.visible = texture !== null;
}

export function hideHoverSprites(sprites: HoverSprites | null): void {
  if (!sprites) return;
  sprites.label.visible = false;
  sprites.preview.visible = false;
  sprites.previewSceneId = null;
}

/** Hidden sprites go back to clear; shown ones grow 0.14 a frame (at once with reduced motion). */
export function fadeInHoverSprites(sprites: HoverSprites | null, reducedMotion: boolean): boolean {
  if (!sprites) return false;
  let changed = false;
  for (const sprite of [sprites.label, sprites.preview]) {
    const material = sprite.material;
    const next = !sprite.visible ? 0 : reducedMotion ? 1 : Math.min(1, material.opacity + 0.14);
    if (next !== material.opacity) {
      material.opacity = next;
      changed = true;
    }
  }
  return changed;
}

// ---- the guided tour's card and pointer -----------------------------------------------------------

export interface GuideStopView {
  caption: string;
  yaw: number;
  pitch: number;
  sceneName: string;
  stopNumber: number;
  stopCount: number;
  progress: number;
}

export interface GuidePieces {
  card: PlaneMesh | null;
  progress: PlaneMesh | null;
  cardKey: string;
  cardHeight: number;
  pointer: PlaneMesh;
  pointerPictures: { left: ThreeModule.Texture | null; right: ThreeModule.Texture | null };
  pointerSide: "left" | "right" | null;
}

export function buildGuidePointer(THREE: Three, accent: string): GuidePieces {
  const pointer = new THREE.Mesh(new THREE.PlaneGeometry(0.5, (0.5 * 76) / 300), overlayMaterial(THREE)) as PlaneMesh;
  pointer.renderOrder = VR_RENDER_ORDER.guidePointer;
  pointer.visible = false;
  pointer.raycast = () => undefined;
  const left = lookThisWayPicture("left", accent);
  const right = lookThisWayPicture("right", accent);
  return {
    card: null, progress: null, cardKey: "", cardHeight: 0, pointer,
    pointerPictures: { left: left ? canvasTexture(THREE, left.canvas) : null, right: right ? canvasTexture(THREE, right.canvas) : null },
    pointerSide: null,
  };
}

/** Builds the caption card when the stop changed; returns whether it was rebuilt. */
export function ensureGuideCard(THREE: Three, pieces: GuidePieces, stop: GuideStopView, accent: string, scene: ThreeModule.Object3D): boolean {
  const key = `${stop.stopNumber}/${stop.stopCount}|${stop.sceneName}|${stop.caption}`;
  if (pieces.card && pieces.cardKey === key) return false;
  removeGuideCard(pieces);
  const picture = guideCardPicture({ ...stop, accent });
  if (!picture) return false;
  const height = 0.9 * aspectOf(picture.canvas);
  const card = new THREE.Mesh(new THREE.PlaneGeometry(0.9, height), overlayMaterial(THREE, { map: canvasTexture(THREE, picture.canvas) })) as PlaneMesh;
  card.renderOrder = VR_RENDER_ORDER.guideCard;
  card.raycast = () => undefined;
  const progress = new THREE.Mesh(new THREE.PlaneGeometry(0.9 - 0.08, 0.008), overlayMaterial(THREE, { color: accent })) as PlaneMesh;
  progress.renderOrder = VR_RENDER_ORDER.guideProgress;
  progress.raycast = () => undefined;
  progress.position.set(0, -height / 2 + 0.022, 0.002);
  card.add(progress);
  scene.add(card);
  pieces.card = card;
  pieces.progress = progress;
  pieces.cardKey = key;
  pieces.cardHeight = height;
  return true;
}

export function removeGuideCard(pieces: GuidePieces | null): void {
  if (!pieces) return;
  disposeMesh(pieces.card);
  pieces.card = null;
  pieces.progress = null;
  pieces.cardKey = "";
  pieces.pointer.visible = false;
}

export function placeGuide(pieces: GuidePieces, stop: GuideStopView, head: HeadPose, now: number, hidden: boolean): void {
  const card = pieces.card;
  if (!card || !pieces.progress) return;
  const pitch = clamp(stop.pitch, -40, 40);
  card.visible = !hidden;
  placeFacingHead(card, head, 1.7, stop.yaw, pitch - 17);
  const fraction = clamp(Number.isFinite(stop.progress) ? stop.progress : 0, 0, 1);
  const span = 0.9 - 0.08;
  pieces.progress.scale.x = Math.max(0.001, fraction);
  pieces.progress.position.x = -span / 2 + (span * Math.max(0.001, fraction)) / 2;
  const away = angleFromGaze(head, stop.yaw, pitch) > 0.6;
  pieces.pointer.visible = card.visible && away;
  if (!pieces.pointer.visible) return;
  const side = shortestYawDelta(head.yaw, stop.yaw) >= 0 ? "right" : "left";
  if (pieces.pointerSide !== side) {
    pieces.pointerSide = side;
    pieces.pointer.material.map = pieces.pointerPictures[side];
    pieces.pointer.material.needsUpdate = true;
  }
  const sign = side === "right" ? 1 : -1;
  placeFacingHead(pieces.pointer, head, 1.4, head.yaw + sign * (16 + 1.5 * Math.sin(now / 260)), clamp(head.pitch, -30, 30) - 6);
}
