// Records of the tour project document. Every record may carry fields this version does not know;
// operations copy records whole (spread) so such fields survive load, edit and save.

/** ISO 8601 UTC time with milliseconds, e.g. 2026-07-16T00:00:00.000Z. */
export type TimeString = string;
/** CSS colour `#rrggbb`. */
export type Color = string;

export interface Direction {
  yaw: number;
  pitch: number;
}

export interface View {
  yaw: number;
  pitch: number;
  fov: number;
}

export interface ProjectSettings {
  startSceneId?: string;
}

export interface Area {
  id: string;
  name: string;
  description?: string;
}

export type AssetKind = "panorama" | "image" | "video" | "audio" | "document" | "object" | "floorplan";

export interface Asset {
  id: string;
  name: string;
  kind: AssetKind;
  relativePath: string;
  mimeType?: string;
  sizeBytes?: number;
  dataUrl?: string;
  /** Run time only; never written to disk. */
  objectUrl?: string;
  /** Run time only; never written to disk. */
  filePath?: string;
}

export type HotspotType = "navigation" | "info" | "text" | "image" | "video" | "audio" | "document" | "object";
export type MediaHotspotType = "image" | "video" | "audio" | "document" | "object";
export type HotspotShape = "marker" | "landmark" | "highlight";
export type MarkerShape = "circle" | "diamond" | "square" | "ring";
export type PulseStyle = "glow" | "ripple";
export type LabelMode = "hidden" | "hover" | "always" | "tag";
export type ShowIn = "all" | "browser" | "vr";
export type PolygonHighlight = "always" | "hover";
export type NavigationStyle = "jump" | "move" | "arrow" | "pointer";
export type TransitionEffect = "none" | "fade" | "crossfade" | "zoom";
export type PopupSize = "small" | "medium" | "large";
export type TextAlign = "left" | "center" | "right";
export type TextWeight = "regular" | "bold";

export interface Callout {
  subtitle?: string;
  poleHeight?: number;
  cardColor?: Color;
}

export interface GalleryItem {
  assetId: string;
  caption?: string;
}

/**
 * One flat record for all hotspot types: the type-specific fields are optional and only meaningful
 * for their type (see HOTSPOT_OPTION_FIELDS for which options a type takes).
 */
export interface Hotspot {
  id: string;
  type: HotspotType;
  label: string;
  position: Direction;
  iconName?: string;
  iconColor?: Color;
  iconSize?: number;
  iconAssetId?: string;
  markerShape?: MarkerShape;
  pulse?: boolean;
  pulseStyle?: PulseStyle;
  labelMode?: LabelMode;
  showIn?: ShowIn;
  locked?: boolean;
  opacity?: number;
  polygon?: Direction[];
  polygonHighlight?: PolygonHighlight;
  callout?: Callout;

  // navigation
  targetSceneId?: string;
  navigationStyle?: NavigationStyle;
  arrowDirection?: number;
  transitionEffect?: TransitionEffect;
  transitionSpeedMs?: number;
  targetView?: View;
  previewOnHover?: boolean;

  // info and media
  title?: string;
  description?: string;
  popupSize?: PopupSize;

  // info
  imageAssetId?: string;
  objectAssetId?: string;
  linkUrl?: string;
  linkLabel?: string;
  linkOpensDirectly?: boolean;

  // text (wall text)
  text?: string;
  subtitle?: string;
  textSize?: number;
  textColor?: Color;
  textAlign?: TextAlign;
  textWeight?: TextWeight;
  textBackground?: Color;
  textBackgroundOpacity?: number;
  tilt?: number;

  // media
  assetId?: string;
  caption?: string;
  gallery?: GalleryItem[];
  onWall?: boolean;
  autoplay?: boolean;
  loop?: boolean;
  muted?: boolean;
  directional?: boolean;
  startPage?: number;
  autoRotate?: boolean;
}

export interface HotspotAppearance {
  iconSize?: number;
  iconColor?: Color;
  iconName?: string;
  iconAssetId?: string;
  pulse?: boolean;
  pulseStyle?: PulseStyle;
  labelMode?: LabelMode;
  markerShape?: MarkerShape;
}

export interface HotspotPreset {
  id: string;
  name: string;
  appearance: HotspotAppearance;
}

export type QuizQuestionType = "multiple-choice" | "read-confirm" | "find-correct" | "sequence";

export interface QuizOption {
  text: string;
  isCorrect: boolean;
}

export interface QuizQuestion {
  type: QuizQuestionType;
  prompt: string;
  points?: number;
  options?: QuizOption[];
  hotspotId?: string;
  correctHotspotIds?: string[];
  decoyHotspotIds?: string[];
  sequenceHotspotIds?: string[];
  feedbackCorrect?: string;
  feedbackIncorrect?: string;
}

export interface SceneQuiz {
  enabled: boolean;
  passThreshold?: number;
  questions: QuizQuestion[];
}

