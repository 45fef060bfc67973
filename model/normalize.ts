// Brings a document read from storage to the current shape. Pure: the input is never changed, and
// every field this version does not know is carried over.
import {
  DEFAULT_TEXT_COLOR,
  DEFAULT_TEXT_SIZE,
  DEFAULT_WALL_TEXT,
  ICON_SIZE_MAX,
  ICON_SIZE_MIN,
  IMPLICIT_AREA_ID,
  TEXT_SIZE_MAX,
  TEXT_SIZE_MIN,
  UNTITLED_PROJECT_NAME,
  defaultAiBot,
  defaultGuidedTour,
  defaultSiteMap,
  defaultTheme,
  defaultTraining,
  defaultViewer,
  defaultVrHud,
  defaultWelcomePage,
} from "./defaults";
import { clamp } from "./direction";
import { effectiveAreas } from "./queries";
import type { TourProject } from "./types";

type Rec = Record<string, unknown>;

export function isRecord(value: unknown): value is Rec {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A list of records; anything else in the list (null, numbers) would crash every reader. */
function records(value: unknown): Rec[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

function nonEmpty(...values: unknown[]): string | undefined {
  for (const value of values) if (typeof value === "string" && value !== "") return value;
  return undefined;
}

function normalizeHotspot(input: Rec): Rec {
  const hotspot: Rec = { ...input };
  if (!isRecord(hotspot.position)) hotspot.position = { yaw: 0, pitch: 0 };
  if (hotspot.iconSize !== undefined) {
    // A size that is no number cannot be clamped; without it the reader uses the default.
    if (isFiniteNumber(hotspot.iconSize)) hotspot.iconSize = clamp(Math.round(hotspot.iconSize), ICON_SIZE_MIN, ICON_SIZE_MAX);
    else delete hotspot.iconSize;
  }
  if (hotspot.type === "text") {
    if (hotspot.labelMode === undefined) hotspot.labelMode = "hidden";
    hotspot.label = nonEmpty(input.label, input.text, DEFAULT_WALL_TEXT);
    hotspot.text = nonEmpty(input.text, input.label, DEFAULT_WALL_TEXT);
    hotspot.textSize = isFiniteNumber(hotspot.textSize)
      ? clamp(Math.round(hotspot.textSize), TEXT_SIZE_MIN, TEXT_SIZE_MAX)
      : DEFAULT_TEXT_SIZE;
    hotspot.textColor = nonEmpty(input.textColor, input.iconColor, DEFAULT_TEXT_COLOR);
    if (hotspot.textAlign === undefined) hotspot.textAlign = "center";
  }
  return hotspot;
}

/**
 * The normalised copy of a stored document: effective areas made real, missing sub-records filled,
 * viewer and guided tour completed field by field, scenes given an area and their hotspots repaired.
 * Throws when the value is not a document at all.
 */
export function normalizeProject(doc: unknown): TourProject {
  if (!isRecord(doc)) throw new Error("This file is not a tour project.");
  const out: Rec = { ...doc };

  const storedAreas = records(doc.areas);
  const areas = effectiveAreas({ areas: storedAreas as unknown as TourProject["areas"] });
  out.areas = areas.map((area) => ({ ...area }));
  const firstAreaId = areas[0].id;

  out.assets = records(doc.assets);
  out.floorplans = records(doc.floorplans);
  if (!isRecord(doc.settings)) out.settings = {};
  if (!isRecord(doc.theme)) out.theme = defaultTheme();
  if (typeof doc.name !== "string") out.name = UNTITLED_PROJECT_NAME;

  if (!isRecord(doc.welcomePage)) out.welcomePage = defaultWelcomePage();
  if (!isRecord(doc.siteMap)) out.siteMap = defaultSiteMap();
  if (!isRecord(doc.training)) out.training = defaultTraining();
  if (!isRecord(doc.aiBot)) out.aiBot = defaultAiBot();
  if (!isRecord(doc.vrHud)) out.vrHud = defaultVrHud();

  const storedViewer = isRecord(doc.viewer) ? doc.viewer : {};
  const viewerDefaults = defaultViewer();
  out.viewer = {
    ...viewerDefaults,
    ...storedViewer,
    buttons: { ...viewerDefaults.buttons, ...(isRecord(storedViewer.buttons) ? storedViewer.buttons : {}) },
  };

  const storedTour = isRecord(doc.guidedTour) ? doc.guidedTour : {};
  out.guidedTour = { ...defaultGuidedTour(), ...storedTour, stops: records(storedTour.stops) };

  out.scenes = records(doc.scenes).map((input) => {
    const scene: Rec = { ...input };
    if (storedAreas.length === 0) {
      // Without stored areas every scene is in the implicit area; an old area id would otherwise
      // name an area that can never exist and block every export.
      scene.areaId = IMPLICIT_AREA_ID;
    } else if (scene.areaId === undefined) {
      scene.areaId = firstAreaId;
    }
    scene.hotspots = records(input.hotspots).map(normalizeHotspot);
    return scene;
  });

  return out as unknown as TourProject;
}
