// What the welcome page and the mode choice show, worked out from the tour document alone (no page).
import type { TourProject } from "../../model";
import { WELCOME_THEMES } from "../../model";
import { clamp, readableTextOn } from "../core/utils";

export type WelcomeStyle = "minimal" | "cinematic" | "branded" | "photo-backdrop" | "planet" | "showcase";
export type WelcomeLayout = "center" | "left" | "card";
export type WelcomeLogoSize = "small" | "medium" | "large";
export type WelcomeTone = "light" | "dark";

/** Each style's background darkening (percent) and text tone, chosen together so the title reads. */
export const WELCOME_STYLES: Readonly<Record<WelcomeStyle, { overlay: number; tone: WelcomeTone }>> = Object.fromEntries(
  WELCOME_THEMES.map((theme) => [theme.id, { overlay: theme.overlay, tone: theme.tone }]),
) as Record<WelcomeStyle, { overlay: number; tone: WelcomeTone }>;

/** The little planet's zoom for the planet style, and the closer one that fills the screen for showcase. */
export const PLANET_SCALE = 2.4;
export const SHOWCASE_PLANET_SCALE = 1.25;

const DEFAULT_ACCENT = "#f59e0b";
const DEFAULT_BRAND = "#18181b";
const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

export interface WelcomeSettings {
  style: WelcomeStyle;
  layout: WelcomeLayout;
  logoSize: WelcomeLogoSize;
  tone: WelcomeTone;
  /** Darkening over the background, 0..0.95. */
  overlay: number;
  accent: string;
  accentText: string;
  brandA: string;
  brandB: string;
  /** The author's background picture's address, or "". */
  background: string;
  /** Background blur in pixels, 0..12. */
  blur: number;
  rotates: boolean;
  /** The little planet, for the two planet styles: its zoom and the picture of a custom globe ("" for the opening scene). */
  planet: { scale: number; picture: string } | null;
  eyebrow: string;
  highlight: string;
  title: string;
  subtitle: string;
  logo: string;
  buttonLabel: string;
  /** The author allows "Watch the guided tour" (it still needs a guided tour with stops). */
  guidedButton: boolean;
}

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function colour(value: unknown, fallback: string): string {
  return typeof value === "string" && HEX_COLOUR.test(value.trim()) ? value.trim() : fallback;
}

/** null when the tour shows no welcome page (not enabled, or no scenes). */
export function welcomeSettings(project: TourProject, sourceOf: (assetId: string | undefined) => string): WelcomeSettings | null {
  const page = (project.welcomePage ?? {}) as Partial<TourProject["welcomePage"]>;
  const scenes = Array.isArray(project.scenes) ? project.scenes : [];
  if (page.enabled !== true || scenes.length === 0) return null;
  const style = oneOf<WelcomeStyle>(page.themeId, Object.keys(WELCOME_STYLES) as WelcomeStyle[], "minimal");
  const preset = WELCOME_STYLES[style];
  const overlayPercent = typeof page.overlay === "number" && Number.isFinite(page.overlay) ? page.overlay : preset.overlay;
  const blur = typeof page.blur === "number" && Number.isFinite(page.blur) ? clamp(page.blur, 0, 12) : 0;
  const accent = colour(project.theme?.accentColor, DEFAULT_ACCENT);
  const background = page.backgroundAssetId ? sourceOf(page.backgroundAssetId) : "";
  const planetStyle = style === "planet" || style === "showcase";
  const logoId = page.logoAssetId ? page.logoAssetId : project.theme?.logoAssetId;
  return {
    style,
    layout: oneOf<WelcomeLayout>(page.layout, ["center", "left", "card"], "center"),
    logoSize: oneOf<WelcomeLogoSize>(page.logoSize, ["small", "medium", "large"], "medium"),
    tone: preset.tone,
    overlay: clamp(overlayPercent, 0, 95) / 100,
    accent,
    accentText: readableTextOn(accent),
    brandA: colour(project.theme?.primaryColor, DEFAULT_BRAND),
    brandB: accent,
    background,
    blur,
    rotates: (background === "" || planetStyle) && page.rotateBackground !== false,
    planet: planetStyle ? { scale: style === "planet" ? PLANET_SCALE : SHOWCASE_PLANET_SCALE, picture: background } : null,
    eyebrow: text(page.eyebrow),
    highlight: text(page.highlight),
    title: text(page.title) || text(project.name) || "Welcome",
    subtitle: text(page.subtitle),
    // An id that names no asset ("none", say) shows no logo.
    logo: logoId ? sourceOf(logoId) : "",
    buttonLabel: text(page.buttonLabel) || "Enter Tour",
    guidedButton: page.guidedTourButton !== false,
  };
}

/** The mode choice's two labels, or null when the tour offers no training (or has no scenes). */
export function modeChoiceLabels(project: TourProject): { tour: string; training: string } | null {
  const training = project.training as Partial<TourProject["training"]> | undefined;
  const scenes = Array.isArray(project.scenes) ? project.scenes : [];
  if (training?.enabled !== true || scenes.length === 0) return null;
  return { tour: text(training.tourButtonLabel) || "Explore Tour", training: text(training.trainingButtonLabel) || "Start Training" };
}

/**
 * A CSS `url("...")` for an address: quotes, backslashes and line breaks inside it are escaped, so an
 * address cannot end the string and add rules of its own.
 */
export function cssUrl(address: string): string {
  const escaped = address.replace(/[\\"]/g, (c) => `\\${c}`).replace(/\r\n|[\r\n\f]/g, (c) => (c === "\f" ? "\\c " : c === "\r" ? "\\d " : "\\a "));
  return `url("${escaped}")`;
}

