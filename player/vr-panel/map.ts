// The VR site map: a scene picker floating in front of the visitor, one page per floor plan and then
// the areas' scenes as cards in the overview's chain order, with tabs, a pager, pins and a radar. The
// picture is drawn into one canvas; a separate outline plane follows the card pointed at, so pointing
// never redraws the map.
import type * as ThreeModule from "three";
import type { Floorplan, FloorplanMarker, Scene } from "../../model";
import { clamp } from "../core/utils";
import { floorplanFloors, radarAngle, type Floor } from "../chrome/floorplan";
import { mapPinNumber, orderScenesByNavigation } from "../chrome/rules";
import {
  aimThroughView, canvasTexture, createVrCanvas, drawCover, drawRoundRect, type HeadPose, headPose, loadCanvasImage, overlayMaterial,
  regionFromPixels, regionOfHit, roundRectPath, setRegions, shortenToWidth, type VrCanvas, vrFont, VR_FONT_SHORT, type VrPointer,
  type VrRayTargetProvider, type VrRegion, VR_RENDER_ORDER, isShownInTree, firstShownHit,
} from "../vr/toolkit";
import { measurer } from "./pictures";

type Three = typeof ThreeModule;
type PlaneMesh = ThreeModule.Mesh<ThreeModule.PlaneGeometry, ThreeModule.MeshBasicMaterial>;

export const VR_MAP_PX_PER_METER = 620;

export const MAP = {
  inset: 60, cardWidth: 400, cardHeight: 304, pictureHeight: 224, gap: 32, header: 128, tabs: 116, rows: 3,
  distance: 1.3, planMaxHeight: 976, minPlanHeight: 240,
} as const;

export interface VrMapGroup {
  kind: "floor" | "area";
  label: string;
  count: number;
  /** For a floor: its plan; for an area: its scenes in chain order. */
  floor?: Floor;
  floorNumber?: number;
  scenes: Scene[];
}

export interface VrMapPage {
  group: number;
  /** The page's place within its group, and the group's page count. */
  index: number;
  pages: number;
  scenes: Scene[];
}

export interface VrMapPages {
  groups: VrMapGroup[];
  pages: VrMapPage[];
  columns: number;
}

export interface VrMapInput {
  scenes: readonly Scene[];
  areas: ReadonlyArray<{ id: string; name?: string }>;
  areaOf(scene: Scene): string;
  floorplans: unknown;
  imageOf(assetId: string): string;
}

/** The map's groups and pages: floors first (one page each), then each area with scenes. */
export function vrMapPages(input: VrMapInput): VrMapPages {
  const ids = new Set(input.scenes.map((scene) => scene.id));
  const floors = floorplanFloors(input.floorplans, (id) => ids.has(id), input.imageOf);
  const groups: VrMapGroup[] = floors.map((floor, index) => ({
    kind: "floor",
    label: typeof floor.plan.name === "string" && floor.plan.name.trim() !== "" ? floor.plan.name : `Floor ${index + 1}`,
    count: floor.markers.length,
    floor,
    floorNumber: index + 1,
    scenes: [],
  }));
  for (const area of input.areas) {
    const own = input.scenes.filter((scene) => input.areaOf(scene) === area.id);
    if (own.length === 0) continue;
    const ordered = orderScenesByNavigation(own).map((entry) => entry.scene);
    groups.push({ kind: "area", label: typeof area.name === "string" && area.name.trim() !== "" ? area.name : "Area", count: ordered.length, scenes: ordered });
  }
  const largest = Math.max(0, ...groups.filter((group) => group.kind === "area").map((group) => group.scenes.length));
  const columns = clamp(largest, 2, 4);
  const perPage = columns * MAP.rows;
  const pages: VrMapPage[] = [];
  groups.forEach((group, index) => {
    if (group.kind === "floor") {
      pages.push({ group: index, index: 0, pages: 1, scenes: [] });
      return;
    }
    const count = Math.max(1, Math.ceil(group.scenes.length / perPage));
    for (let i = 0; i < count; i += 1) pages.push({ group: index, index: i, pages: count, scenes: group.scenes.slice(i * perPage, (i + 1) * perPage) });
  });
  if (pages.length === 0) pages.push({ group: -1, index: 0, pages: 1, scenes: [] });
  return { groups, pages, columns };
}

