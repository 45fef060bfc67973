// The explorer's view state in the page's storage; anything unreadable gives the default.
import type { KeyValueStorage } from "../shell/preferences";

export const EXPLORER_KEYS = {
  overviewExpanded: "lumora-editor-overview-expanded",
  collapsedAreas: "lumora-editor-collapsed-areas",
  outgoingOpen: "lumora-editor-section-scene-outgoing-expanded",
  incomingOpen: "lumora-editor-section-scene-incoming-expanded",
  navigationMapOpen: "lumora-editor-section-navigation-map-expanded",
} as const;

function read(storage: KeyValueStorage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(storage: KeyValueStorage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    /* a full or refused storage keeps the view state for this page only */
  }
}

export function readFlag(storage: KeyValueStorage | undefined, key: string, fallback: boolean): boolean {
  const text = read(storage, key);
  return text === "true" ? true : text === "false" ? false : fallback;
}

export function writeFlag(storage: KeyValueStorage | undefined, key: string, value: boolean): void {
  write(storage, key, String(value));
}

export function readCollapsedAreas(storage: KeyValueStorage | undefined): string[] {
  try {
    const parsed: unknown = JSON.parse(read(storage, EXPLORER_KEYS.collapsedAreas) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

export function writeCollapsedAreas(storage: KeyValueStorage | undefined, ids: readonly string[]): void {
  write(storage, EXPLORER_KEYS.collapsedAreas, JSON.stringify(ids));
}
