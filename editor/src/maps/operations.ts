// Maps: the generated site map's edges and routing, and the floor plan operations. Pure: project
// in, project out.
import { DEFAULT_PIN_COLOR, defaultSiteMap, defaultViewer, makeId, type Asset, type Floorplan, type FloorplanMarker, type SiteMap, type TourProject } from "../../../model";

export const SITE_MAP_THEMES: readonly { id: SiteMap["themeId"]; label: string }[] = [
  { id: "blueprint", label: "Blueprint" },
  { id: "paper", label: "Paper" },
  { id: "dark", label: "Dark" },
  { id: "sunset", label: "Sunset" },
];

export interface Edge {
  from: string;
  to: string;
}

/** One edge per linked pair of scenes and direction; links to missing scenes or to the same scene make none. */
export function navigationEdges(project: TourProject): Edge[] {
  const scenes = new Set(project.scenes.map((scene) => scene.id));
  const seen = new Set<string>();
  const edges: Edge[] = [];
  for (const scene of project.scenes) {
    for (const hotspot of scene.hotspots) {
      const to = hotspot.type === "navigation" ? hotspot.targetSceneId : undefined;
      if (!to || to === scene.id || !scenes.has(to)) continue;
      const key = `${scene.id}\u0000${to}`;
      if (seen.has(key)) continue;
      seen.add(key);
      edges.push({ from: scene.id, to });
    }
  }
  return edges;
}

/** Scenes in no edge at all. */
export function unlinkedCount(project: TourProject, edges: readonly Edge[]): number {
  const linked = new Set(edges.flatMap((edge) => [edge.from, edge.to]));
  return project.scenes.filter((scene) => !linked.has(scene.id)).length;
}

/** Two edges between the same scenes run side by side, 7 px either way of the middle. */
export function edgeOffset(edges: readonly Edge[], edge: Edge): number {
  const between = edges.filter((other) => (other.from === edge.from && other.to === edge.to) || (other.from === edge.to && other.to === edge.from));
  if (between.length <= 1) return 0;
  return edge.from < edge.to ? -7 : 7;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The curve of one edge between two buttons' boxes (relative to the map), with sideways offset k. */
export function routeEdge(source: Box, target: Box, k: number): string {
  const x1 = source.left + source.width / 2;
  const y1 = source.top + source.height / 2;
  const x2 = target.left + target.width / 2;
  const y2 = target.top + target.height / 2;
  if (Math.abs(y2 - y1) >= Math.abs(x2 - x1)) {
    const down = y2 >= y1;
    const sy = down ? source.top + source.height : source.top;
    const ey = down ? target.top : target.top + target.height;
    const b = Math.max(40, Math.abs(ey - sy) / 2);
    const d = down ? b : -b;
    return `M ${x1 + k} ${sy} C ${x1 + k} ${sy + d}, ${x2 + k} ${ey - d}, ${x2 + k} ${ey}`;
  }
  const right = x2 >= x1;
  const sx = right ? source.left + source.width : source.left;
  const ex = right ? target.left : target.left + target.width;
  const b = Math.max(30, Math.abs(ex - sx) / 2);
  const d = right ? b : -b;
  return `M ${sx} ${y1 + k} C ${sx + d} ${y1 + k}, ${ex - d} ${y2 + k}, ${ex} ${y2 + k}`;
}

export function wrapHeading(value: number): number {
  return ((Math.round(value) % 360) + 360) % 360;
}

/** Degrees clockwise from up, from a centre to a pointer (screen coordinates, y down). */
export function angleTo(centre: { x: number; y: number }, pointer: { x: number; y: number }): number {
  return (Math.atan2(pointer.x - centre.x, centre.y - pointer.y) * 180) / Math.PI;
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0));

/** A pin's shown number: its own, else its place in the list with two digits at least. */
export function pinNumber(plan: Pick<Floorplan, "markers">, index: number): string {
  const own = plan.markers[index]?.number?.trim();
  return own || String(index + 1).padStart(2, "0");
}

export function unplacedScenes(project: TourProject, plan: Floorplan) {
  const placed = new Set(plan.markers.map((marker) => marker.sceneId));
  return project.scenes.filter((scene) => !placed.has(scene.id));
}

function withPlan(project: TourProject, planId: string, change: (plan: Floorplan) => Floorplan | null): TourProject | null {
  const index = project.floorplans.findIndex((plan) => plan.id === planId);
  if (index < 0) return null;
  const next = change({ ...project.floorplans[index] });
  if (!next) return null;
  const floorplans = [...project.floorplans];
  floorplans[index] = next;
  return { ...project, floorplans };
}

