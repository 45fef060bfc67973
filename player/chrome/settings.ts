// The visitor-facing viewer settings with the player's defaults for every key the project leaves out.
// A `buttons` key given in the project overrides only itself.
import type { Contact, TourProject, ViewerButtons } from "../../model";
import { fontStackFor } from "../../model";
import { hexColourOr } from "../hotspots/values";

export type MapLayout = "dialog" | "side" | "corner";

export interface ChromeSettings {
  sceneMenu: boolean;
  showHint: boolean;
  shareButton: boolean;
  buttons: ViewerButtons;
  showTitle: boolean;
  fontStack: string;
  logoInCorner: boolean;
  sceneTitleBottom: boolean;
  floorplanMinimap: boolean;
  mapLayout: MapLayout;
  sceneNavButtons: boolean;
  exploreProgress: boolean;
  exploreDoneUrl: string;
  exploreDoneLabel: string;
  backgroundAudioAssetId: string;
  contact: Partial<Contact> | null;
  accentColor: string;
}

const BUTTON_KEYS: ReadonlyArray<keyof ViewerButtons> = ["vr", "restart", "map", "theme", "fullscreen", "motion", "snapshot", "help"];

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export const DEFAULT_ACCENT = "#f59e0b";

export function chromeSettings(project: Partial<TourProject>): ChromeSettings {
  const viewer = (project.viewer ?? {}) as Partial<TourProject["viewer"]>;
  const given = (viewer.buttons ?? {}) as Partial<Record<keyof ViewerButtons, unknown>>;
  const buttons = {} as ViewerButtons;
  for (const key of BUTTON_KEYS) buttons[key] = flag(given[key], true);
  const layout = viewer.mapLayout;
  return {
    sceneMenu: flag(viewer.sceneMenu, true),
    showHint: flag(viewer.showHint, true),
    shareButton: flag(viewer.shareButton, true),
    buttons,
    showTitle: viewer.showTitle !== false,
    fontStack: fontStackFor(viewer.fontStyle),
    logoInCorner: viewer.logoPosition === "bottom-right",
    sceneTitleBottom: viewer.sceneTitle === "bottom",
    floorplanMinimap: viewer.floorplanMinimap !== false,
    mapLayout: layout === "side" || layout === "corner" ? layout : "dialog",
    sceneNavButtons: viewer.sceneNavButtons === true,
    exploreProgress: viewer.exploreProgress === true,
    exploreDoneUrl: text(viewer.exploreDoneUrl),
    exploreDoneLabel: text(viewer.exploreDoneLabel),
    backgroundAudioAssetId: text(viewer.backgroundAudioAssetId),
    contact: viewer.contact && typeof viewer.contact === "object" ? viewer.contact : null,
    // Checked like every colour that reaches a style: "#rrggbb" only, else the default amber.
    accentColor: hexColourOr(project.theme?.accentColor, DEFAULT_ACCENT),
  };
}
