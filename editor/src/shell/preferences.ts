// Editor view preferences in the page's local storage. Reading never fails: anything unreadable
// falls back to the default; writing a preference is best effort.
import { STORAGE_KEYS } from "./constants";

export type KeyValueStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;
export type Theme = "light" | "dark";
export type PanelId = "explorer" | "properties";

export const PANEL_WIDTHS: Record<PanelId, { key: string; initial: number; min: number; max: number }> = {
  explorer: { key: STORAGE_KEYS.explorerWidth, initial: 280, min: 220, max: 420 },
  properties: { key: STORAGE_KEYS.propertiesWidth, initial: 300, min: 260, max: 460 },
};

export const COLLAPSE_KEYS = {
  nav: STORAGE_KEYS.navCollapsed,
  explorer: STORAGE_KEYS.explorerCollapsed,
  properties: STORAGE_KEYS.propertiesCollapsed,
} as const;
export type CollapsiblePane = keyof typeof COLLAPSE_KEYS;

function read(storage: KeyValueStorage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writePreference(storage: KeyValueStorage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // A preference that cannot be kept only costs the author the same choice next time.
  }
}

export function readTheme(storage: KeyValueStorage | undefined, systemPrefersDark: boolean): Theme {
  const stored = read(storage, STORAGE_KEYS.theme);
  if (stored === "light" || stored === "dark") return stored;
  return systemPrefersDark ? "dark" : "light";
}

// Panes start collapsed unless the author opened them before.
export function readCollapsed(storage: KeyValueStorage | undefined, pane: CollapsiblePane): boolean {
  return read(storage, COLLAPSE_KEYS[pane]) !== "false";
}

export function clampPanelWidth(panel: PanelId, width: number): number {
  const { min, max } = PANEL_WIDTHS[panel];
  return Math.round(Math.min(max, Math.max(min, width)));
}

export function readPanelWidth(storage: KeyValueStorage | undefined, panel: PanelId): number {
  const text = read(storage, PANEL_WIDTHS[panel].key);
  const value = text === null || text.trim() === "" ? NaN : Number(text);
  if (!Number.isFinite(value) || value <= 0) return PANEL_WIDTHS[panel].initial;
  return clampPanelWidth(panel, value);
}

export interface OnboardingFlags {
  previewed?: boolean;
  exported?: boolean;
  dismissed?: boolean;
}

export function readOnboarding(storage: KeyValueStorage | undefined, projectId: string): OnboardingFlags {
  const text = read(storage, STORAGE_KEYS.onboardingPrefix + projectId);
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== "object" || Array.isArray(value)) return {};
    const flags: OnboardingFlags = {};
    for (const key of ["previewed", "exported", "dismissed"] as const) {
      if ((value as Record<string, unknown>)[key] === true) flags[key] = true;
    }
    return flags;
  } catch {
    return {};
  }
}

export function writeOnboardingFlag(
  storage: KeyValueStorage | undefined,
  projectId: string,
  flag: keyof OnboardingFlags,
): void {
  const flags = { ...readOnboarding(storage, projectId), [flag]: true };
  writePreference(storage, STORAGE_KEYS.onboardingPrefix + projectId, JSON.stringify(flags));
}

export function pageStorage(): KeyValueStorage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}
