// What a hotspot is built as, and the type table: colours, short labels, icons and media assets.
import type { Asset, Hotspot } from "../../model";
import { hotspotTypeInfo, isMediaHotspotType } from "../../model";
import { safeLinkUrl } from "./links";

/** The eight kinds, in the order a hotspot is tested against them. */
export const HOTSPOT_KINDS = [
  "wallVideo",
  "landmark",
  "highlight",
  "wallText",
  "standingArrow",
  "floorArrow",
  "floorRing",
  "marker",
] as const;
export type HotspotKind = (typeof HOTSPOT_KINDS)[number];

type KindFields = Pick<Hotspot, "type" | "onWall" | "callout" | "polygon" | "navigationStyle">;

export function hasHotspotPolygon(hotspot: Pick<Hotspot, "type" | "polygon">): boolean {
  return hotspot.type !== "text" && Array.isArray(hotspot.polygon) && hotspot.polygon.length >= 3;
}

export function hasHotspotCallout(hotspot: Pick<Hotspot, "type" | "polygon" | "callout">): boolean {
  const callout = hotspot.callout as unknown;
  return hotspot.type !== "text" && callout !== null && typeof callout === "object" && !hasHotspotPolygon(hotspot);
}

export function hotspotKind(hotspot: KindFields): HotspotKind {
  if (hotspot.type === "video" && hotspot.onWall === true) return "wallVideo";
  if (hasHotspotCallout(hotspot)) return "landmark";
  if (hasHotspotPolygon(hotspot)) return "highlight";
  if (hotspot.type === "text") return "wallText";
  if (hotspot.type === "navigation") {
    if (hotspot.navigationStyle === "pointer") return "standingArrow";
    if (hotspot.navigationStyle === "arrow") return "floorArrow";
    if (hotspot.navigationStyle === "move") return "floorRing";
  }
  return "marker";
}

const TYPE_ICONS: Readonly<Record<string, string>> = {
  navigation: "go",
  info: "info",
  text: "document",
  image: "image",
  video: "video",
  audio: "audio",
  document: "document",
  object: "object",
};

function ownValue(table: Readonly<Record<string, string>>, key: unknown): string | undefined {
  return typeof key === "string" && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

export function defaultColor(type: string): string {
  return hotspotTypeInfo(type)?.defaultColor ?? "#18181b";
}

export function hotspotTypeLabel(type: string): string {
  const known = hotspotTypeInfo(type);
  if (known) return known.shortName;
  const text = typeof type === "string" ? type : "";
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function hotspotIconName(hotspot: Pick<Hotspot, "type" | "iconName">): string {
  const name = hotspot.iconName;
  if (typeof name === "string" && name !== "" && name !== "default") return name;
  return ownValue(TYPE_ICONS, hotspot.type) ?? "info";
}

export function isMediaHotspot(hotspot: Pick<Hotspot, "type">): boolean {
  return isMediaHotspotType(hotspot.type);
}

export function mediaAssetForHotspot(
  hotspot: Pick<Hotspot, "type" | "objectAssetId" | "assetId">,
  assetById: (id: string | undefined) => Asset | undefined,
): Asset | undefined {
  if (hotspot.type === "info" && hotspot.objectAssetId) return assetById(hotspot.objectAssetId);
  if (isMediaHotspot(hotspot)) return assetById(hotspot.assetId);
  return undefined;
}

/** The text a hotspot shows as its name: its label, else its type's short label. */
export function labelOrType(hotspot: Pick<Hotspot, "label" | "type">): string {
  const label = typeof hotspot.label === "string" ? hotspot.label.trim() : "";
  return label !== "" ? label : hotspotTypeLabel(hotspot.type);
}

export function trimmedLabel(hotspot: Pick<Hotspot, "label">): string {
  return typeof hotspot.label === "string" ? hotspot.label.trim() : "";
}

/** A landmark is inert when it is an info sign with nothing behind it (no text, no safe link, no model). */
export function landmarkHasContent(hotspot: Pick<Hotspot, "type" | "description" | "linkUrl" | "objectAssetId">): boolean {
  if (hotspot.type !== "info") return true;
  const description = typeof hotspot.description === "string" ? hotspot.description.trim() : "";
  return description !== "" || safeLinkUrl(hotspot.linkUrl) !== null || Boolean(hotspot.objectAssetId);
}

export function opensLinkDirectly(hotspot: Pick<Hotspot, "type" | "linkOpensDirectly" | "linkUrl">): boolean {
  return hotspot.type === "info" && hotspot.linkOpensDirectly === true && safeLinkUrl(hotspot.linkUrl) !== null;
}