/** The page the map opens on: the floor the scene is pinned on, else its area's page, else the first. */
export function vrMapStartPage(map: VrMapPages, sceneId: string | undefined): number {
  if (!sceneId) return 0;
  const floor = map.pages.findIndex((page) => map.groups[page.group]?.floor?.markers.some((marker) => marker.sceneId === sceneId));
  if (floor >= 0) return floor;
  const area = map.pages.findIndex((page) => page.scenes.some((scene) => scene.id === sceneId));
  return area >= 0 ? area : 0;
}

export function vrMapWidth(columns: number): number {
  return 2 * MAP.inset + columns * MAP.cardWidth + (columns - 1) * MAP.gap;
}

export interface PlanBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The plan fitted into the content width and at most three card rows high, centred. */
export function planBox(width: number, contentStart: number, aspect: number): PlanBox {
  const room = width - 2 * MAP.inset;
  let w = room;
  let h = room * aspect;
  if (h > MAP.planMaxHeight) {
    h = MAP.planMaxHeight;
    w = h / aspect;
  }
  return { x: MAP.inset + (room - w) / 2, y: contentStart, width: w, height: h };
}

export interface VrMapGeometry {
  width: number;
  height: number;
  contentStart: number;
  plan: PlanBox | null;
}

export function vrMapGeometry(map: VrMapPages, pageIndex: number, planAspect: number): VrMapGeometry {
  const page = map.pages[pageIndex];
  const width = vrMapWidth(map.columns);
  const tabs = map.groups.length > 1 ? MAP.tabs : 0;
  const contentStart = MAP.inset + MAP.header + tabs;
  const group = map.groups[page?.group ?? -1];
  if (group?.kind === "floor") {
    const plan = planBox(width, contentStart, planAspect);
    return { width, height: contentStart + Math.max(plan.height, MAP.minPlanHeight) + MAP.inset, contentStart, plan };
  }
  const rows = Math.max(1, Math.ceil((page?.scenes.length ?? 0) / map.columns));
  return { width, height: contentStart + rows * (MAP.cardHeight + MAP.gap) - MAP.gap + MAP.inset, contentStart, plan: null };
}

export interface VrMapPicture {
  picture: VrCanvas | null;
  width: number;
  height: number;
  regions: VrRegion[];
  /** The current scene's pin as fractions of the picture, and its heading. */
  radar: { x: number; y: number; heading: number } | null;
  hasCards: boolean;
}

export interface VrMapDrawInput {
  map: VrMapPages;
  pageIndex: number;
  currentSceneId: string | undefined;
  accent: string;
  sceneCount: number;
  thumbnailOf(scene: Scene): string;
  sceneById(id: string): Scene | undefined;
  /** Loads a picture (null when it cannot be had). */
  loadImage(address: string): Promise<(CanvasImageSource & { width: number; height: number }) | null>;
}

function chevron(ctx: CanvasRenderingContext2D, cx: number, cy: number, left: boolean, colour: string): void {
  const d = left ? 8 : -8;
  ctx.strokeStyle = colour;
  ctx.lineWidth = 5;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.beginPath();
  ctx.moveTo(cx + d, cy - 14);
  ctx.lineTo(cx - d, cy);
  ctx.lineTo(cx + d, cy + 14);
  ctx.stroke();
}

const FONT = '"Inter", "Segoe UI", Arial, sans-serif';

