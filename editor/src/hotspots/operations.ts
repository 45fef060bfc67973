// Pure hotspot operations: document (or hotspot) in, new one out, with the message to commit with.
import {
  clamp,
  clampTargetView,
  HOTSPOT_OPTION_FIELDS,
  hotspotShape,
  isMediaHotspotType,
  polygonCentre,
  shiftPolygon,
  wrapYaw,
  type Asset,
  type Direction,
  type Hotspot,
  type HotspotAppearance,
  type MediaHotspotType,
  type TourProject,
} from "../../../model";

export type Scene = TourProject["scenes"][number];
const round1 = (value: number) => Math.round(value * 10) / 10;

// A hotspot waiting to be placed by a click in the panorama.
export type PlainPlacementKind = "navigation" | "info" | "text" | "link" | "landmark";
export type PendingPlacement =
  | { kind: PlainPlacementKind }
  | { kind: "media"; type: MediaHotspotType; asset: Asset; label: string };

export function isPendingPlacement(value: unknown): value is PendingPlacement {
  return !!value && typeof value === "object" && typeof (value as { kind?: unknown }).kind === "string";
}

// Changes one hotspot of one scene; the same document when either is missing.
export function withHotspot(project: TourProject, sceneId: string, hotspotId: string, change: (hotspot: Hotspot) => Hotspot): TourProject {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene?.hotspots.some((hotspot) => hotspot.id === hotspotId)) return project;
  return {
    ...project,
    scenes: project.scenes.map((candidate) =>
      candidate.id === sceneId ? { ...candidate, hotspots: candidate.hotspots.map((hotspot) => (hotspot.id === hotspotId ? change(hotspot) : hotspot)) } : candidate,
    ),
  };
}

export function findHotspot(project: TourProject, sceneId: string, hotspotId: string | null): Hotspot | undefined {
  return project.scenes.find((scene) => scene.id === sceneId)?.hotspots.find((hotspot) => hotspot.id === hotspotId);
}

// --- placing -------------------------------------------------------------------------------

export function placementPosition(yaw: number, pitch: number): Direction {
  return { yaw: clamp(Math.round(yaw), -180, 180) || 0, pitch: clamp(Math.round(pitch), -90, 90) || 0 };
}

export function placementRecord(project: TourProject, sceneId: string, placement: PendingPlacement, id: string, position: Direction): Hotspot {
  const base = { id, position, iconSize: 44 };
  switch (placement.kind) {
    case "navigation": {
      const target = project.scenes.find((scene) => scene.id !== sceneId) ?? project.scenes.find((scene) => scene.id === sceneId);
      const label = target && target.id !== sceneId ? target.name : "Navigation";
      return { ...base, type: "navigation", targetSceneId: target?.id ?? sceneId, label };
    }
    case "info":
      return { ...base, type: "info", label: "Information", title: "Information", description: "Add a short visitor note for this point of interest." };
    case "link":
      return { ...base, type: "info", label: "Visit website", title: "Website", description: "", iconName: "website", linkUrl: "", linkOpensDirectly: true };
    case "landmark":
      return { ...base, type: "info", label: "Landmark", title: "Landmark", description: "", iconName: "building", callout: { subtitle: "10 min drive" } };
    case "text":
      return { ...base, type: "text", label: "Wall text", text: "Your text here", subtitle: "", textSize: 56, textColor: "#60a5fa", textAlign: "center", labelMode: "hidden" };
    case "media":
      return { ...base, type: placement.type, label: placement.label, title: placement.label, description: "", assetId: placement.asset.id };
  }
}

const MEDIA_WORD: Record<MediaHotspotType, string> = { image: "image", video: "video", audio: "audio", document: "document", object: "3D object" };
export const mediaWord = (type: MediaHotspotType) => MEDIA_WORD[type];

export function placedMessage(placement: PendingPlacement, hotspot: Hotspot): string {
  switch (placement.kind) {
    case "navigation":
      return `Placed hotspot ${hotspot.label}`;
    case "info":
      return "Placed information hotspot";
    case "text":
      return "Placed wall text";
    case "landmark":
      return "Placed landmark - set its name and second line";
    case "link":
      return "Placed website link - add its address under Website link";
    case "media":
      return `Placed ${mediaWord(placement.type)} hotspot ${hotspot.label}`;
  }
}

export function placeHotspot(project: TourProject, sceneId: string, placement: PendingPlacement, id: string, yaw: number, pitch: number) {
  const hotspot = placementRecord(project, sceneId, placement, id, placementPosition(yaw, pitch));
  const next: TourProject = {
    ...project,
    assets: placement.kind === "media" ? [...project.assets, placement.asset] : project.assets,
    scenes: project.scenes.map((scene) => (scene.id === sceneId ? { ...scene, hotspots: [...scene.hotspots, hotspot] } : scene)),
  };
  return { project: next, hotspot, message: placedMessage(placement, hotspot) };
}

// --- position and highlight -----------------------------------------------------------------

