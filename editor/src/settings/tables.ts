// The fixed choices of the Settings workspace: sections, fonts, buttons, welcome styles.
import { FONT_STACKS, VIEWER_BUTTON_LABELS, WELCOME_THEMES, type ViewerButtons, type WelcomeThemeInfo } from "../../../model";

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

const FONT_LABELS: Readonly<Record<keyof typeof FONT_STACKS, string>> = { modern: "Modern", classic: "Classic", rounded: "Rounded" };

export const FONT_STYLES = (Object.keys(FONT_LABELS) as (keyof typeof FONT_STACKS)[]).map((id) => ({
  id,
  label: FONT_LABELS[id],
  stack: FONT_STACKS[id],
}));

export const TOP_BAR_BUTTONS: readonly { key: keyof ViewerButtons; label: string }[] = (
  Object.keys(VIEWER_BUTTON_LABELS) as (keyof ViewerButtons)[]
).map((key) => ({ key, label: VIEWER_BUTTON_LABELS[key] }));

export type WelcomeTone = WelcomeThemeInfo["tone"];

export function welcomeStyle(id: string | undefined): WelcomeThemeInfo {
  return WELCOME_THEMES.find((style) => style.id === id) ?? WELCOME_THEMES[0];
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
