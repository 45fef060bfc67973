// Pure document operations of the Settings workspace and the values its previews show.
import {
  CONTACT_CHANNELS,
  UNTITLED_PROJECT_NAME,
  contactLinkFor,
  defaultAiBot,
  defaultContact,
  defaultTraining,
  defaultViewer,
  defaultVrHud,
  effectiveStartScene,
  normalizeWebAddress,
  type Asset,
  type Contact,
  type ContactChannel,
  type TourProject,
} from "../../../model";
import { DEFAULT_ACCENT, DEFAULT_PRIMARY, TOP_BAR_BUTTONS, welcomeStyle, type WelcomeTone } from "./tables";

// The records one "set one key" operation writes, with its message.
export const SETTINGS_GROUPS = {
  theme: "Updated project theme",
  viewer: "Updated visitor experience",
  welcomePage: "Updated welcome page",
  vrHud: "Updated VR menu position",
  training: "Updated training settings",
  aiBot: "Updated AI voice assistant settings",
} as const;

export type SettingsGroup = keyof typeof SETTINGS_GROUPS;

function groupDefaults(project: TourProject, group: SettingsGroup): Record<string, unknown> {
  switch (group) {
    case "theme":
      return { ...project.theme };
    case "viewer":
      return { ...defaultViewer(), ...project.viewer };
    case "welcomePage":
      return { ...project.welcomePage };
    case "vrHud":
      return { ...defaultVrHud(), ...project.vrHud };
    case "training":
      return { ...defaultTraining(), ...project.training };
    case "aiBot":
      return { ...defaultAiBot(), ...project.aiBot };
  }
}

/** Sets one key of a settings record; `undefined` removes the key. Null when nothing changes. */
export function setSettingsKey(project: TourProject, group: SettingsGroup, key: string, value: unknown): TourProject | null {
  const current = (project[group] ?? {}) as unknown as Record<string, unknown>;
  if (value === undefined ? !(key in current) : current[key] === value) return null;
  const record = groupDefaults(project, group);
  if (value === undefined) delete record[key];
  else record[key] = value;
  return { ...project, [group]: record };
}

/** Leading white space goes while typing; an empty name is the default name. */
export function renamedProject(project: TourProject, text: string): TourProject | null {
  const name = text.replace(/^\s+/, "") || UNTITLED_PROJECT_NAME;
  return name === project.name ? null : { ...project, name };
}

export function withStartScene(project: TourProject, sceneId: string): TourProject | null {
  const settings = { ...project.settings };
  if (sceneId) settings.startSceneId = sceneId;
  else delete settings.startSceneId;
  return settings.startSceneId === project.settings?.startSceneId ? null : { ...project, settings };
}

/** The contact record with one key changed; empty text removes the key. */
export function withContactKey<K extends keyof Contact>(project: TourProject, key: K, value: Contact[K] | undefined): TourProject | null {
  const contact: Contact = { ...defaultContact(), ...project.viewer?.contact };
  const empty = value === undefined || (typeof value === "string" && value.trim() === "") || (Array.isArray(value) && value.length === 0);
  if (empty) delete contact[key];
  else contact[key] = value as Contact[K];
  const before = project.viewer?.contact;
  if (before && JSON.stringify(before) === JSON.stringify(contact)) return null;
  return { ...project, viewer: { ...defaultViewer(), ...project.viewer, contact } };
}

/** Adds a picture to the gallery, or takes it out when it is there already. */
export function toggledGallery(ids: readonly string[] | undefined, assetId: string): string[] {
  const list = ids ?? [];
  return list.includes(assetId) ? list.filter((id) => id !== assetId) : [...list, assetId];
}

export const CONTACT_FIELDS: readonly {
  key: ContactChannel;
  label: string;
  problem: string;
  hint: string;
  placeholder: string;
}[] = [
  { key: "phone", label: "Call", problem: "Enter a phone number.", hint: "Opens the phone's dialler.", placeholder: "+1 555 010 2030" },
  { key: "whatsapp", label: "WhatsApp", problem: "Use the full number with the country code.", hint: "Opens a WhatsApp chat with you.", placeholder: "+1 555 010 2030" },
  { key: "email", label: "Email", problem: "That doesn't look like an email address.", hint: "Opens a new email to you.", placeholder: "hello@example.com" },
  { key: "location", label: "Location", problem: "Enter an address or a maps link.", hint: "Shows the way on Google Maps.", placeholder: "Address, or a Google Maps link" },
  { key: "website", label: "Website", problem: "Enter a web address like example.com.", hint: "Opens your website in a new tab.", placeholder: "example.com" },
];

export type FieldState = "empty" | "ready" | "invalid";

export function contactFieldState(contact: Partial<Contact> | undefined, channel: ContactChannel): FieldState {
  const text = contact?.[channel];
  if (typeof text !== "string" || text.trim() === "") return "empty";
  return contactLinkFor(contact, channel) === null ? "invalid" : "ready";
}

/** The same rule for the explore-done link: the web address rule, so a typed script never links. */
export function addressFieldState(text: string | undefined): FieldState {
  if (typeof text !== "string" || text.trim() === "") return "empty";
  return normalizeWebAddress(text) === null ? "invalid" : "ready";
}

export function isPdfAsset(asset: Pick<Asset, "kind" | "mimeType" | "name">): boolean {
  return asset.kind === "document" && ((asset.mimeType ?? "").toLowerCase().includes("pdf") || /\.pdf$/i.test(asset.name));
}