export async function buildVrMapTexture(input: VrMapDrawInput): Promise<VrMapPicture> {
  const { map, pageIndex, accent } = input;
  const page = map.pages[pageIndex] ?? map.pages[0];
  const group = map.groups[page.group];
  const floor = group?.kind === "floor" ? group.floor ?? null : null;
  const planImage = floor ? await input.loadImage(floor.image) : null;
  const aspect = planImage && planImage.width > 0 ? planImage.height / planImage.width : 0.625;
  const geometry = vrMapGeometry(map, pageIndex, aspect);
  const { width, height, contentStart } = geometry;
  const regions: VrRegion[] = [];
  const region = (name: string, x: number, y: number, w: number, h: number) => regions.push(regionFromPixels(name, x, y, w, h, width, height));
  const thumbnails = new Map<string, (CanvasImageSource & { width: number; height: number }) | null>();
  const wanted = floor ? floor.markers.map((marker) => input.sceneById(marker.sceneId)).filter((scene): scene is Scene => Boolean(scene)) : page.scenes;
  await Promise.all(
    wanted.map(async (scene) => {
      const address = input.thumbnailOf(scene);
      thumbnails.set(scene.id, address ? await input.loadImage(address) : null);
    }),
  );
  const picture = createVrCanvas(width, height, 2);
  const ctx = picture?.ctx ?? null;
  let radar: VrMapPicture["radar"] = null;

  // Panel and header.
  const closeX = width - MAP.inset - 80;
  region("close", closeX, 52, 80, 80);
  if (ctx) {
    drawRoundRect(ctx, 2, 2, width - 4, height - 4, 56, { fill: "rgba(10,12,16,0.9)", stroke: "rgba(255,255,255,0.14)", lineWidth: 4 });
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = "left";
    ctx.font = vrFont(800, 52, FONT);
    ctx.fillStyle = "#ffffff";
    ctx.fillText("Site Map", MAP.inset, 112);
    const titleWidth = ctx.measureText("Site Map").width;
    ctx.font = vrFont(600, 30, FONT);
    ctx.fillStyle = "rgba(255,255,255,0.55)";
    ctx.fillText(`${input.sceneCount} ${input.sceneCount === 1 ? "scene" : "scenes"}`, MAP.inset + titleWidth + 28, 112);
    ctx.beginPath();
    ctx.arc(closeX + 40, 92, 40, 0, Math.PI * 2);
    ctx.fillStyle = "rgba(255,255,255,0.12)";
    ctx.fill();
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 4.8;
    ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(closeX + 24, 76);
    ctx.lineTo(closeX + 56, 108);
    ctx.moveTo(closeX + 56, 76);
    ctx.lineTo(closeX + 24, 108);
    ctx.stroke();
  }

  // Pager.
  if (group?.kind === "area" && page.pages > 1) {
    const label = `${page.index + 1} / ${page.pages}`;
    const labelFont = vrFont(700, 32, FONT);
    const labelWidth = measurer(labelFont).measureText(label).width;
    const nextX = closeX - 36 - 80;
    const labelRight = nextX - 20;
    const prevX = labelRight - labelWidth - 20 - 80;
    const hasPrev = page.index > 0;
    const hasNext = page.index < page.pages - 1;
    if (hasPrev) region("prevPage", prevX, 52, 80, 80);
    if (hasNext) region("nextPage", nextX, 52, 80, 80);
    if (ctx) {
      for (const [x, enabled, left] of [[prevX, hasPrev, true], [nextX, hasNext, false]] as const) {
        ctx.beginPath();
        ctx.arc(x + 40, 92, 40, 0, Math.PI * 2);
        ctx.fillStyle = enabled ? "rgba(255,255,255,0.18)" : "rgba(255,255,255,0.05)";
        ctx.fill();
        chevron(ctx, x + 40, 92, left, enabled ? "#ffffff" : "rgba(255,255,255,0.3)");
      }
      ctx.font = labelFont;
      ctx.fillStyle = "rgba(255,255,255,0.8)";
      ctx.textAlign = "right";
      ctx.textBaseline = "middle";
      ctx.fillText(label, labelRight, 92);
    }
  }

  // Tabs.
  if (map.groups.length > 1) {
    const floors = map.groups.filter((entry) => entry.kind === "floor").length;
    const divided = floors > 0 && floors < map.groups.length;
    const room = width - 2 * MAP.inset - (map.groups.length - 1) * 20 - (divided ? 12 + 4 : 0);
    const tabWidth = Math.max(160, room / map.groups.length);
    const labelFont = vrFont(700, 30, FONT);
    const measure = measurer(labelFont);
    let x = MAP.inset;
    map.groups.forEach((entry, index) => {
      if (divided && index === floors) {
        if (ctx) {
          ctx.fillStyle = "rgba(255,255,255,0.18)";
          ctx.fillRect(x - 10 + 6, 176 + 12, 4, 56);
        }
        x += 16;
      }
      const current = index === page.group;
      const count = String(entry.count);
      const countWidth = measure.measureText(count).width;
      const label = shortenToWidth(measure, entry.label, tabWidth - 2 * 36 - countWidth - 12);
      if (!current) region(`area:${index}`, x, 176, tabWidth, 80);
      if (ctx) {
        drawRoundRect(ctx, x, 176, tabWidth, 80, 40, { fill: current ? accent : "rgba(255,255,255,0.10)" });
        ctx.font = labelFont;
        ctx.textBaseline = "middle";
        ctx.textAlign = "left";
        ctx.fillStyle = current ? "#111111" : "#ffffff";
        ctx.fillText(label, x + 36, 216);
        ctx.textAlign = "right";
        ctx.fillStyle = current ? "rgba(17,17,17,0.6)" : "rgba(255,255,255,0.55)";
        ctx.fillText(count, x + tabWidth - 36, 216);
      }
      x += tabWidth + 20;
    });
  }

  if (floor && geometry.plan) {
    const plan = geometry.plan;
    if (ctx) {
      ctx.save();
      roundRectPath(ctx, plan.x, plan.y, plan.width, plan.height, 28);
      ctx.clip();
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(plan.x, plan.y, plan.width, plan.height);
      if (planImage) ctx.drawImage(planImage, plan.x, plan.y, plan.width, plan.height);
      ctx.restore();
      drawCompass(ctx, floor.plan, plan);
    }
    const pinColour = typeof floor.plan.pinColor === "string" && /^#[0-9a-f]{6}$/i.test(floor.plan.pinColor) ? floor.plan.pinColor : accent;
    const style = floor.plan.pinStyle === "dot" || floor.plan.pinStyle === "thumbnail" ? floor.plan.pinStyle : "number";
    for (const marker of floor.markers) {
      const scene = input.sceneById(marker.sceneId);
      const current = marker.sceneId === input.currentSceneId;
      const cx = plan.x + clamp(Number.isFinite(marker.x) ? marker.x : 0.5, 0, 1) * plan.width;
      const cy = plan.y + clamp(Number.isFinite(marker.y) ? marker.y : 0.5, 0, 1) * plan.height;
      const r = style === "dot" ? (current ? 24 : 18) : current ? 38 : 32;
      const labelTop = cy + r + 12;
      region(`scene:${marker.sceneId}`, cx - 52, cy - r - 6, 104, labelTop + 48 - (cy - r - 6));
      if (current && !radar) radar = { x: cx / width, y: cy / height, heading: typeof marker.heading === "number" && Number.isFinite(marker.heading) ? marker.heading : 0 };
      if (ctx) drawPin(ctx, { marker, floor, scene, current, cx, cy, r, style, pinColour, accent, thumb: scene ? thumbnails.get(scene.id) ?? null : null, labelTop });
    }
  } else if (page.scenes.length > 0) {
    page.scenes.forEach((scene, index) => {
      const column = index % map.columns;
      const row = Math.floor(index / map.columns);
      const x = MAP.inset + column * (MAP.cardWidth + MAP.gap);
      const y = contentStart + row * (MAP.cardHeight + MAP.gap);
      region(`scene:${scene.id}`, x, y, MAP.cardWidth, MAP.cardHeight);
      if (ctx) drawSceneCard(ctx, scene, x, y, scene.id === input.currentSceneId, accent, thumbnails.get(scene.id) ?? null);
    });
  } else if (ctx) {
    ctx.font = vrFont(600, 32, FONT);
    ctx.fillStyle = "rgba(255,255,255,0.8)";
    ctx.textAlign = "left";
    ctx.textBaseline = "top";
    ctx.fillText("No scenes in this tour yet.", MAP.inset, contentStart);
  }
  return { picture, width, height, regions, radar, hasCards: !floor && page.scenes.length > 0 };
}