export function positionUpdate(hotspot: Hotspot, change: { yaw?: number; pitch?: number }): Hotspot {
  const yaw = clamp(change.yaw ?? hotspot.position.yaw, -180, 180);
  const pitch = clamp(change.pitch ?? hotspot.position.pitch, -90, 90);
  if (hotspotShape(hotspot) === "highlight" && hotspot.polygon) {
    const corners = shiftPolygon(hotspot.polygon, yaw - hotspot.position.yaw, pitch - hotspot.position.pitch);
    return { ...hotspot, polygon: corners, position: polygonCentre(corners) };
  }
  return { ...hotspot, position: { yaw, pitch } };
}

export function highlightUpdate(hotspot: Hotspot, corners: readonly Direction[] | null): { hotspot: Hotspot; message: string } {
  if (hotspot.type === "text") return { hotspot, message: "Updated hotspot highlight" };
  const before = hotspot.polygon && hotspot.polygon.length >= 3 ? hotspot.polygon.length : 0;
  if (!corners || corners.length < 3) {
    const { polygon: _dropped, ...rest } = hotspot;
    return { hotspot: rest, message: before ? "Turned the highlight back into a marker" : "Updated hotspot highlight" };
  }
  const polygon = corners.map((corner) => ({ yaw: round1(clamp(corner.yaw, -180, 180)), pitch: round1(clamp(corner.pitch, -89, 89)) }));
  const { callout: _callout, ...rest } = hotspot;
  const message = !before ? "Turned the hotspot into a highlight" : corners.length < before ? "Removed a highlight corner" : "Updated hotspot highlight";
  return { hotspot: { ...rest, polygon, position: polygonCentre(polygon) }, message };
}

// The rectangle a marker becomes when turned into a highlight.
export function highlightRectangle(position: Direction): Direction[] {
  const p = clamp(position.pitch, -72, 72);
  const y = position.yaw;
  return [
    { yaw: wrapYaw(y - 12), pitch: p + 8 },
    { yaw: wrapYaw(y + 12), pitch: p + 8 },
    { yaw: wrapYaw(y + 12), pitch: p - 8 },
    { yaw: wrapYaw(y - 12), pitch: p - 8 },
  ];
}

// --- fields ---------------------------------------------------------------------------------

const round2 = (value: number) => Math.round(value * 100) / 100;
const numberOr = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

function normaliseOption(key: string, value: unknown): unknown {
  switch (key) {
    case "opacity":
      return round2(clamp(numberOr(value, 1), 0.3, 1));
    case "textBackgroundOpacity":
      return round2(clamp(numberOr(value, 0.7), 0, 1));
    case "tilt":
      return Math.round(clamp(numberOr(value, 0), -60, 60));
    case "startPage":
      return Math.max(1, Math.round(numberOr(Number(value), 1)));
    case "caption":
      return String(value).slice(0, 160);
    case "gallery":
      return (Array.isArray(value) ? value : [])
        .filter((entry) => entry && typeof entry.assetId === "string" && entry.assetId)
        .map((entry) => {
          const caption = typeof entry.caption === "string" && entry.caption.trim() ? entry.caption.slice(0, 160) : undefined;
          return caption ? { assetId: entry.assetId, caption } : { assetId: entry.assetId };
        });
    case "targetView": {
      const view = clampTargetView(value as { yaw: number; pitch: number; fov?: number });
      return { yaw: Math.round(view.yaw), pitch: Math.round(view.pitch), fov: Math.round(view.fov) };
    }
    default:
      return value;
  }
}

export function optionUpdate(hotspot: Hotspot, fields: Record<string, unknown>): Hotspot {
  const allowed = new Set(HOTSPOT_OPTION_FIELDS[hotspot.type] ?? []);
  const next: Record<string, unknown> = { ...hotspot };
  // A stored value outside its range is put right by the next option update.
  if (typeof next.opacity === "number") next.opacity = normaliseOption("opacity", next.opacity);
  for (const [key, value] of Object.entries(fields)) {
    if (!allowed.has(key)) continue;
    if (value === undefined || value === null || value === "") delete next[key];
    else next[key] = normaliseOption(key, value);
  }
  return next as unknown as Hotspot;
}

const APPEARANCE_KEYS = ["iconSize", "iconColor", "iconName", "iconAssetId", "pulse", "pulseStyle", "labelMode", "markerShape"] as const;

export function appearanceUpdate(hotspot: Hotspot, fields: HotspotAppearance): Hotspot {
  const next: Record<string, unknown> = { ...hotspot };
  for (const [key, value] of Object.entries(fields)) {
    if (value === undefined || value === null || value === "") delete next[key];
    else next[key] = key === "iconSize" ? Math.round(clamp(numberOr(value, 44), 24, 72)) : value;
  }
  return next as unknown as Hotspot;
}

export function appearanceOf(hotspot: Hotspot): HotspotAppearance {
  const out: Record<string, unknown> = {};
  for (const key of APPEARANCE_KEYS) if (hotspot[key] !== undefined) out[key] = hotspot[key];
  return out as HotspotAppearance;
}

