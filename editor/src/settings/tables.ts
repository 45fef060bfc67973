// The fixed choices of the Settings workspace: sections, fonts, buttons, welcome styles.
import type { ViewerButtons, WelcomePage } from "../../../model";

export type SettingsSectionId = "general" | "look" | "visitor" | "contact" | "welcome" | "guided" | "vr" | "training";

export interface SettingsSection {
  id: SettingsSectionId;
  label: string;
  summary: string;
  intro?: string;
}

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { id: "general", label: "General", summary: "Title, start scene, help", intro: "The basics of this tour." },
  { id: "look", label: "Look & brand", summary: "Logo, colors, font", intro: "Make the tour look like your brand." },
  { id: "visitor", label: "Visitor features", summary: "What visitors can use", intro: "Turn the tour's features on or off for visitors." },
  { id: "contact", label: "Contact & links", summary: "Call, WhatsApp, map, brochure", intro: "Buttons that let visitors reach you without leaving the tour." },
  { id: "welcome", label: "Welcome page", summary: "Intro screen", intro: "An optional screen visitors see before entering the tour." },
  { id: "guided", label: "Guided tour", summary: "Hands-free presentation" },
  { id: "vr", label: "VR", summary: "Headset menu", intro: "Where the look-down menu sits in a VR headset." },
  { id: "training", label: "Training & assistant", summary: "Quizzes, voice assistant", intro: "Training mode with scene quizzes, and the optional voice assistant." },
];

export const SECTION_STORAGE_KEY = "lumora-editor-settings-section";

// A stored value that names no section opens General.
export function sectionFromStorage(value: string | null | undefined): SettingsSectionId {
  return SETTINGS_SECTIONS.find((section) => section.id === value)?.id ?? "general";
}

export const FONT_STYLES = [
  { id: "modern", label: "Modern", stack: "Inter, 'Segoe UI', Arial, sans-serif" },
  { id: "classic", label: "Classic", stack: "Georgia, 'Times New Roman', serif" },
  { id: "rounded", label: "Rounded", stack: "ui-rounded, 'Segoe UI Rounded', 'Arial Rounded MT Bold', 'Trebuchet MS', sans-serif" },
] as const;

export function fontStack(id: string | undefined): string {
  return (FONT_STYLES.find((font) => font.id === id) ?? FONT_STYLES[0]).stack;
}

export const TOP_BAR_BUTTONS: readonly { key: keyof ViewerButtons; label: string }[] = [
  { key: "vr", label: "Enter VR" },
  { key: "restart", label: "Start over" },
  { key: "map", label: "Tour map" },
  { key: "theme", label: "Light/dark switch" },
  { key: "fullscreen", label: "Fullscreen" },
  { key: "motion", label: "Phone motion" },
  { key: "snapshot", label: "Snapshot" },
  { key: "help", label: "Help" },
];

export type WelcomeTone = "light" | "dark";

export const WELCOME_STYLES: readonly {
  id: WelcomePage["themeId"];
  label: string;
  description: string;
  darkness: number;
  tone: WelcomeTone;
}[] = [
  { id: "minimal", label: "Minimal", description: "Light scrim over your opening scene, quiet and professional", darkness: 62, tone: "light" },
  { id: "cinematic", label: "Cinematic", description: "Dramatic dark scrim over your opening scene, bold display type", darkness: 72, tone: "dark" },
  { id: "branded", label: "Branded", description: "Your brand colors washed over your opening scene", darkness: 58, tone: "dark" },
  { id: "photo-backdrop", label: "Photo Backdrop", description: "Replace the opening scene with your own full-bleed image", darkness: 52, tone: "dark" },
  { id: "planet", label: "Little planet", description: "Your opening scene as a spinning planet that unrolls into the tour", darkness: 45, tone: "dark" },
  { id: "showcase", label: "Showcase", description: "A close-up planet with soft edges, a two-colour title and a glowing play button", darkness: 40, tone: "dark" },
];

export function welcomeStyle(id: string | undefined) {
  return WELCOME_STYLES.find((style) => style.id === id) ?? WELCOME_STYLES[0];
}

export const WELCOME_LAYOUTS = [
  { id: "center", label: "Centered" },
  { id: "left", label: "Left-aligned" },
  { id: "card", label: "Card" },
] as const;

export const KIOSK_CHOICES = [
  { seconds: 0, label: "Never" },
  { seconds: 30, label: "30 s" },
  { seconds: 60, label: "1 min" },
  { seconds: 120, label: "2 min" },
  { seconds: 300, label: "5 min" },
] as const;

export const DEFAULT_ACCENT = "#f59e0b";
export const DEFAULT_PRIMARY = "#18181b";
