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
  UNTITLED_AREA_NAME,
  UNTITLED_ASSET_NAME,
  UNTITLED_HOTSPOT_LABEL,
  UNTITLED_PROJECT_NAME,
  UNTITLED_SCENE_NAME,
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

/** A stored value as text: strings as they are, finite numbers written out, anything else none. */
function textOf(value: unknown): string | undefined {
  if (typeof value === "string") return value;
  if (isFiniteNumber(value)) return String(value);
  return undefined;
}

/**
 * Makes the text fields of a record (a copy, changed in place) hold strings: every reader calls
 * string methods on them, so one number or object in a file would otherwise take down the whole
 * editor. Required fields fall back to the given text, optional ones are dropped.
 */
function fixTexts(record: Rec, required: Readonly<Record<string, string>>, optional: readonly string[] = []): Rec {
  for (const [field, fallback] of Object.entries(required)) record[field] = textOf(record[field]) ?? fallback;
  for (const field of optional) {
    if (record[field] === undefined) continue;
    const text = textOf(record[field]);
    if (text === undefined) delete record[field];
    else record[field] = text;
  }
  return record;
}

/** A list of texts, such as tags: each entry made text, entries that hold none dropped. */
function fixTextList(record: Rec, field: string): void {
  if (record[field] === undefined) return;
  if (!Array.isArray(record[field])) {
    delete record[field];
    return;
  }
  record[field] = (record[field] as unknown[]).map(textOf).filter((text): text is string => text !== undefined);
}

/** A sub-record kept as it is but for its text fields; anything that is no record is dropped. */
function fixSubRecord(parent: Rec, field: string, optional: readonly string[], required: Readonly<Record<string, string>> = {}): void {
  if (parent[field] === undefined) return;
  if (isRecord(parent[field])) parent[field] = fixTexts({ ...(parent[field] as Rec) }, required, optional);
  else delete parent[field];
}

/** The records of a list field, each with its text fields fixed; a field that is no list stays as it is. */
function fixRecordList(parent: Rec, field: string, fix: (record: Rec) => Rec): void {
  if (Array.isArray(parent[field])) parent[field] = records(parent[field]).map((record) => fix({ ...record }));
}

const HOTSPOT_TEXTS = [
  "label", "title", "description", "text", "subtitle", "caption", "linkUrl", "linkLabel", "iconName",
  "iconColor", "textColor", "textBackground",
] as const;

function normalizeQuiz(scene: Rec): void {
  if (!isRecord(scene.quiz)) return;
  const quiz: Rec = { ...scene.quiz };
  fixRecordList(quiz, "questions", (question) => {
    fixTexts(question, { prompt: "" }, ["feedbackCorrect", "feedbackIncorrect"]);
    fixRecordList(question, "options", (option) => fixTexts(option, { text: "" }));
    return question;
  });
  scene.quiz = quiz;
}