export interface Scene {
  id: string;
  name: string;
  areaId?: string;
  description?: string;
  category?: string;
  tags?: string[];
  panoramaAssetId: string;
  thumbnailAssetId?: string;
  initialView?: View;
  hotspots: Hotspot[];
  quiz?: SceneQuiz;
}

export type PinStyle = "dot" | "number" | "thumbnail";

export interface FloorplanMarker {
  id: string;
  label: string;
  sceneId: string;
  x: number;
  y: number;
  heading?: number;
  number?: string;
}

export interface Floorplan {
  id: string;
  name: string;
  assetId: string;
  markers: FloorplanMarker[];
  pinStyle?: PinStyle;
  pinColor?: Color;
  north?: number;
  kind?: "site" | "floor";
}

export interface SiteMap {
  mode: "auto" | "custom";
  themeId: "blueprint" | "paper" | "dark" | "sunset";
}

export interface Theme {
  primaryColor: Color;
  secondaryColor: Color;
  accentColor: Color;
  hotspotStyle: string;
  logoAssetId?: string;
}

export type WelcomeThemeId = "minimal" | "cinematic" | "branded" | "photo-backdrop" | "planet" | "showcase";

export interface WelcomePage {
  enabled: boolean;
  themeId: WelcomeThemeId;
  title: string;
  subtitle: string;
  buttonLabel: string;
  eyebrow?: string;
  highlight?: string;
  layout?: "center" | "left" | "card";
  blur?: number;
  overlay?: number;
  /** An asset id, or `none` for no logo; absent means the tour logo. */
  logoAssetId?: string;
  logoSize?: "small" | "medium" | "large";
  backgroundAssetId?: string;
  rotateBackground?: boolean;
  guidedTourButton?: boolean;
}

export interface ViewerButtons {
  vr: boolean;
  restart: boolean;
  map: boolean;
  theme: boolean;
  fullscreen: boolean;
  motion: boolean;
  snapshot: boolean;
  help: boolean;
}

export interface Contact {
  enabled: boolean;
  side: "left" | "right";
  home: boolean;
  phone?: string;
  whatsapp?: string;
  whatsappMessage?: string;
  email?: string;
  location?: string;
  website?: string;
  galleryAssetIds?: string[];
  brochureAssetId?: string;
}

export interface Viewer {
  sceneMenu: boolean;
  autoRotate: boolean;
  showHint: boolean;
  shareButton: boolean;
  showTitle: boolean;
  logoPosition: "header" | "bottom-right";
  buttons: ViewerButtons;
  fontStyle: "modern" | "classic" | "rounded";
  defaultTheme: "dark" | "light";
  floorplanMinimap: boolean;
  hotspotEntrance: "pop" | "fade" | "off";
  hotspotPreview: boolean;
  mapLayout: "side" | "dialog" | "corner";
  sceneNavButtons: boolean;
  exploreProgress: boolean;
  exploreDoneLabel?: string;
  exploreDoneUrl?: string;
  sceneTitle?: "header" | "bottom";
  backgroundAudioAssetId?: string;
  contact?: Contact;
}

export interface VrHud {
  side: "right" | "left";
  height: "upper" | "center" | "lower";
}

export interface GuidedTourStop {
  id: string;
  sceneId: string;
  view?: View;
  caption?: string;
  durationSeconds: number;
  narrationAssetId?: string;
}

export interface GuidedTour {
  enabled: boolean;
  stops: GuidedTourStop[];
  autoStart: boolean;
  loop: boolean;
  idleRestartSeconds: number;
}

export interface Training {
  enabled: boolean;
  tourButtonLabel: string;
  trainingButtonLabel: string;
}

export interface AiBot {
  enabled: boolean;
  /** A credential: kept only in the stored and browser forms. */
  apiKey: string;
  systemPrompt: string;
  model: string;
  voiceName: string;
}

export interface PublishRecord {
  server: string;
  tourId: string;
  slug: string;
  url: string;
  /** A credential: kept only in the stored and browser forms. */
  ownerKey: string;
  publishedAt?: string;
  publishedFrom?: TimeString;
  offlineSince?: TimeString;
}

export interface TourProject {
  schemaVersion: 1;
  id: string;
  name: string;
  createdAt: TimeString;
  updatedAt: TimeString;
  /** May be absent or empty in older documents; see effectiveAreas. */
  areas?: Area[];
  scenes: Scene[];
  assets: Asset[];
  floorplans: Floorplan[];
  theme: Theme;
  welcomePage: WelcomePage;
  siteMap: SiteMap;
  training: Training;
  aiBot: AiBot;
  vrHud: VrHud;
  viewer: Viewer;
  guidedTour?: GuidedTour;
  settings: ProjectSettings;
  hotspotPresets?: HotspotPreset[];
  publish?: PublishRecord;
}