// Applying a style replaces all eight keys; one the style lacks clears the hotspot's, except the size.
export function applyStyle(hotspot: Hotspot, appearance: HotspotAppearance): Hotspot {
  const fields: Record<string, unknown> = {};
  for (const key of APPEARANCE_KEYS) fields[key] = appearance[key];
  if (appearance.iconSize === undefined) delete fields.iconSize;
  return appearanceUpdate(hotspot, fields as HotspotAppearance);
}

export function renameHotspot(hotspot: Hotspot, text: string): Hotspot {
  const label = text.replace(/^\s+/, "") || "Untitled Hotspot";
  return hotspot.type === "info" ? { ...hotspot, label, title: label } : { ...hotspot, label };
}

export function chooseIcon(hotspot: Hotspot, name: string): Hotspot {
  const { iconAssetId: _image, iconName: _icon, ...rest } = hotspot;
  return name === "default" ? rest : { ...rest, iconName: name };
}

export function nudgedPosition(position: Direction, direction: "up" | "down" | "left" | "right", step: number): { yaw: number; pitch: number } {
  const yaw = clamp(position.yaw + (direction === "right" ? step : direction === "left" ? -step : 0), -180, 180);
  const pitch = clamp(position.pitch + (direction === "up" ? step : direction === "down" ? -step : 0), -90, 90);
  return { yaw, pitch };
}

// --- duplicate and delete --------------------------------------------------------------------

export function duplicateHotspot(project: TourProject, sceneId: string, hotspotId: string, destinationId: string, newId: string) {
  const source = findHotspot(project, sceneId, hotspotId);
  const destination = project.scenes.find((scene) => scene.id === destinationId);
  if (!source || !destination) return null;
  let copy: Hotspot = { ...structuredClone(source), id: newId };
  const same = destinationId === sceneId;
  if (same) {
    copy = { ...copy, label: `${copy.label} copy` };
    copy = positionUpdate(copy, { yaw: (((copy.position.yaw + 188) % 360) + 360) % 360 - 180 });
  }
  if (copy.type === "navigation" && copy.targetSceneId === destinationId) {
    const other = project.scenes.find((scene) => scene.id !== destinationId);
    if (other) copy = { ...copy, targetSceneId: other.id };
  }
  const next = { ...project, scenes: project.scenes.map((scene) => (scene.id === destinationId ? { ...scene, hotspots: [...scene.hotspots, copy] } : scene)) };
  return { project: next, copy, same, message: same ? "Duplicated the hotspot" : `Copied the hotspot to ${destination.name}` };
}

// Removes the hotspot and every quiz question's reference to it, so no quiz points at a hotspot
// that no longer exists (a question left with no hotspot of its own keeps its other fields).
export function deleteHotspot(project: TourProject, sceneId: string, hotspotId: string): TourProject {
  const without = (ids: string[] | undefined) => ids?.filter((id) => id !== hotspotId);
  return {
    ...project,
    scenes: project.scenes.map((scene) => {
      const hotspots = scene.id === sceneId ? scene.hotspots.filter((hotspot) => hotspot.id !== hotspotId) : scene.hotspots;
      if (!scene.quiz) return { ...scene, hotspots };
      const questions = scene.quiz.questions.map((question) => {
        const next = { ...question };
        if (next.hotspotId === hotspotId) delete next.hotspotId;
        if (next.correctHotspotIds) next.correctHotspotIds = without(next.correctHotspotIds);
        if (next.decoyHotspotIds) next.decoyHotspotIds = without(next.decoyHotspotIds);
        if (next.sequenceHotspotIds) next.sequenceHotspotIds = without(next.sequenceHotspotIds);
        return next;
      });
      return { ...scene, hotspots, quiz: { ...scene.quiz, questions } };
    }),
  };
}

// --- summaries -------------------------------------------------------------------------------

export function hotspotSummary(project: TourProject, hotspot: Hotspot, shortLabel: string): string {
  const shape = hotspotShape(hotspot);
  if (hotspot.type === "navigation") {
    const target = project.scenes.find((scene) => scene.id === hotspot.targetSceneId);
    return target ? `Takes visitors to ${target.name}` : "Choose the scene it goes to";
  }
  if (hotspot.type === "info" && shape === "landmark") {
    return hotspot.description || hotspot.linkUrl ? "Marks a place - shows info when clicked" : "Marks a place - no action";
  }
  if (hotspot.type === "info") {
    if (hotspot.linkUrl && hotspot.linkOpensDirectly) return "Opens a website";
    return hotspot.description ? "Shows an info popup" : "Add the text visitors will read";
  }
  if (hotspot.type === "text") return "Text written on the scene";
  if (isMediaHotspotType(hotspot.type)) {
    const asset = project.assets.find((candidate) => candidate.id === hotspot.assetId);
    const word = shortLabel.toLowerCase();
    return asset ? `Shows the ${word} ${asset.name}` : `Choose the ${word} to show`;
  }
  return "";
}