function normalizeHotspot(input: Rec): Rec {
  const hotspot: Rec = fixTexts({ ...input }, {}, HOTSPOT_TEXTS);
  if (hotspot.type !== "text" && hotspot.label === undefined) hotspot.label = UNTITLED_HOTSPOT_LABEL;
  fixSubRecord(hotspot, "callout", ["subtitle", "cardColor"]);
  fixRecordList(hotspot, "gallery", (item) => fixTexts(item, {}, ["caption"]));
  if (!isRecord(hotspot.position)) hotspot.position = { yaw: 0, pitch: 0 };
  if (hotspot.iconSize !== undefined) {
    // A size that is no number cannot be clamped; without it the reader uses the default.
    if (isFiniteNumber(hotspot.iconSize)) hotspot.iconSize = clamp(Math.round(hotspot.iconSize), ICON_SIZE_MIN, ICON_SIZE_MAX);
    else delete hotspot.iconSize;
  }
  if (hotspot.type === "text") {
    if (hotspot.labelMode === undefined) hotspot.labelMode = "hidden";
    const { label, text } = hotspot;
    hotspot.label = nonEmpty(label, text, DEFAULT_WALL_TEXT);
    hotspot.text = nonEmpty(text, label, DEFAULT_WALL_TEXT);
    hotspot.textSize = isFiniteNumber(hotspot.textSize)
      ? clamp(Math.round(hotspot.textSize), TEXT_SIZE_MIN, TEXT_SIZE_MAX)
      : DEFAULT_TEXT_SIZE;
    hotspot.textColor = nonEmpty(hotspot.textColor, hotspot.iconColor, DEFAULT_TEXT_COLOR);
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
  out.areas = areas.map((area) => fixTexts({ ...area }, { name: UNTITLED_AREA_NAME }, ["description"]));
  const firstAreaId = areas[0].id;

  out.assets = records(doc.assets).map((asset) =>
    fixTexts({ ...asset }, { name: UNTITLED_ASSET_NAME, relativePath: "" }, ["mimeType", "dataUrl"]),
  );
  out.floorplans = records(doc.floorplans).map((input) => {
    const plan = fixTexts({ ...input }, { name: "" }, ["pinColor"]);
    fixRecordList(plan, "markers", (marker) => fixTexts(marker, { label: "" }, ["number"]));
    return plan;
  });
  if (!isRecord(doc.settings)) out.settings = {};
  const themeDefaults = defaultTheme();
  out.theme = isRecord(doc.theme)
    ? fixTexts({ ...doc.theme }, {
        primaryColor: themeDefaults.primaryColor,
        secondaryColor: themeDefaults.secondaryColor,
        accentColor: themeDefaults.accentColor,
        hotspotStyle: themeDefaults.hotspotStyle,
      })
    : themeDefaults;
  out.name = textOf(doc.name) ?? UNTITLED_PROJECT_NAME;
  if (Array.isArray(doc.hotspotPresets)) {
    out.hotspotPresets = records(doc.hotspotPresets).map((preset) => {
      const copy = fixTexts({ ...preset }, { name: "" });
      fixSubRecord(copy, "appearance", ["iconColor", "iconName"]);
      return copy;
    });
  }

  // Present records are not completed, but their texts must still be texts.
  out.welcomePage = isRecord(doc.welcomePage)
    ? fixTexts({ ...doc.welcomePage }, {}, ["title", "subtitle", "buttonLabel", "eyebrow", "highlight"])
    : defaultWelcomePage();
  if (!isRecord(doc.siteMap)) out.siteMap = defaultSiteMap();
  out.training = isRecord(doc.training)
    ? fixTexts({ ...doc.training }, {}, ["tourButtonLabel", "trainingButtonLabel"])
    : defaultTraining();
  out.aiBot = isRecord(doc.aiBot)
    ? fixTexts({ ...doc.aiBot }, {}, ["apiKey", "systemPrompt", "model", "voiceName"])
    : defaultAiBot();
  if (!isRecord(doc.vrHud)) out.vrHud = defaultVrHud();

  const storedViewer = isRecord(doc.viewer) ? doc.viewer : {};
  const viewerDefaults = defaultViewer();
  const viewer: Rec = fixTexts(
    {
      ...viewerDefaults,
      ...storedViewer,
      buttons: { ...viewerDefaults.buttons, ...(isRecord(storedViewer.buttons) ? storedViewer.buttons : {}) },
    },
    {},
    ["exploreDoneLabel", "exploreDoneUrl"],
  );
  fixSubRecord(viewer, "contact", ["phone", "whatsapp", "whatsappMessage", "email", "location", "website"]);
  out.viewer = viewer;

  const storedTour = isRecord(doc.guidedTour) ? doc.guidedTour : {};
  out.guidedTour = {
    ...defaultGuidedTour(),
    ...storedTour,
    stops: records(storedTour.stops).map((stop) => fixTexts({ ...stop }, {}, ["caption"])),
  };

  out.scenes = records(doc.scenes).map((input) => {
    const scene: Rec = fixTexts({ ...input }, { name: UNTITLED_SCENE_NAME }, ["description", "category"]);
    fixTextList(scene, "tags");
    normalizeQuiz(scene);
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