function sceneName(scene: Scene | undefined): string {
  return scene && typeof scene.name === "string" && scene.name.trim() !== "" ? scene.name : "Scene";
}

function drawSceneCard(
  ctx: CanvasRenderingContext2D, scene: Scene, x: number, y: number, current: boolean, accent: string,
  thumb: (CanvasImageSource & { width: number; height: number }) | null,
): void {
  drawRoundRect(ctx, x, y, MAP.cardWidth, MAP.cardHeight, 32, { fill: current ? "rgba(255,255,255,0.12)" : "rgba(255,255,255,0.06)" });
  ctx.save();
  roundRectPath(ctx, x, y, MAP.cardWidth, MAP.pictureHeight, { tl: 32, tr: 32, br: 0, bl: 0 });
  ctx.clip();
  if (thumb) drawCover(ctx, thumb, x, y, MAP.cardWidth, MAP.pictureHeight);
  else {
    ctx.fillStyle = "#1f2a33";
    ctx.fillRect(x, y, MAP.cardWidth, MAP.pictureHeight);
    const name = typeof scene.name === "string" ? scene.name.trim() : "";
    ctx.font = vrFont(800, 60, FONT);
    ctx.fillStyle = "rgba(255,255,255,0.75)";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(name ? name.slice(0, 2).toUpperCase() : "?", x + MAP.cardWidth / 2, y + MAP.pictureHeight / 2);
  }
  ctx.restore();
  ctx.font = vrFont(700, 32, FONT);
  ctx.fillStyle = current ? "#ffffff" : "rgba(255,255,255,0.86)";
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  ctx.fillText(shortenToWidth(ctx, sceneName(scene), 344), x + 28, y + MAP.pictureHeight + 40);
  if (current) {
    drawRoundRect(ctx, x, y, MAP.cardWidth, MAP.cardHeight, 32, { stroke: accent, lineWidth: 8 });
    ctx.font = vrFont(800, 24, FONT);
    const text = "You are here";
    const w = ctx.measureText(text).width + 36;
    drawRoundRect(ctx, x + 20, y + 20, w, 52, 26, { fill: accent });
    ctx.fillStyle = "#111111";
    ctx.textAlign = "center";
    ctx.fillText(text, x + 20 + w / 2, y + 46);
  }
}

