// The flat-screen element of each kind: a real button in `#overlay` with its classes, CSS variables and
// accessible name. Document texts reach the page only as text; class names only from known sets.
import type { Hotspot } from "../../model";
import { HOTSPOT_TYPE_NAMES } from "../../model";
import { finiteOr } from "../core/utils";
import { floorPointFor } from "./geometry";
import { iconSvg } from "./icons";
import { defaultColor, hotspotIconName, hotspotTypeLabel, type HotspotKind, labelOrType, landmarkHasContent, trimmedLabel } from "./kinds";
import {
  floorRingSize, hexColourOr, isHexColour, labelModeOf, markerShapeOf, markerSize, roundedSize, yawPitchOf,
} from "./values";
import { readableTextOn } from "../core/utils";

export interface HotspotElement {
  element: HTMLButtonElement;
  hotspot: Hotspot;
  kind: HotspotKind;
  yaw: number;
  pitch: number;
  /** Highlight labels and wall-video handles have no entrance of their own. */
  skipEntrance: boolean;
}

export interface ElementContext {
  iconBodies: Readonly<Record<string, string>>;
  /** The address of the hotspot's custom picture, or "" when it has none. */
  iconImage(hotspot: Hotspot): string;
  targetName(hotspot: Hotspot): string;
}

const POINTER_CHEVRONS =
  '<svg viewBox="0 0 60 92" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"><path d="M12 82 30 64 48 82"></path><path d="M12 56 30 38 48 56"></path><path d="M12 30 30 12 48 30"></path></svg>';

export function hotspotColour(hotspot: Pick<Hotspot, "iconColor" | "type">): string {
  return hexColourOr(hotspot.iconColor, defaultColor(hotspot.type));
}

