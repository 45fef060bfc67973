// Read-only views of the document the explorer draws: search, the overview chain, the
// navigation graph and the picture a scene card shows.
import { effectiveAreas, isVideoPanorama, sceneAreaId, type Asset, type Scene, type TourProject } from "../../../model";

export function searchQuery(text: string): string {
  return text.trim().toLocaleLowerCase();
}

export function sceneMatches(project: TourProject, scene: Scene, query: string): boolean {
  if (!query) return true;
  const area = effectiveAreas(project).find((candidate) => candidate.id === sceneAreaId(project, scene));
  const text = [scene.name ?? "", scene.category ?? "", scene.description ?? "", (scene.tags ?? []).join(" "), area?.name ?? ""]
    .join(" ")
    .toLocaleLowerCase();
  return text.includes(query);
}

export interface AreaGroup {
  area: { id: string; name: string };
  scenes: Scene[];
}

// Areas in order with their (matching) scenes; while searching, areas without a match are left out.
export function areaGroups(project: TourProject, query: string): AreaGroup[] {
  const groups = effectiveAreas(project).map((area) => ({
    area,
    scenes: project.scenes.filter((scene) => sceneAreaId(project, scene) === area.id && sceneMatches(project, scene, query)),
  }));
  return query ? groups.filter((group) => group.scenes.length > 0) : groups;
}

export interface NavigationEdge {
  id: string;
  from: string;
  to: string;
  hotspotId: string;
  label: string;
}

export function navigationEdges(project: TourProject): NavigationEdge[] {
  const ids = new Set(project.scenes.map((scene) => scene.id));
  const edges = new Map<string, NavigationEdge>();
  for (const scene of project.scenes) {
    for (const hotspot of scene.hotspots) {
      const to = hotspot.targetSceneId;
      if (hotspot.type !== "navigation" || !to || to === scene.id || !ids.has(to)) continue;
      const id = `${scene.id}->${to}`;
      if (!edges.has(id)) edges.set(id, { id, from: scene.id, to, hotspotId: hotspot.id, label: hotspot.label });
    }
  }
  return [...edges.values()];
}

export interface ChainEntry {
  scene: Scene;
  linked: boolean;
}

// The scenes of one area in the order their first same-area links lead through them.
export function overviewChain(scenes: readonly Scene[]): ChainEntry[] {
  if (scenes.length <= 1) return scenes.map((scene) => ({ scene, linked: false }));
  const inArea = new Set(scenes.map((scene) => scene.id));
  const next = new Map<string, string>();
  for (const scene of scenes) {
    const link = scene.hotspots.find(
      (hotspot) => hotspot.type === "navigation" && hotspot.targetSceneId && hotspot.targetSceneId !== scene.id && inArea.has(hotspot.targetSceneId),
    );
    if (link?.targetSceneId) next.set(scene.id, link.targetSceneId);
  }
  const reached = new Set(next.values());
  const start = scenes.find((scene) => !reached.has(scene.id)) ?? scenes[0];
  const byId = new Map(scenes.map((scene) => [scene.id, scene]));
  const placed = new Set<string>();
  const chain: ChainEntry[] = [];
  let current: Scene | undefined = start;
  while (current && !placed.has(current.id)) {
    chain.push({ scene: current, linked: chain.length > 0 });
    placed.add(current.id);
    const following = next.get(current.id);
    current = following ? byId.get(following) : undefined;
  }
  for (const scene of scenes) if (!placed.has(scene.id)) chain.push({ scene, linked: false });
  return chain;
}

// The asset whose picture stands for the scene, or undefined when it has none (videos included).
export function thumbnailAsset(project: TourProject, scene: Scene): Asset | undefined {
  const id = scene.thumbnailAssetId || scene.panoramaAssetId;
  const asset = project.assets.find((candidate) => candidate.id === id);
  if (!asset || isVideoPanorama(asset)) return undefined;
  return asset.objectUrl || asset.dataUrl ? asset : undefined;
}

/** What the page shows an asset from. */
export function assetSource(asset: Asset | undefined): string | undefined {
  return asset?.objectUrl || asset?.dataUrl || undefined;
}

export function initials(name: string): string {
  return name.trim().slice(0, 2).toUpperCase() || "?";
}

export function sceneMeta(scene: Scene): string {
  const parts: string[] = [];
  if (scene.category) parts.push(scene.category);
  parts.push(`${scene.hotspots.length} pin${scene.hotspots.length === 1 ? "" : "s"}`);
  if (scene.tags && scene.tags.length > 0) parts.push(scene.tags.slice(0, 2).join(", "));
  return parts.join(" | ");
}

export function shortName(name: string, max = 46): string {
  return name.length > max ? `${name.slice(0, max - 1)}…` : name;
}