/** The buttons visitors see on the contact bar, in order, with their labels. */
export function visitorContactButtons(project: TourProject): { key: string; label: string }[] {
  const contact = project.viewer?.contact;
  if (!contact) return [];
  const assets = new Set(project.assets.map((asset) => asset.id));
  const buttons: { key: string; label: string }[] = [];
  if (contact.home) buttons.push({ key: "home", label: "Home" });
  for (const channel of CONTACT_CHANNELS) {
    if (contactLinkFor(contact, channel) !== null) {
      buttons.push({ key: channel, label: CONTACT_FIELDS.find((field) => field.key === channel)!.label });
    }
  }
  if ((contact.galleryAssetIds ?? []).some((id) => assets.has(id))) buttons.push({ key: "gallery", label: "Gallery" });
  if (contact.brochureAssetId && assets.has(contact.brochureAssetId)) buttons.push({ key: "brochure", label: "Brochure" });
  return buttons;
}

export function visitorsSeeText(project: TourProject): string {
  const contact = project.viewer?.contact;
  const buttons = visitorContactButtons(project);
  if (!contact?.enabled || buttons.length === 0) return "Turn the bar on and fill in any of the buttons.";
  return `Visitors see: ${buttons.map((button) => button.label).join(", ")}.`;
}

/** Dots of the look preview's top bar: one per enabled button and one for share, at most 7. */
export function previewButtonDots(project: TourProject): number {
  const viewer = { ...defaultViewer(), ...project.viewer };
  const buttons = { ...defaultViewer().buttons, ...viewer.buttons };
  const count = TOP_BAR_BUTTONS.filter((button) => buttons[button.key]).length + (viewer.shareButton ? 1 : 0);
  return Math.min(7, count);
}

/** #111111 on light colours, #ffffff on dark ones (relative luminance against the midpoint). */
export function contrastText(color: string): string {
  const match = /^#?([0-9a-f]{6})$/i.exec(color.trim());
  if (!match) return "#ffffff";
  const value = parseInt(match[1], 16);
  const channel = (shift: number) => {
    const c = ((value >> shift) & 255) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
  return luminance > 0.179 ? "#111111" : "#ffffff";
}

export function isPlanetStyle(themeId: string | undefined): boolean {
  return themeId === "planet" || themeId === "showcase";
}

export interface WelcomePreviewValues {
  classes: string[];
  tone: WelcomeTone;
  darkness: number;
  blurPx: number;
  softEdge: boolean;
  turning: boolean;
  planet: boolean;
  zoom: number;
  backgroundAssetId?: string;
  logoAssetId?: string;
  accent: string;
  accentText: string;
  primary: string;
  eyebrow?: string;
  highlight?: string;
  title: string;
  subtitle?: string;
  buttonText: string;
  guidedButton: boolean;
}

/** Whether the welcome page offers the guided-tour button's switch (a tour that can play). */
export function guidedTourPlayable(project: TourProject): boolean {
  return !!project.guidedTour?.enabled && (project.guidedTour.stops?.length ?? 0) > 0;
}

export function welcomeLogoId(project: TourProject): string | undefined {
  const own = project.welcomePage?.logoAssetId;
  if (own === "none") return undefined;
  return own || project.theme?.logoAssetId || undefined;
}

/** Everything the welcome preview draws, from the document alone. */
export function welcomePreviewValues(project: TourProject): WelcomePreviewValues {
  const welcome = project.welcomePage;
  const style = welcomeStyle(welcome.themeId);
  const planet = isPlanetStyle(style.id);
  const layout = welcome.layout ?? "center";
  const hasImage = !!welcome.backgroundAssetId;
  const turning = welcome.rotateBackground !== false && (!hasImage || planet);
  const blur = Math.min(12, Math.max(0, Number.isFinite(welcome.blur) ? (welcome.blur as number) : 0));
  const accent = project.theme?.accentColor || DEFAULT_ACCENT;
  const label = welcome.buttonLabel?.trim();
  const buttonText =
    style.id === "showcase" ? label || "Start tour" : style.id === "planet" ? `▶ ${label || "Enter Tour"}` : `${label || "Enter Tour"} →`;
  const classes = [
    "welcome-preview",
    `welcome-theme-${style.id}`,
    `welcome-layout-${layout}`,
    `welcome-tone-${style.tone}`,
    `welcome-logo-${welcome.logoSize ?? "medium"}`,
    hasImage ? "has-image" : "is-scene",
  ];
  if (turning) classes.push("rotating");
  return {
    classes,
    tone: style.tone,
    darkness: (Number.isFinite(welcome.overlay) ? (welcome.overlay as number) : style.overlay) / 100,
    blurPx: blur / 2,
    softEdge: style.id === "showcase" || blur > 0,
    turning,
    planet,
    zoom: style.id === "showcase" ? 1.25 / 2.4 : 1,
    backgroundAssetId: welcome.backgroundAssetId ?? effectiveStartScene(project)?.panoramaAssetId,
    logoAssetId: welcomeLogoId(project),
    accent,
    accentText: contrastText(accent),
    primary: project.theme?.primaryColor || DEFAULT_PRIMARY,
    eyebrow: welcome.eyebrow?.trim() || undefined,
    highlight: welcome.highlight?.trim() || undefined,
    title: welcome.title?.trim() || project.name?.trim() || "Welcome",
    subtitle: welcome.subtitle?.trim() || undefined,
    buttonText,
    guidedButton: guidedTourPlayable(project) && welcome.guidedTourButton !== false,
  };
}
