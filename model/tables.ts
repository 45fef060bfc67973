// Fixed tables shared by editor and player: hotspot types, icons, colours and option names.
import type { HotspotType, MediaHotspotType, ViewerButtons, WelcomeThemeId } from "./types";

export interface HotspotTypeInfo {
  type: HotspotType;
  /** Name in lists. */
  name: string;
  shortName: string;
  defaultColor: string;
  /** Lucide icon used when the hotspot's iconName is absent or `default`. */
  icon: string;
}

export const HOTSPOT_TYPES: readonly HotspotTypeInfo[] = [
  { type: "navigation", name: "Navigation point", shortName: "Go", defaultColor: "#f59e0b", icon: "ChevronsUp" },
  { type: "info", name: "Info point", shortName: "Info", defaultColor: "#18181b", icon: "Info" },
  { type: "text", name: "Wall text", shortName: "Text", defaultColor: "#60a5fa", icon: "Type" },
  { type: "image", name: "Image media point", shortName: "Image", defaultColor: "#2563eb", icon: "Image" },
  { type: "video", name: "Video media point", shortName: "Video", defaultColor: "#7c3aed", icon: "Video" },
  { type: "audio", name: "Audio media point", shortName: "Audio", defaultColor: "#db2777", icon: "Music" },
  { type: "document", name: "Document media point", shortName: "Doc", defaultColor: "#475569", icon: "FileText" },
  { type: "object", name: "3D object point", shortName: "3D", defaultColor: "#0ea5e9", icon: "Box" },
];

export const HOTSPOT_TYPE_NAMES: readonly HotspotType[] = HOTSPOT_TYPES.map((t) => t.type);
export const MEDIA_HOTSPOT_TYPES: readonly MediaHotspotType[] = ["image", "video", "audio", "document", "object"];

export function hotspotTypeInfo(type: string): HotspotTypeInfo | undefined {
  return HOTSPOT_TYPES.find((t) => t.type === type);
}

export function isMediaHotspotType(type: string): type is MediaHotspotType {
  return (MEDIA_HOTSPOT_TYPES as readonly string[]).includes(type);
}

export interface IconOption {
  name: string;
  label: string;
  /** Name of the icon in the lucide set. */
  lucide: string;
}

export const ICON_OPTIONS: readonly IconOption[] = [
  { name: "default", label: "Default", lucide: "CircleDot" },
  { name: "target", label: "Target", lucide: "LocateFixed" },
  { name: "go", label: "Go", lucide: "ChevronsUp" },
  { name: "info", label: "Info", lucide: "Info" },
  { name: "text", label: "Text", lucide: "FileText" },
  { name: "image", label: "Image", lucide: "Image" },
  { name: "video", label: "Video", lucide: "Video" },
  { name: "audio", label: "Audio", lucide: "Music" },
  { name: "document", label: "Doc", lucide: "FileText" },
  { name: "object", label: "3D", lucide: "Box" },
  { name: "pin", label: "Pin", lucide: "MapPin" },
  { name: "star", label: "Star", lucide: "Star" },
  { name: "flag", label: "Flag", lucide: "Flag" },
  { name: "warning", label: "Alert", lucide: "TriangleAlert" },
  { name: "camera", label: "Camera", lucide: "Camera" },
  { name: "play", label: "Play", lucide: "CirclePlay" },
  { name: "view", label: "View", lucide: "Eye" },
  { name: "tool", label: "Tool", lucide: "Wrench" },
  { name: "help", label: "Help", lucide: "CircleHelp" },
  { name: "building", label: "Building", lucide: "Building2" },
  { name: "home", label: "Home", lucide: "House" },
  { name: "door", label: "Door", lucide: "DoorOpen" },
  { name: "sofa", label: "Furniture", lucide: "Sofa" },
  { name: "bed", label: "Bedroom", lucide: "Bed" },
  { name: "dining", label: "Dining", lucide: "Utensils" },
  { name: "parking", label: "Parking", lucide: "Car" },
  { name: "people", label: "People", lucide: "Users" },
  { name: "safety", label: "Safety", lucide: "ShieldCheck" },
  { name: "lighting", label: "Lighting", lucide: "Lightbulb" },
  { name: "wifi", label: "Wifi", lucide: "Wifi" },
  { name: "climate", label: "Climate", lucide: "Thermometer" },
  { name: "sound", label: "Sound", lucide: "Volume2" },
  { name: "lock", label: "Lock", lucide: "Lock" },
  { name: "key", label: "Key", lucide: "Key" },
  { name: "phone", label: "Contact", lucide: "Phone" },
  { name: "hours", label: "Hours", lucide: "Clock" },
  { name: "compass", label: "Orientation", lucide: "Compass" },
  { name: "package", label: "Storage", lucide: "Package" },
  { name: "factory", label: "Industrial", lucide: "Factory" },
  { name: "hardhat", label: "Construction", lucide: "HardHat" },
  { name: "recycle", label: "Sustainability", lucide: "Recycle" },
  { name: "water", label: "Water", lucide: "Droplet" },
  { name: "power", label: "Power", lucide: "Zap" },
  { name: "infinity", label: "Infinity", lucide: "Infinity" },
  { name: "directions", label: "4 Directions", lucide: "Move" },
  { name: "arrow-up", label: "Arrow Up", lucide: "ArrowUp" },
  { name: "arrow-down", label: "Arrow Down", lucide: "ArrowDown" },
  { name: "arrow-left", label: "Arrow Left", lucide: "ArrowLeft" },
  { name: "arrow-right", label: "Arrow Right", lucide: "ArrowRight" },
  { name: "cpu", label: "CPU", lucide: "Cpu" },
  { name: "circuit", label: "Circuit", lucide: "CircuitBoard" },
  { name: "harddrive", label: "Hard Drive", lucide: "HardDrive" },
  { name: "server", label: "Server", lucide: "Server" },
  { name: "gear", label: "Gear", lucide: "Cog" },
  { name: "plug", label: "Plug", lucide: "PlugZap" },
  { name: "memory", label: "Memory", lucide: "MemoryStick" },
  { name: "antenna", label: "Antenna", lucide: "Antenna" },
  { name: "website", label: "Website", lucide: "Globe" },
  { name: "link", label: "Link", lucide: "ExternalLink" },
];