function drawCompass(ctx: CanvasRenderingContext2D, plan: Floorplan, box: PlanBox): void {
  if (typeof plan.north !== "number" || !Number.isFinite(plan.north)) return;
  const cx = box.x + 88;
  const cy = box.y + 88;
  const r = 64;
  ctx.save();
  ctx.translate(cx, cy);
  ctx.rotate((plan.north * Math.PI) / 180);
  ctx.globalAlpha = 0.9;
  ctx.beginPath();
  ctx.arc(0, 0, r, 0, Math.PI * 2);
  ctx.fillStyle = "#ffffff";
  ctx.fill();
  ctx.globalAlpha = 1;
  ctx.lineWidth = 4;
  ctx.strokeStyle = "#1f2937";
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(0, -r * 0.78);
  ctx.lineTo(10, 0);
  ctx.lineTo(-10, 0);
  ctx.closePath();
  ctx.fillStyle = "#dc2626";
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(0, r * 0.78);
  ctx.lineTo(10, 0);
  ctx.lineTo(-10, 0);
  ctx.closePath();
  ctx.fillStyle = "#1f2937";
  ctx.fill();
  ctx.font = vrFont(900, 24, VR_FONT_SHORT);
  ctx.fillStyle = "#111827";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText("N", 0, -r * 0.52);
  ctx.restore();
}

interface PinDraw {
  marker: FloorplanMarker;
  floor: Floor;
  scene: Scene | undefined;
  current: boolean;
  cx: number;
  cy: number;
  r: number;
  style: "dot" | "number" | "thumbnail";
  pinColour: string;
  accent: string;
  thumb: (CanvasImageSource & { width: number; height: number }) | null;
  labelTop: number;
}

