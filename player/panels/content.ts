// What the information panel shows for a hotspot: its title, body text, media asset, gallery, picture,
// link, size, and which document addresses may go into the document frame. Pure rules, no page.
import type { Asset, Hotspot } from "../../model";
import { normalizeWebAddress } from "../../model";
import { mediaAssetForHotspot } from "../hotspots/kinds";

export { mediaAssetForHotspot };

export type AssetLookup = (id: string | undefined) => Asset | undefined;
export type AssetSource = (asset: Asset | undefined) => string;

export interface GalleryEntry {
  src: string;
  caption: string;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function firstSet(...values: unknown[]): string {
  for (const value of values) if (text(value).trim() !== "") return text(value);
  return "";
}

export function panelTitle(hotspot: Pick<Hotspot, "title" | "label" | "text">): string {
  return firstSet(hotspot.title, hotspot.label, hotspot.text) || "Hotspot";
}

export function fallbackDescription(hotspot: Pick<Hotspot, "subtitle">, media: Asset | undefined): string {
  return firstSet(hotspot.subtitle, media?.name) || "No description added.";
}

export function sizeClass(hotspot: Pick<Hotspot, "popupSize">): string {
  return hotspot.popupSize === "small" || hotspot.popupSize === "large" ? `size-${hotspot.popupSize}` : "size-medium";
}

/**
 * The gallery of an image hotspot: its own picture, then its gallery entries, each only when its asset
 * has an address. The entries count even when the hotspot's own asset is missing.
 */
export function galleryEntries(hotspot: Hotspot, assetById: AssetLookup, sourceFor: AssetSource): GalleryEntry[] {
  if (hotspot.type !== "image") return [];
  const items = [{ assetId: hotspot.assetId, caption: hotspot.caption }, ...(Array.isArray(hotspot.gallery) ? hotspot.gallery : [])];
  const entries: GalleryEntry[] = [];
  for (const item of items) {
    const src = sourceFor(assetById(text(item?.assetId) || undefined));
    if (src) entries.push({ src, caption: text(item?.caption).trim() });
  }
  return entries;
}

/** The panel link of an info hotspot: its address through the web address rule, and its label. */
export function panelLink(hotspot: Pick<Hotspot, "type" | "linkUrl" | "linkLabel">): { href: string; label: string } | null {
  if (hotspot.type !== "info") return null;
  const href = normalizeWebAddress(hotspot.linkUrl);
  if (!href) return null;
  return { href, label: text(hotspot.linkLabel).trim() || "Visit website" };
}

const SCHEME = /^([a-z][a-z0-9+.-]*):/i;

/**
 * Whether an address may be shown in the document frame: a relative address, http(s), an object
 * address, or a base64 PDF data address. Anything else (script, other data types) is never loaded.
 */
export function isFramableDocument(address: string): boolean {
  const trimmed = address.trim();
  if (trimmed === "") return false;
  const scheme = SCHEME.exec(trimmed)?.[1].toLowerCase();
  if (scheme === undefined) return !/[\u0000-\u001f]/.test(trimmed);
  if (scheme === "http" || scheme === "https" || scheme === "blob") return true;
  if (scheme === "data") return /^data:application\/pdf(;[^,]*)?;base64,[A-Za-z0-9+/=\s]*$/i.test(trimmed);
  return false;
}

/** The frame's address: the document, at its start page when that is past the first. */
export function documentFrameAddress(address: string, startPage: unknown): string | null {
  if (!isFramableDocument(address)) return null;
  const page = typeof startPage === "number" && Number.isFinite(startPage) ? Math.round(startPage) : 1;
  return page > 1 ? `${address.trim()}#page=${page}` : address.trim();
}

/** Whether the panel holds a 3D model: the model's address, on an object hotspot or an info hotspot's model. */
export function hasModel(hotspot: Pick<Hotspot, "type" | "objectAssetId">, mediaSource: string): boolean {
  return mediaSource !== "" && (hotspot.type === "object" || (hotspot.type === "info" && Boolean(hotspot.objectAssetId)));
}