function span(className: string, text?: string, tag = "span"): HTMLElement {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function button(hotspot: Hotspot, classes: string[], name: string): HTMLButtonElement {
  const element = document.createElement("button");
  element.type = "button";
  element.className = classes.filter(Boolean).join(" ");
  element.dataset.hotspotId = typeof hotspot.id === "string" ? hotspot.id : "";
  element.setAttribute("aria-label", name);
  return element;
}

function typeClass(type: unknown): string {
  return typeof type === "string" && (HOTSPOT_TYPE_NAMES as readonly string[]).includes(type) ? type : "";
}

function iconHolder(className: string, hotspot: Hotspot, ctx: ElementContext, stroke = "currentColor"): HTMLElement {
  const holder = span(className);
  const picture = ctx.iconImage(hotspot);
  if (picture) {
    const image = document.createElement("img");
    image.className = "viewer-hotspot-image";
    image.alt = "";
    image.draggable = false;
    image.src = picture;
    holder.append(image);
  } else {
    // The markup is the page's own icon table with a checked colour; nothing from the document.
    holder.innerHTML = iconSvg(ctx.iconBodies, hotspotIconName(hotspot), stroke);
  }
  return holder;
}

function goName(prefix: string, hotspot: Hotspot, ctx: ElementContext, fallback: string): string {
  return prefix + (trimmedLabel(hotspot) || ctx.targetName(hotspot) || fallback);
}

/** The accessible name: the label, else the kind and where it leads. */
export function accessibleName(hotspot: Hotspot, kind: HotspotKind, ctx: ElementContext): string {
  const label = trimmedLabel(hotspot);
  switch (kind) {
    case "floorRing":
      return goName("Move to: ", hotspot, ctx, "nearby scene");
    case "standingArrow":
    case "floorArrow":
      return goName("Go to: ", hotspot, ctx, "next scene");
    case "landmark": {
      const subtitle = typeof hotspot.callout?.subtitle === "string" ? hotspot.callout.subtitle.trim() : "";
      return (label || "Landmark") + (subtitle ? `, ${subtitle}` : "");
    }
    case "highlight":
      return `${hotspotTypeLabel(hotspot.type)}: ${label || ctx.targetName(hotspot) || hotspotTypeLabel(hotspot.type)}`;
    case "wallText": {
      const subtitle = typeof hotspot.subtitle === "string" ? hotspot.subtitle.trim() : "";
      return wallTextOf(hotspot) + (subtitle ? `, ${subtitle}` : "");
    }
    case "wallVideo":
      return `Play or pause video: ${label || "Video"}`;
    default:
      if (hotspot.type === "navigation") return goName("Go to: ", hotspot, ctx, "next scene");
      return label || hotspotTypeLabel(hotspot.type);
  }
}

export function wallTextOf(hotspot: Pick<Hotspot, "text" | "label">): string {
  const text = typeof hotspot.text === "string" ? hotspot.text.trim() : "";
  return text || trimmedLabel(hotspot as Hotspot) || "Wall text";
}

function marker(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const shape = markerShapeOf(hotspot);
  const pulsing = hotspot.pulse === true;
  const element = button(
    hotspot,
    [
      "viewer-hotspot",
      typeClass(hotspot.type),
      `label-${labelModeOf(hotspot)}`,
      pulsing ? "pulse" : "",
      pulsing && hotspot.pulseStyle === "ripple" ? "pulse-ripple" : "",
      shape !== "circle" ? `shape-${shape}` : "",
    ],
    accessibleName(hotspot, "marker", ctx),
  );
  element.style.setProperty("--pin-color", hotspotColour(hotspot));
  element.style.setProperty("--hotspot-size", `${markerSize(hotspot)}px`);
  const label = span("viewer-hotspot-label");
  // The kind line is drawn from a data attribute, so the visible text is the label alone and the
  // button's name ("Go to: Lobby") still contains everything a speech-input user sees.
  const kind = span("", undefined, "small");
  kind.dataset.kind = hotspotTypeLabel(hotspot.type);
  label.append(kind, span("", labelOrType(hotspot), "strong"));
  element.append(iconHolder("viewer-hotspot-icon", hotspot, ctx), label);
  return element;
}

function landmark(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const colour = hotspotColour(hotspot);
  const card = hexColourOr(hotspot.callout?.cardColor, colour);
  const inert = !landmarkHasContent(hotspot);
  const element = button(
    hotspot,
    ["viewer-landmark", hotspot.pulse === true ? "pulse" : "", inert ? "static" : ""],
    accessibleName(hotspot, "landmark", ctx),
  );
  // An inert sign is still read out, but says that choosing it does nothing.
  if (inert) element.setAttribute("aria-disabled", "true");
  element.style.setProperty("--pin-color", colour);
  element.style.setProperty("--landmark-card", card);
  element.style.setProperty("--landmark-ink", readableTextOn(card));
  element.style.setProperty("--landmark-pole", `${landmarkPoleHeight(hotspot)}px`);
  const cardNode = span("viewer-landmark-card");
  const text = span("viewer-landmark-text");
  text.append(span("", trimmedLabel(hotspot) || "Landmark", "strong"));
  const subtitle = typeof hotspot.callout?.subtitle === "string" ? hotspot.callout.subtitle.trim() : "";
  // The space keeps the two lines separate words in the visible text the name must contain.
  if (subtitle) text.append(" ", span("", subtitle, "small"));
  cardNode.append(iconHolder("viewer-landmark-icon", hotspot, ctx), text);
  element.append(cardNode, span("viewer-landmark-pole"), span("viewer-landmark-pin"));
  return element;
}

export function landmarkPoleHeight(hotspot: Hotspot): number {
  return roundedSize(hotspot.callout?.poleHeight, 90, 30, 220);
}

function highlightLabel(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const element = button(
    hotspot,
    ["viewer-hotspot-polygon-label", `label-${labelModeOf(hotspot)}`],
    accessibleName(hotspot, "highlight", ctx),
  );
  element.textContent = labelOrType(hotspot);
  return element;
}

export function wallTextSize(hotspot: Pick<Hotspot, "textSize">): number {
  return roundedSize(hotspot.textSize, 56, 24, 96);
}

export function wallTextColour(hotspot: Pick<Hotspot, "textColor" | "iconColor">): string {
  if (isHexColour(hotspot.textColor)) return hotspot.textColor.toLowerCase();
  return hexColourOr(hotspot.iconColor, "#60a5fa");
}

export function wallTextBackgroundOpacity(hotspot: Pick<Hotspot, "textBackgroundOpacity">): number {
  const value = hotspot.textBackgroundOpacity;
  return typeof value === "number" && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0.7;
}

function wallText(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const boxed = isHexColour(hotspot.textBackground);
  const element = button(
    hotspot,
    ["viewer-wall-text", boxed ? "boxed" : "", hotspot.textWeight === "regular" ? "regular" : ""],
    accessibleName(hotspot, "wallText", ctx),
  );
  element.style.setProperty("--wall-text-color", wallTextColour(hotspot));
  element.style.setProperty("--wall-text-size", `${wallTextSize(hotspot)}px`);
  const tilt = finiteOr(hotspot.tilt, 0);
  if (tilt !== 0) element.style.setProperty("--wall-tilt", `${-tilt}deg`);
  if (boxed) {
    const percent = Math.round(100 * wallTextBackgroundOpacity(hotspot));
    element.style.setProperty("--wall-text-box", `color-mix(in srgb, ${(hotspot.textBackground as string).toLowerCase()} ${percent}%, transparent)`);
  }
  const align = hotspot.textAlign === "left" || hotspot.textAlign === "right" ? hotspot.textAlign : "center";
  element.style.textAlign = align;
  element.append(span("", wallTextOf(hotspot), "strong"));
  const subtitle = typeof hotspot.subtitle === "string" ? hotspot.subtitle.trim() : "";
  if (subtitle) element.append(span("", subtitle));
  return element;
}

function standingArrow(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const element = button(
    hotspot,
    ["viewer-hotspot-pointer", `label-${labelModeOf(hotspot)}`],
    accessibleName(hotspot, "standingArrow", ctx),
  );
  element.title = trimmedLabel(hotspot) || "Go";
  element.style.setProperty("--pin-color", hexColourOr(hotspot.iconColor, "#ffffff"));
  element.style.setProperty("--pointer-size", `${Math.round(markerSize(hotspot) * 2.1)}px`);
  const label = trimmedLabel(hotspot);
  if (label) element.append(span("viewer-hotspot-pointer-label", label));
  const chevrons = span("viewer-hotspot-pointer-chevrons");
  chevrons.innerHTML = POINTER_CHEVRONS;
  chevrons.style.transform = `rotate(${finiteOr(hotspot.arrowDirection, 0)}deg)`;
  element.append(chevrons);
  return element;
}

function floorArrow(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const element = button(
    hotspot,
    ["viewer-hotspot-arrow", `label-${labelModeOf(hotspot)}`],
    accessibleName(hotspot, "floorArrow", ctx),
  );
  element.title = trimmedLabel(hotspot) || "Go";
  element.append(span("viewer-hotspot-arrow-label", trimmedLabel(hotspot)));
  return element;
}

function floorRing(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const element = button(hotspot, ["viewer-hotspot-floor"], accessibleName(hotspot, "floorRing", ctx));
  element.title = trimmedLabel(hotspot) || "Move to nearby scene";
  element.style.setProperty("--pin-color", hotspotColour(hotspot));
  element.style.setProperty("--hotspot-size", `${floorRingSize(hotspot)}px`);
  element.append(span("viewer-hotspot-floor-ring"), span("viewer-hotspot-floor-dot"));
  return element;
}

/** A wall video is a picture in the scene; this handle lets the keyboard reach it too. */
function wallVideoHandle(hotspot: Hotspot, ctx: ElementContext): HTMLButtonElement {
  const element = button(hotspot, ["viewer-wall-video-handle"], accessibleName(hotspot, "wallVideo", ctx));
  element.setAttribute("aria-pressed", "false");
  return element;
}

export function buildHotspotElement(hotspot: Hotspot, kind: HotspotKind, ctx: ElementContext): HotspotElement {
  const { yaw, pitch } = yawPitchOf(hotspot);
  const made = (element: HTMLButtonElement, at = { yaw, pitch }, skipEntrance = false): HotspotElement => ({
    element, hotspot, kind, yaw: at.yaw, pitch: at.pitch, skipEntrance,
  });
  switch (kind) {
    case "wallVideo":
      return made(wallVideoHandle(hotspot, ctx), undefined, true);
    case "landmark":
      return made(landmark(hotspot, ctx));
    case "highlight":
      return made(highlightLabel(hotspot, ctx), undefined, true);
    case "wallText":
      return made(wallText(hotspot, ctx));
    case "standingArrow":
      return made(standingArrow(hotspot, ctx));
    case "floorArrow": {
      const point = floorPointFor(hotspot);
      return made(floorArrow(hotspot, ctx), { yaw: point.yaw, pitch: point.pitch });
    }
    case "floorRing":
      return made(floorRing(hotspot, ctx));
    default:
      return made(marker(hotspot, ctx));
  }
}
