// Pure changes the content editors make: a hotspot (or document) in, a new one out. Anything a
// change does not name is carried along untouched.
import {
  clamp,
  effectiveAreas,
  hotspotShape,
  isMediaHotspotType,
  normalizeWebAddress,
  sceneAreaId,
  type Asset,
  type GalleryItem,
  type Hotspot,
  type NavigationStyle,
  type TourProject,
  type TransitionEffect,
} from "../../../model";

type Scene = TourProject["scenes"][number];
type Fields = Record<string, unknown>;

// A value that is missing, null or empty text removes the key; anything else replaces it.
function merged(hotspot: Hotspot, fields: Fields, allowed: readonly string[]): Hotspot {
  const next: Fields = { ...hotspot };
  for (const key of allowed) {
    if (!(key in fields)) continue;
    const value = fields[key];
    if (value === undefined || value === null || value === "") delete next[key];
    else next[key] = value;
  }
  return next as unknown as Hotspot;
}

export const MESSAGES = {
  info: "Updated hotspot information",
  media: "Updated media hotspot",
  wallText: "Updated wall text",
  options: "Updated hotspot options",
  target: "Updated navigation target",
  style: "Updated navigation style",
  arrow: "Updated arrow direction",
  transition: "Updated navigation transition",
  landmark: "Updated landmark",
} as const;

export function infoUpdate(hotspot: Hotspot, fields: Pick<Hotspot, "description" | "linkUrl" | "linkLabel" | "linkOpensDirectly" | "objectAssetId">): Hotspot {
  if (hotspot.type !== "info") return hotspot;
  // The description and the link fields are kept as typed (an empty description stays a string).
  const next = merged(hotspot, fields, ["linkUrl", "linkLabel", "objectAssetId"]);
  if ("description" in fields) next.description = fields.description ?? "";
  if ("linkOpensDirectly" in fields) {
    if (fields.linkOpensDirectly) next.linkOpensDirectly = true;
    else delete next.linkOpensDirectly;
  }
  return next;
}

export function mediaUpdate(hotspot: Hotspot, fields: Pick<Hotspot, "title" | "description" | "assetId">): Hotspot {
  if (!isMediaHotspotType(hotspot.type)) return hotspot;
  const next = merged(hotspot, fields, ["title", "assetId"]);
  if ("description" in fields) next.description = fields.description ?? "";
  return next;
}

export function wallTextUpdate(hotspot: Hotspot, fields: Pick<Hotspot, "text" | "subtitle" | "textSize" | "textColor" | "textAlign">): Hotspot {
  if (hotspot.type !== "text") return hotspot;
  const next: Hotspot = { ...hotspot };
  if ("text" in fields) {
    next.text = fields.text ?? "";
    // The label follows the words; a cleared text keeps the last label, so the hotspot is never unnamed.
    if (next.text.trim() !== "") next.label = next.text;
  }
  if ("subtitle" in fields) next.subtitle = fields.subtitle ?? "";
  if (typeof fields.textSize === "number" && Number.isFinite(fields.textSize)) next.textSize = Math.round(clamp(fields.textSize, 24, 96));
  if (fields.textColor) next.textColor = fields.textColor;
  if (fields.textAlign) next.textAlign = fields.textAlign;
  return next;
}

export function calloutUpdate(hotspot: Hotspot, fields: { subtitle?: string }): { hotspot: Hotspot; message: string } {
  if (hotspot.type === "text") return { hotspot, message: MESSAGES.landmark };
  const { polygon: _polygon, ...rest } = hotspot;
  const callout = { ...hotspot.callout };
  if ("subtitle" in fields) callout.subtitle = (fields.subtitle ?? "").slice(0, 80);
  return { hotspot: { ...rest, callout }, message: hotspot.callout ? MESSAGES.landmark : "Turned the hotspot into a landmark" };
}

// --- navigation --------------------------------------------------------------------------------

