// The chrome's pure rules: when it shows, the overview chain order, the scene sequence and menu groups,
// explore progress, pin numbers and snapshot file names.
import type { Area, FloorplanMarker, Scene } from "../../model";

export interface ChromeState {
  headerShown: boolean;
  welcomeOpen: boolean;
  modeChoiceOpen: boolean;
  vrActive: boolean;
}

export function isTourChromeVisible(state: ChromeState): boolean {
  return state.headerShown && !state.welcomeOpen && !state.modeChoiceOpen && !state.vrActive;
}

export interface ChromeParts {
  sceneMenu: boolean;
  bottomTitle: boolean;
  /** The contact rail, the previous/next buttons and the explore meter. */
  extras: boolean;
}

export function chromeParts(visible: boolean, guidedActive: boolean, sceneMenuOn: boolean, sceneCount: number): ChromeParts {
  const free = visible && !guidedActive;
  return { sceneMenu: free && sceneMenuOn && sceneCount > 1, bottomTitle: free, extras: free };
}

function firstLinkWithin(scene: Scene, ids: ReadonlySet<string>): string | undefined {
  const hotspots = Array.isArray(scene.hotspots) ? scene.hotspots : [];
  return hotspots.find((h) => h?.type === "navigation" && typeof h.targetSceneId === "string" && h.targetSceneId !== scene.id && ids.has(h.targetSceneId))
    ?.targetSceneId;
}

/** The overview's chain: follow each scene's first navigation link from the chain's start, then the rest. */
export function orderScenesByNavigation(scenes: readonly Scene[]): Array<{ scene: Scene; linked: boolean }> {
  if (scenes.length <= 1) return scenes.map((scene) => ({ scene, linked: false }));
  const ids = new Set(scenes.map((s) => s.id));
  const next = new Map(scenes.map((s) => [s.id, firstLinkWithin(s, ids)]));
  const pointedAt = new Set([...next.values()].filter(Boolean));
  const start = scenes.find((s) => !pointedAt.has(s.id)) ?? scenes[0];
  const byId = new Map(scenes.map((s) => [s.id, s]));
  const placed = new Set<string>();
  const result: Array<{ scene: Scene; linked: boolean }> = [];
  for (let current: Scene | undefined = start; current && !placed.has(current.id); current = byId.get(next.get(current.id) ?? "")) {
    result.push({ scene: current, linked: result.length > 0 });
    placed.add(current.id);
  }
  for (const scene of scenes) if (!placed.has(scene.id)) result.push({ scene, linked: false });
  return result;
}

export interface SceneGroup {
  area: Area;
  scenes: Scene[];
}

/** One group per area that has scenes, in area order, each with its scenes in project order. */
export function sceneGroups(scenes: readonly Scene[], areas: readonly Area[], areaOf: (scene: Scene) => string): SceneGroup[] {
  return areas.map((area) => ({ area, scenes: scenes.filter((s) => areaOf(s) === area.id) })).filter((group) => group.scenes.length > 0);
}

/** The scenes area by area, then any scene no area took. */
export function tourSceneSequence(scenes: readonly Scene[], areas: readonly Area[], areaOf: (scene: Scene) => string): Scene[] {
  const ordered = sceneGroups(scenes, areas, areaOf).flatMap((group) => group.scenes);
  return [...ordered, ...scenes.filter((s) => !ordered.includes(s))];
}

/** The neighbours of a scene in the sequence, wrapping at both ends. */
export function sceneNeighbours(sequence: readonly Scene[], sceneId: string): { prev: Scene; next: Scene } | null {
  const index = sequence.findIndex((s) => s.id === sceneId);
  if (index < 0 || sequence.length < 2) return null;
  return { prev: sequence[(index - 1 + sequence.length) % sequence.length], next: sequence[(index + 1) % sequence.length] };
}

export interface ExploreStep {
  seen: string[];
  percent: number;
  /** Every scene of the tour has been seen. */
  complete: boolean;
  /** This visit of a scene completed the tour (the note shows now, once). */
  justCompleted: boolean;
}

/**
 * Adds a scene to the seen list. Completion counts scenes, not the rounded percent: 199 of 200 rounds
 * to 100 % but is not the whole tour.
 */
export function exploreStep(seen: readonly string[], sceneId: string, sceneIds: readonly string[]): ExploreStep {
  const total = sceneIds.length;
  const before = seen.filter((id) => sceneIds.includes(id));
  const after = before.includes(sceneId) || !sceneIds.includes(sceneId) ? before : [...before, sceneId];
  const complete = total > 0 && after.length >= total;
  const percent = total > 0 ? Math.round((100 * after.length) / total) : 0;
  return { seen: after, percent: complete ? 100 : Math.min(percent, 99), complete, justCompleted: complete && before.length < total };
}

/** A pin's number: its own trimmed number, else its place among the plan's markers, two digits. */
export function mapPinNumber(markers: readonly FloorplanMarker[], marker: FloorplanMarker): string {
  const own = typeof marker.number === "string" ? marker.number.trim() : "";
  if (own !== "") return own;
  return String(markers.indexOf(marker) + 1).padStart(2, "0");
}

/**
 * The snapshot's file name: tour and scene name, each cleaned of characters file systems refuse, joined
 * by " - "; a name that cleans away to nothing is left out, and with neither the file is "tour.jpg".
 */
export function snapshotFileName(tourName: unknown, sceneName: unknown): string {
  const clean = (part: unknown) => (typeof part === "string" ? part.replace(/[\\/:*?"<>|]+/g, "").replace(/\s+/g, " ").trim() : "");
  const joined = [tourName, sceneName].map(clean).filter((part) => part !== "").join(" - ");
  // Cut by characters, not UTF-16 units, so an emoji is never split in half.
  const cut = Array.from(joined).slice(0, 80).join("").trim();
  return `${cut || "tour"}.jpg`;
}

/** Two capital letters from a name, or "?". */
export function initialsOf(name: unknown): string {
  const trimmed = typeof name === "string" ? name.trim() : "";
  return trimmed === "" ? "?" : trimmed.slice(0, 2).toUpperCase();
}