export function setSiteMap(project: TourProject, fields: Partial<SiteMap>): TourProject {
  return { ...project, siteMap: { ...defaultSiteMap(), ...project.siteMap, ...fields } };
}

export function setMinimap(project: TourProject, on: boolean): TourProject {
  return { ...project, viewer: { ...defaultViewer(), ...project.viewer, floorplanMinimap: on } };
}

/** A name from a file name: without its last extension, "Floorplan" when nothing is left. */
export function mapNameFromFile(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const base = (dot >= 0 ? fileName.slice(0, dot) : fileName).trim();
  return base || "Floorplan";
}

export function addFloorplan(project: TourProject, asset: Asset, fileName: string): { project: TourProject; planId: string } {
  const plan: Floorplan = { id: makeId("floorplan"), name: mapNameFromFile(fileName), assetId: asset.id, markers: [] };
  return { project: { ...project, assets: [...project.assets, asset], floorplans: [...project.floorplans, plan] }, planId: plan.id };
}

export function renameMap(project: TourProject, planId: string, text: string): TourProject | null {
  const name = text.trim();
  return withPlan(project, planId, (plan) => (name && name !== plan.name ? { ...plan, name } : null));
}

export type MapSettings = Partial<Pick<Floorplan, "kind" | "pinStyle" | "pinColor">> & { north?: number | null };

/** Merges map settings; `north: null` removes the compass, a number is rounded into 0..359. */
export function updateMapSettings(project: TourProject, planId: string, fields: MapSettings): TourProject | null {
  return withPlan(project, planId, (plan) => {
    const { north, ...rest } = fields;
    const next: Floorplan = { ...plan, ...rest };
    if (north === null) delete next.north;
    else if (north !== undefined) next.north = wrapHeading(north);
    return next;
  });
}

export function deleteMap(project: TourProject, planId: string): TourProject | null {
  const floorplans = project.floorplans.filter((plan) => plan.id !== planId);
  return floorplans.length === project.floorplans.length ? null : { ...project, floorplans };
}

export function deleteMapMessage(plan: Floorplan): string {
  const n = plan.markers.length;
  return `Delete floorplan "${plan.name}" and its ${n} ${n === 1 ? "pin" : "pins"}? The underlying image asset is kept in the asset library.`;
}

export function addPin(project: TourProject, planId: string, sceneId: string, x: number, y: number): TourProject | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene) return null;
  const marker: FloorplanMarker = { id: makeId("floorplan-marker"), label: scene.name, sceneId, x: clamp01(x), y: clamp01(y) };
  return withPlan(project, planId, (plan) => ({ ...plan, markers: [...plan.markers, marker] }));
}

export type PinFields = Partial<Pick<FloorplanMarker, "label" | "sceneId" | "x" | "y" | "heading" | "number">>;

export function updatePin(project: TourProject, planId: string, pinId: string, fields: PinFields): TourProject | null {
  return withPlan(project, planId, (plan) => {
    const index = plan.markers.findIndex((marker) => marker.id === pinId);
    if (index < 0) return null;
    const marker: FloorplanMarker = { ...plan.markers[index], ...fields };
    if (fields.x !== undefined) marker.x = clamp01(fields.x);
    if (fields.y !== undefined) marker.y = clamp01(fields.y);
    if (fields.heading !== undefined) marker.heading = wrapHeading(fields.heading);
    if (fields.label !== undefined) marker.label = fields.label.trim() || "Untitled pin";
    if (fields.number !== undefined) {
      const number = fields.number.trim().slice(0, 4);
      if (number) marker.number = number;
      else delete marker.number;
    }
    const markers = [...plan.markers];
    markers[index] = marker;
    return { ...plan, markers };
  });
}

export function deletePin(project: TourProject, planId: string, pinId: string): TourProject | null {
  return withPlan(project, planId, (plan) => {
    const markers = plan.markers.filter((marker) => marker.id !== pinId);
    return markers.length === plan.markers.length ? null : { ...plan, markers };
  });
}

/** Lines between pins of linked scenes: the first pin of each scene counts. */
export function pinConnections(project: TourProject, plan: Floorplan, edges: readonly Edge[]): { from: FloorplanMarker; to: FloorplanMarker }[] {
  const first = new Map<string, FloorplanMarker>();
  for (const marker of plan.markers) if (!first.has(marker.sceneId)) first.set(marker.sceneId, marker);
  return edges.flatMap((edge) => {
    const from = first.get(edge.from);
    const to = first.get(edge.to);
    return from && to ? [{ from, to }] : [];
  });
}

export const PIN_COLOR = DEFAULT_PIN_COLOR;
