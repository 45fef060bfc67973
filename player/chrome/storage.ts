// What the player remembers about a visitor, in browser storage. Every write ignores failures (private
// browsing, pages opened from disk) and an unreadable value counts as unset.
import type { TourProject } from "../../model";

export const STORAGE_KEYS = {
  minimapCollapsed: "lumoraMinimapCollapsed",
  lookHintSeen: "lumoraLookHintSeen",
  audioMuted: "lumoraAudioMuted",
} as const;

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // not remembered; the visit goes on
  }
}

/** A flag stored as "1" or "0"; anything else is unset (null). */
export function readFlag(key: string): boolean | null {
  const value = read(key);
  return value === "1" ? true : value === "0" ? false : null;
}

export function writeFlag(key: string, on: boolean): void {
  write(key, on ? "1" : "0");
}

export function exploredKey(project: Partial<Pick<TourProject, "id" | "name">>): string {
  const id = typeof project.id === "string" && project.id !== "" ? project.id : typeof project.name === "string" && project.name !== "" ? project.name : "tour";
  return `lumoraExplored:${id}`;
}

/** The scene ids seen before, kept only when they name scenes of this tour. */
export function readExplored(key: string, sceneIds: readonly string[]): string[] {
  try {
    const value: unknown = JSON.parse(read(key) ?? "[]");
    if (!Array.isArray(value)) return [];
    return [...new Set(value.filter((id): id is string => typeof id === "string" && sceneIds.includes(id)))];
  } catch {
    return [];
  }
}

export function writeExplored(key: string, seen: readonly string[]): void {
  write(key, JSON.stringify(seen));
}