/** A target in the hotspot's own area suggests stepping (floor ring); another area a jump. A chosen style stays. */
export function navigationTargetUpdate(project: TourProject, activeScene: Scene, hotspot: Hotspot, targetSceneId: string): Hotspot {
  if (hotspot.type !== "navigation") return hotspot;
  const next: Hotspot = { ...hotspot, targetSceneId };
  if (!hotspot.navigationStyle) {
    const target = project.scenes.find((scene) => scene.id === targetSceneId);
    const same = !!target && sceneAreaId(project, target) === sceneAreaId(project, activeScene);
    next.navigationStyle = same ? "move" : "jump";
  }
  return next;
}

export function navigationStyleUpdate(hotspot: Hotspot, style: NavigationStyle): Hotspot {
  return hotspot.type === "navigation" ? { ...hotspot, navigationStyle: style } : hotspot;
}

/** Whole degrees in 0..359: -90 is 270, 365 is 5. */
export function wrapArrowDirection(degrees: number): number {
  const whole = Math.round(Number.isFinite(degrees) ? degrees : 0);
  return ((whole % 360) + 360) % 360;
}

export function arrowDirectionUpdate(hotspot: Hotspot, degrees: number): Hotspot {
  return hotspot.type === "navigation" ? { ...hotspot, arrowDirection: wrapArrowDirection(degrees) } : hotspot;
}

export function transitionUpdate(hotspot: Hotspot, fields: { transitionEffect?: TransitionEffect; transitionSpeedMs?: number }): Hotspot {
  if (hotspot.type !== "navigation") return hotspot;
  const next: Hotspot = { ...hotspot };
  if (fields.transitionEffect) next.transitionEffect = fields.transitionEffect;
  if (typeof fields.transitionSpeedMs === "number" && Number.isFinite(fields.transitionSpeedMs)) {
    next.transitionSpeedMs = Math.round(clamp(fields.transitionSpeedMs, 200, 1000));
  }
  return next;
}

// --- what the editors show ----------------------------------------------------------------------

/** Navigation's "Looks like" step is left out for highlights and landmarks. */
export function showsLooksLike(hotspot: Hotspot): boolean {
  return hotspotShape(hotspot) === "marker";
}

export function transitionSpeed(hotspot: Pick<Hotspot, "transitionSpeedMs">): number {
  const value = hotspot.transitionSpeedMs;
  return typeof value === "number" && Number.isFinite(value) ? clamp(value, 200, 1000) : 450;
}

export function speedWord(ms: number): "Quick" | "Normal" | "Slow" {
  return ms < 400 ? "Quick" : ms > 700 ? "Slow" : "Normal";
}

export function arrivalTexts(project: TourProject, hotspot: Hotspot): { heading: string; line: string; button: string } {
  const target = project.scenes.find((scene) => scene.id === hotspot.targetSceneId);
  const name = target?.name ?? "the next scene";
  const view = hotspot.targetView;
  if (view) {
    return { heading: "Custom arrival view", line: `Visitors arrive in ${name} facing ${Math.round(view.yaw)}°`, button: "Change" };
  }
  return { heading: "Scene's own start view", line: `Visitors arrive in ${name} as it normally opens`, button: "Choose view" };
}

export function tiltCaption(tilt: number): string {
  if (tilt === 0) return "Facing you";
  return tilt < 0 ? `${Math.abs(tilt)}° left` : `${tilt}° right`;
}

export interface PickerArea {
  id: string;
  name: string;
  scenes: Scene[];
}

/** The scene picker's groups: areas in order, each with its scenes whose name holds the query. */
export function pickerAreas(project: TourProject, query: string): PickerArea[] {
  const needle = query.trim().toLowerCase();
  return effectiveAreas(project)
    .map((area) => ({
      id: area.id,
      name: area.name,
      scenes: project.scenes.filter((scene) => sceneAreaId(project, scene) === area.id && scene.name.toLowerCase().includes(needle)),
    }))
    .filter((area) => area.scenes.length > 0);
}

