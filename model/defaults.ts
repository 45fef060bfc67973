// Factory defaults. Every call returns a fresh copy so callers may change what they get.
import { makeId } from "./ids";
import type {
  AiBot,
  Area,
  Contact,
  GuidedTour,
  SiteMap,
  Theme,
  TourProject,
  Training,
  Viewer,
  ViewerButtons,
  VrHud,
  WelcomePage,
} from "./types";

export const SCHEMA_VERSION = 1 as const;

export const UNTITLED_PROJECT_NAME = "Untitled VR Tour";
export const UNTITLED_AREA_NAME = "Untitled Area";
export const UNTITLED_SCENE_NAME = "Untitled Scene";
export const UNTITLED_HOTSPOT_LABEL = "Untitled Hotspot";
export const UNTITLED_ASSET_NAME = "Untitled Asset";

export const IMPLICIT_AREA_ID = "area-general";
export const IMPLICIT_AREA_NAME = "General";

export const DEFAULT_ICON_SIZE = 44;
export const ICON_SIZE_MIN = 24;
export const ICON_SIZE_MAX = 72;
export const DEFAULT_TEXT_SIZE = 56;
export const TEXT_SIZE_MIN = 24;
export const TEXT_SIZE_MAX = 96;
export const DEFAULT_TEXT_COLOR = "#60a5fa";
export const DEFAULT_WALL_TEXT = "Wall text";
export const DEFAULT_POLE_HEIGHT = 90;
export const DEFAULT_TRANSITION_SPEED_MS = 450;
export const DEFAULT_PASS_THRESHOLD = 70;
export const DEFAULT_PIN_COLOR = "#f59e0b";
export const DEFAULT_STOP_DURATION_SECONDS = 8;
export const STOP_DURATION_MIN_SECONDS = 3;
export const STOP_DURATION_MAX_SECONDS = 60;

export function defaultTheme(): Theme {
  return { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" };
}

export function defaultWelcomePage(): WelcomePage {
  return { enabled: false, themeId: "minimal", title: "", subtitle: "", buttonLabel: "Enter Tour" };
}

export function defaultSiteMap(): SiteMap {
  return { mode: "auto", themeId: "blueprint" };
}

export function defaultTraining(): Training {
  return { enabled: false, tourButtonLabel: "Explore Tour", trainingButtonLabel: "Start Training" };
}

export function defaultAiBot(): AiBot {
  return {
    enabled: false,
    apiKey: "",
    systemPrompt:
      "You are a friendly, concise voice assistant for a virtual facility tour. Answer in short, natural spoken sentences, not lists or long paragraphs.",
    model: "models/gemini-2.5-flash-native-audio-preview-12-2025",
    voiceName: "Puck",
  };
}

export function defaultVrHud(): VrHud {
  return { side: "right", height: "center" };
}

export function defaultViewerButtons(): ViewerButtons {
  return {
    vr: true,
    restart: true,
    map: true,
    theme: true,
    fullscreen: true,
    motion: true,
    snapshot: true,
    help: true,
  };
}

export function defaultViewer(): Viewer {
  return {
    sceneMenu: true,
    autoRotate: false,
    showHint: true,
    shareButton: true,
    showTitle: true,
    logoPosition: "header",
    buttons: defaultViewerButtons(),
    fontStyle: "modern",
    defaultTheme: "dark",
    floorplanMinimap: true,
    hotspotEntrance: "pop",
    hotspotPreview: true,
    mapLayout: "dialog",
    sceneNavButtons: false,
    exploreProgress: false,
  };
}

/** The contact bar as made when it is first edited. */
export function defaultContact(): Contact {
  return { enabled: false, side: "right", home: true };
}

export function defaultGuidedTour(): GuidedTour {
  return { enabled: false, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 };
}

export function implicitArea(): Area {
  return { id: IMPLICIT_AREA_ID, name: IMPLICIT_AREA_NAME };
}

/** A complete new project; `name` falls back to "Untitled VR Tour" when absent or blank. */
export function newProject(name?: string, now: Date = new Date()): TourProject {
  const time = now.toISOString();
  return {
    schemaVersion: SCHEMA_VERSION,
    id: makeId("project"),
    name: name !== undefined && name.trim() !== "" ? name : UNTITLED_PROJECT_NAME,
    createdAt: time,
    updatedAt: time,
    areas: [{ id: makeId("area"), name: IMPLICIT_AREA_NAME }],
    scenes: [],
    assets: [],
    floorplans: [],
    theme: defaultTheme(),
    welcomePage: defaultWelcomePage(),
    siteMap: defaultSiteMap(),
    training: defaultTraining(),
    aiBot: defaultAiBot(),
    vrHud: defaultVrHud(),
    viewer: defaultViewer(),
    guidedTour: defaultGuidedTour(),
    settings: {},
  };
}

/** The same document with `updatedAt` set to now; every committed change and every save passes here. */
export function touchProject<T extends { updatedAt?: string }>(doc: T, now: Date = new Date()): T {
  return { ...doc, updatedAt: now.toISOString() };
}