export function iconOption(name: string | undefined): IconOption | undefined {
  return ICON_OPTIONS.find((o) => o.name === name);
}

/**
 * The lucide icon the editor shows for a hotspot: its iconName's icon, or its type's icon when the
 * name is absent, `default` or unknown.
 */
export function hotspotLucideIcon(hotspot: { type: string; iconName?: string }): string {
  const name = hotspot.iconName;
  if (name && name !== "default") {
    const option = iconOption(name);
    if (option) return option.lucide;
  }
  return hotspotTypeInfo(hotspot.type)?.icon ?? "Info";
}

export const COLOR_SWATCHES: readonly string[] = [
  "#f59e0b",
  "#0f766e",
  "#2563eb",
  "#7c3aed",
  "#db2777",
  "#475569",
  "#dc2626",
  "#16a34a",
  "#0891b2",
  "#111827",
];

/**
 * Optional fields a "hotspot options" patch may set, by type; any other field of such a patch is
 * ignored.
 */
export const HOTSPOT_OPTION_FIELDS: Readonly<Record<HotspotType, readonly string[]>> = {
  navigation: ["showIn", "locked", "opacity", "previewOnHover", "targetView"],
  info: ["showIn", "locked", "opacity", "imageAssetId", "popupSize"],
  text: ["showIn", "locked", "opacity", "textBackground", "textBackgroundOpacity", "textWeight", "tilt"],
  image: ["showIn", "locked", "opacity", "popupSize", "caption", "gallery"],
  video: ["showIn", "locked", "opacity", "popupSize", "autoplay", "loop", "muted", "onWall"],
  audio: ["showIn", "locked", "opacity", "popupSize", "autoplay", "loop", "directional"],
  document: ["showIn", "locked", "opacity", "popupSize", "startPage"],
  object: ["showIn", "locked", "opacity", "popupSize", "autoRotate"],
};

export const LABEL_MODES = ["hidden", "hover", "always", "tag"] as const;
export const TEXT_ALIGNMENTS = ["left", "center", "right"] as const;
export const MARKER_SHAPES = ["circle", "diamond", "square", "ring"] as const;
export const NAVIGATION_STYLES = ["jump", "move", "arrow", "pointer"] as const;
export const TRANSITION_EFFECTS = ["none", "fade", "crossfade", "zoom"] as const;
export const QUIZ_QUESTION_TYPES = ["multiple-choice", "read-confirm", "find-correct", "sequence"] as const;

export interface WelcomeThemeInfo {
  id: WelcomeThemeId;
  label: string;
  overlay: number;
  tone: "light" | "dark";
  description: string;
}

export const WELCOME_THEMES: readonly WelcomeThemeInfo[] = [
  {
    id: "minimal",
    label: "Minimal",
    overlay: 62,
    tone: "light",
    description: "Light scrim over your opening scene, quiet and professional",
  },
  {
    id: "cinematic",
    label: "Cinematic",
    overlay: 72,
    tone: "dark",
    description: "Dramatic dark scrim over your opening scene, bold display type",
  },
  {
    id: "branded",
    label: "Branded",
    overlay: 58,
    tone: "dark",
    description: "Your brand colors washed over your opening scene",
  },
  {
    id: "photo-backdrop",
    label: "Photo Backdrop",
    overlay: 52,
    tone: "dark",
    description: "Replace the opening scene with your own full-bleed image",
  },
  {
    id: "planet",
    label: "Little planet",
    overlay: 45,
    tone: "dark",
    description: "Your opening scene as a spinning planet that unrolls into the tour",
  },
  {
    id: "showcase",
    label: "Showcase",
    overlay: 40,
    tone: "dark",
    description: "A close-up planet with soft edges, a two-colour title and a glowing play button",
  },
];

export const VIEWER_BUTTON_LABELS: Readonly<Record<keyof ViewerButtons, string>> = {
  vr: "Enter VR",
  restart: "Start over",
  map: "Tour map",
  theme: "Light/dark switch",
  fullscreen: "Fullscreen",
  motion: "Phone motion",
  snapshot: "Snapshot",
  help: "Help",
};

export const VR_HUD_SIDE_LABELS = { right: "Slightly right", left: "Slightly left" } as const;
export const VR_HUD_HEIGHT_LABELS = {
  upper: "Just below eye level",
  center: "Lower (default)",
  lower: "Near the floor",
} as const;

export const FONT_STACKS = {
  modern: "Inter, 'Segoe UI', Arial, sans-serif",
  classic: "Georgia, 'Times New Roman', serif",
  rounded: "ui-rounded, 'Segoe UI Rounded', 'Arial Rounded MT Bold', 'Trebuchet MS', sans-serif",
} as const;

/** The font stack of a tour's font style; an unknown style (or an inherited key) gets the modern stack. */
export function fontStackFor(style: unknown): string {
  return typeof style === "string" && Object.prototype.hasOwnProperty.call(FONT_STACKS, style)
    ? FONT_STACKS[style as keyof typeof FONT_STACKS]
    : FONT_STACKS.modern;
}