function drawPin(ctx: CanvasRenderingContext2D, pin: PinDraw): void {
  const { cx, cy, r, style, current, accent } = pin;
  ctx.beginPath();
  ctx.arc(cx, cy, r + 6, 0, Math.PI * 2);
  ctx.fillStyle = current ? accent : style === "dot" ? "#ffffff" : pin.pinColour;
  ctx.fill();
  ctx.beginPath();
  ctx.arc(cx, cy, r, 0, Math.PI * 2);
  ctx.fillStyle = style === "dot" ? (current ? accent : "rgba(15,18,24,0.85)") : "#ffffff";
  ctx.fill();
  ctx.lineWidth = 6;
  ctx.strokeStyle = "#ffffff";
  ctx.stroke();
  if (style === "thumbnail" && pin.thumb) {
    ctx.save();
    ctx.beginPath();
    ctx.arc(cx, cy, r - 3, 0, Math.PI * 2);
    ctx.clip();
    drawCover(ctx, pin.thumb, cx - r, cy - r, 2 * r, 2 * r);
    ctx.restore();
  } else if (style !== "dot") {
    ctx.font = vrFont(900, 28, FONT);
    ctx.fillStyle = "#3b2a14";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(mapPinNumber(pin.floor.allMarkers, pin.marker), cx, cy);
  }
  const text = typeof pin.marker.label === "string" && pin.marker.label.trim() !== "" ? pin.marker.label : sceneName(pin.scene);
  ctx.font = vrFont(700, 26, FONT);
  const label = shortenToWidth(ctx, text, 360);
  const w = ctx.measureText(label).width + 28;
  drawRoundRect(ctx, cx - w / 2, pin.labelTop, w, 48, 14, { fill: current ? accent : "rgba(10,12,16,0.82)" });
  ctx.fillStyle = current ? "#111111" : "#ffffff";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(label, cx, pin.labelTop + 24);
}

function radarPicture(accent: string): VrCanvas | null {
  const made = createVrCanvas(256, 256, 1);
  if (!made) return null;
  const { ctx } = made;
  const clear = /^#[0-9a-f]{6}$/i.test(accent) ? `${accent}00` : "rgba(245,158,11,0)";
  const gradient = ctx.createRadialGradient(128, 128, 0, 128, 128, 128);
  gradient.addColorStop(0, accent);
  gradient.addColorStop(1, clear);
  ctx.beginPath();
  ctx.moveTo(128, 128);
  // A wedge about "up" (−y on the canvas), ±0.55 radians.
  ctx.arc(128, 128, 128, -Math.PI / 2 - 0.55, -Math.PI / 2 + 0.55);
  ctx.closePath();
  ctx.fillStyle = gradient;
  ctx.fill();
  return made;
}

function outlinePicture(): VrCanvas | null {
  const made = createVrCanvas(MAP.cardWidth, MAP.cardHeight, 1);
  if (!made) return null;
  drawRoundRect(made.ctx, 5, 5, MAP.cardWidth - 10, MAP.cardHeight - 10, 32, { fill: "rgba(255,255,255,0.10)", stroke: "#ffffff", lineWidth: 10 });
  return made;
}

// ---- the map in the scene -------------------------------------------------------------------------

export interface VrMapDeps {
  THREE: Three;
  tourScene(): ThreeModule.Scene | null;
  camera(): ThreeModule.Camera | null;
  isStereo(): boolean;
  pages(): VrMapPages;
  draw(map: VrMapPages, pageIndex: number): Promise<VrMapPicture>;
  currentSceneId(): string | undefined;
  accent(): string;
  /** The head's yaw in degrees, for the radar. */
  headYaw(): number;
  openScene(sceneId: string): void;
  requestRender(): void;
}