export type LinkCheck = { state: "empty" } | { state: "invalid" } | { state: "ok"; normalised: string; hint: string | null };

/** What the "Address" field says about the typed address. */
export function checkLinkAddress(text: string | undefined): LinkCheck {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return { state: "empty" };
  const normalised = normalizeWebAddress(trimmed);
  if (normalised === null) return { state: "invalid" };
  return { state: "ok", normalised, hint: normalised !== trimmed ? `Opens ${normalised}` : null };
}

// --- gallery ------------------------------------------------------------------------------------

export function moveGalleryItem(gallery: readonly GalleryItem[], index: number, delta: -1 | 1): GalleryItem[] {
  const to = index + delta;
  if (index < 0 || index >= gallery.length || to < 0 || to >= gallery.length) return [...gallery];
  const next = [...gallery];
  [next[index], next[to]] = [next[to], next[index]];
  return next;
}

export function removeGalleryItem(gallery: readonly GalleryItem[], index: number): GalleryItem[] {
  return gallery.filter((_item, at) => at !== index);
}

export function captionGalleryItem(gallery: readonly GalleryItem[], index: number, caption: string): GalleryItem[] {
  return gallery.map((item, at) => (at === index ? { ...item, caption: caption.slice(0, 160) } : item));
}

export function appendGalleryItem(gallery: readonly GalleryItem[], assetId: string): GalleryItem[] {
  return [...gallery, { assetId }];
}

/** Image assets the gallery can still take: neither the main picture nor already in it. */
export function addableGalleryAssets(assets: readonly Asset[], hotspot: Hotspot): Asset[] {
  const taken = new Set([hotspot.assetId, ...(hotspot.gallery ?? []).map((item) => item.assetId)]);
  return assets.filter((asset) => asset.kind === "image" && !taken.has(asset.id));
}

export function galleryHint(gallery: readonly GalleryItem[] | undefined): string {
  const count = (gallery?.length ?? 0) + 1;
  return count > 1 ? `${count} pictures - visitors swipe or use the arrows` : "Add more pictures to make a gallery";
}

/** The preview's picture list: the main picture with its caption, then the gallery. Other types: the one asset. */
export function previewItems(hotspot: Hotspot): GalleryItem[] {
  const main: GalleryItem = { assetId: hotspot.assetId ?? "", ...(hotspot.caption ? { caption: hotspot.caption } : {}) };
  return hotspot.type === "image" ? [main, ...(hotspot.gallery ?? [])] : [main];
}

/** Steps round the list; an index past the end after a removal is held at the last item. */
export function stepIndex(index: number, delta: number, count: number): number {
  if (count <= 0) return 0;
  return (((heldIndex(index, count) + delta) % count) + count) % count;
}

export function heldIndex(index: number, count: number): number {
  return count <= 0 ? 0 : clamp(Math.trunc(index), 0, count - 1);
}

// --- attaching a 3D model -------------------------------------------------------------------------

export function objectLabel(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const base = (dot >= 0 ? fileName.slice(0, dot) : fileName).trim();
  return base || "New object";
}

/** The asset added and the info hotspot pointed at it, in one document; null when the hotspot is gone. */
export function attachModel(project: TourProject, sceneId: string, hotspotId: string, asset: Asset): TourProject | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene?.hotspots.some((hotspot) => hotspot.id === hotspotId && hotspot.type === "info")) return null;
  return {
    ...project,
    assets: [...project.assets, asset],
    scenes: project.scenes.map((candidate) =>
      candidate.id === sceneId
        ? { ...candidate, hotspots: candidate.hotspots.map((hotspot) => (hotspot.id === hotspotId ? { ...hotspot, objectAssetId: asset.id } : hotspot)) }
        : candidate,
    ),
  };
}