export function createVrMap(deps: VrMapDeps) {
  const { THREE } = deps;
  const raycaster = new THREE.Raycaster();
  const hits: ThreeModule.Intersection[] = [];
  const head = {} as HeadPose;
  let group: ThreeModule.Group | null = null;
  let mesh: PlaneMesh | null = null;
  let radar: PlaneMesh | null = null;
  let radarHeading = 0;
  let outline: PlaneMesh | null = null;
  let map: VrMapPages | null = null;
  let pageIndex = 0;
  let loadNumber = 0;
  let open = false;
  /** The first controller hit on the map this frame (a headset's hover). */
  let pointedHit: ThreeModule.Intersection | null = null;

  function ensureGroup(): ThreeModule.Group | null {
    const scene = deps.tourScene();
    if (!scene) return null;
    if (!group) {
      group = new THREE.Group();
      group.renderOrder = VR_RENDER_ORDER.siteMap;
      group.visible = false;
    }
    if (group.parent !== scene) scene.add(group);
    return group;
  }

  function releaseMeshes(): void {
    for (const piece of [mesh, radar, outline]) {
      if (!piece) continue;
      piece.removeFromParent();
      piece.geometry.dispose();
      piece.material.map?.dispose();
      piece.material.dispose();
    }
    mesh = null;
    radar = null;
    outline = null;
  }

  /** 1.3 ahead at eye level, facing the camera (straight ahead along −Z when looking straight up or down). */
  function placeAtCamera(): void {
    const camera = deps.camera();
    if (!group || !camera) return;
    headPose(THREE, camera, head);
    let fx = head.fx;
    let fz = head.fz;
    const flat = Math.hypot(fx, fz);
    if (flat < 1e-6) {
      fx = 0;
      fz = -1;
    } else {
      fx /= flat;
      fz /= flat;
    }
    group.position.set(head.x + fx * MAP.distance, head.y, head.z + fz * MAP.distance);
    group.lookAt(head.x, head.y, head.z);
  }

  function placeVrMapCard(made: VrMapPicture): void {
    if (!group) return;
    releaseMeshes();
    const width = made.width / VR_MAP_PX_PER_METER;
    const height = width * (made.height / made.width);
    const material = overlayMaterial(THREE, { map: made.picture ? canvasTexture(THREE, made.picture.canvas) : null, doubleSided: true });
    mesh = new THREE.Mesh(new THREE.PlaneGeometry(width, height), material) as PlaneMesh;
    mesh.renderOrder = VR_RENDER_ORDER.siteMap;
    setRegions(mesh, made.regions);
    group.add(mesh);
    if (made.radar) {
      const picture = radarPicture(deps.accent());
      const radarMaterial = overlayMaterial(THREE, { map: picture ? canvasTexture(THREE, picture.canvas) : null, opacity: 0.8, doubleSided: true });
      radar = new THREE.Mesh(new THREE.PlaneGeometry(0.16, 0.16), radarMaterial) as PlaneMesh;
      radar.renderOrder = VR_RENDER_ORDER.siteMap + 0.5;
      radar.position.set((made.radar.x - 0.5) * width, (0.5 - made.radar.y) * height, 0.002);
      radar.raycast = () => undefined;
      radarHeading = made.radar.heading;
      group.add(radar);
    }
    if (made.hasCards) {
      const picture = outlinePicture();
      const outlineMaterial = overlayMaterial(THREE, { map: picture ? canvasTexture(THREE, picture.canvas) : null, doubleSided: true });
      outline = new THREE.Mesh(new THREE.PlaneGeometry(MAP.cardWidth / VR_MAP_PX_PER_METER, MAP.cardHeight / VR_MAP_PX_PER_METER), outlineMaterial) as PlaneMesh;
      outline.renderOrder = VR_RENDER_ORDER.hoverSprite;
      outline.visible = false;
      outline.raycast = () => undefined;
      group.add(outline);
    }
    deps.requestRender();
  }

  function releasePicture(made: VrMapPicture): void {
    // Nothing of a stale build was uploaded: its canvas simply goes.
    if (made.picture) {
      made.picture.canvas.width = 0;
      made.picture.canvas.height = 0;
    }
  }

  async function showVrMap(): Promise<void> {
    if (!ensureGroup() || !group) return;
    releaseMeshes();
    open = true;
    group.visible = true;
    placeAtCamera();
    map = deps.pages();
    pageIndex = vrMapStartPage(map, deps.currentSceneId());
    loadNumber += 1;
    const number = loadNumber;
    const made = await deps.draw(map, pageIndex);
    if (number !== loadNumber || !open) {
      releasePicture(made);
      return;
    }
    placeVrMapCard(made);
  }

  async function goToVrMapPage(index: number): Promise<void> {
    if (!open || !map) return;
    loadNumber += 1;
    const number = loadNumber;
    const next = clamp(index, 0, map.pages.length - 1);
    const made = await deps.draw(map, next);
    if (number !== loadNumber || !open || next === pageIndex) {
      releasePicture(made);
      return;
    }
    pageIndex = next;
    // Page heights differ: the whole mesh is built again.
    placeVrMapCard(made);
  }

  function hideVrMap(): void {
    loadNumber += 1;
    const wasOpen = open;
    open = false;
    releaseMeshes();
    if (group) group.visible = false;
    if (wasOpen) deps.requestRender();
  }

  function performVrMapAction(name: string | null | undefined): boolean {
    if (!name || !map) return false;
    if (name === "close") {
      hideVrMap();
      return true;
    }
    if (name === "prevPage" || name === "nextPage") {
      void goToVrMapPage(pageIndex + (name === "prevPage" ? -1 : 1));
      return true;
    }
    if (name.startsWith("area:")) {
      const group = Number(name.slice(5));
      const first = map.pages.findIndex((page) => page.group === group);
      if (first >= 0) void goToVrMapPage(first);
      return true;
    }
    if (name.startsWith("scene:")) {
      const id = name.slice(6);
      hideVrMap();
      deps.openScene(id);
      return true;
    }
    return false;
  }

  function resolveVrMapHit(hit: Pick<ThreeModule.Intersection, "object" | "uv"> | null | undefined): string | null {
    if (!hit || !mesh || !isShownInTree(hit.object)) return null;
    const found = regionOfHit(hit);
    return found && found.owner === mesh ? found.region : null;
  }

  function targets(): ThreeModule.Object3D[] {
    return open && mesh && isShownInTree(mesh) ? [mesh] : [];
  }

  function raycastVrMapFromController(source: ThreeModule.Object3D): ThreeModule.Intersection | null {
    source.updateMatrixWorld();
    const origin = new THREE.Vector3().setFromMatrixPosition(source.matrixWorld);
    const direction = new THREE.Vector3(0, 0, -1).applyQuaternion(source.getWorldQuaternion(new THREE.Quaternion()));
    raycaster.set(origin, direction);
    return firstShownHit(raycaster, targets(), false, hits);
  }

  /** Each frame in VR: the radar turns with the head, the outline follows the card pointed at. */
  function updateVrMapHover(): boolean {
    if (!open || !mesh) {
      pointedHit = null;
      return false;
    }
    let changed = false;
    if (radar) {
      const turn = (-radarAngle(radarHeading, deps.headYaw()) * Math.PI) / 180;
      changed = turn !== radar.rotation.z;
      radar.rotation.z = turn;
    }
    let hit: ThreeModule.Intersection | null = pointedHit;
    if (deps.isStereo()) {
      const camera = deps.camera();
      if (camera) {
        aimThroughView(raycaster, camera, 0, 0);
        hit = firstShownHit(raycaster, targets(), false, hits);
      }
    }
    pointedHit = null;
    if (outline) {
      const region = resolveVrMapHit(hit);
      const regions = (mesh.userData.vrRegions ?? []) as VrRegion[];
      const box = region?.startsWith("scene:") ? regions.find((entry) => entry.name === region) : undefined;
      const wasShown = outline.visible;
      const before = outline.position.clone();
      if (box) {
        const { width, height } = mesh.geometry.parameters;
        outline.position.set(((box.x0 + box.x1) / 2 - 0.5) * width, (0.5 - (box.y0 + box.y1) / 2) * height, 0.003);
        outline.visible = true;
      } else {
        outline.visible = false;
      }
      changed ||= wasShown !== outline.visible || !before.equals(outline.position);
    }
    return changed;
  }

  const provider: VrRayTargetProvider = {
    targets,
    isOpen: () => open,
    select: (hit) => {
      performVrMapAction(resolveVrMapHit(hit));
    },
    // A select beside the map closes it, in a headset and in desktop stereo alike: the dock that could
    // otherwise close it is hidden while the map is open.
    selectMissed: () => {
      if (!open) return false;
      hideVrMap();
      return true;
    },
    pointed: (hit: ThreeModule.Intersection | null, _pointer: VrPointer) => {
      if (hit && !pointedHit) pointedHit = hit;
    },
  };

  return {
    showVrMap,
    hideVrMap,
    goToVrMapPage,
    performVrMapAction,
    resolveVrMapHit,
    raycastVrMapFromController,
    pickVrMapTargets: targets,
    updateVrMapHover,
    isOpen: () => open,
    provider,
    inspect: () => ({ group, mesh, radar, outline, map, pageIndex, open }),
  };
}

export type VrMap = ReturnType<typeof createVrMap>;

/** The default picture loader for the map: a page image, or null. */
export const loadMapImage = (address: string) => loadCanvasImage(address);
