// What the VR world panel shows for a hotspot and where its pieces go: pure rules, shared by the panel
// and its tests. Lengths are metres in the panel group's own space (it faces the visitor, +z towards them).
import type { Asset, Hotspot } from "../../model";
import { richTextToPlain } from "../../model";
import { clamp } from "../core/utils";
import { defaultColor, mediaAssetForHotspot } from "../hotspots/kinds";
import { isHexColour } from "../hotspots/values";
import { fallbackDescription, galleryEntries, panelTitle } from "../panels/content";

export type VrContentKind = "model" | "image" | "document";

export const VR_PANEL = {
  /** From the camera to the panel group. */
  distance: 1.4,
  /** Card and frame lie on this plane. */
  depth: -0.08,
  /** The card's top when something is attached below it. */
  cardTop: 0.62,
  cardWidth: 1.05,
  /** Flat content is fitted into this box. */
  boxWidth: 0.95,
  boxHeight: 0.78,
  /** The frame's margin around flat content, both sides together. */
  margin: 0.12,
  framePxPerUnit: 900,
  /** The extra frame height for a gallery's page arrows. */
  galleryStrip: 0.13,
  zoomMin: 0.4,
  zoomMax: 3,
  zoomStep: 0.3,
  fullscreenZoom: 1.6,
  /** A model's holder is scaled so its largest side is this long. */
  modelSize: 0.55,
  pitchLimit: 1.2,
} as const;

export const VR_GALLERY_STRIP = VR_PANEL.galleryStrip;

type AssetLookup = (id: string | undefined) => Asset | undefined;
type AssetSource = (asset: Asset | undefined) => string;

export interface VrPanelContent {
  title: string;
  description: string;
  accent: string;
  attachment: { kind: VrContentKind; address: string } | null;
  /** An image hotspot's pictures (its own first), those with an address. */
  gallery: string[];
}

function filled(value: unknown): string {
  return typeof value === "string" && value.trim() !== "" ? value : "";
}

export function vrPanelContent(hotspot: Hotspot, assetById: AssetLookup, sourceFor: AssetSource): VrPanelContent {
  const media = mediaAssetForHotspot(hotspot, assetById);
  const address = media ? sourceFor(media) : "";
  const description = richTextToPlain(filled(hotspot.description) || fallbackDescription(hotspot, media));
  const colour = typeof hotspot.iconColor === "string" && isHexColour(hotspot.iconColor) ? hotspot.iconColor : defaultColor(hotspot.type);
  let attachment: VrPanelContent["attachment"] = null;
  const objectId = filled(hotspot.objectAssetId);
  if (address && (hotspot.type === "object" || (hotspot.type === "info" && objectId))) {
    attachment = { kind: "model", address };
  } else if (hotspot.type === "image" && address) {
    attachment = { kind: "image", address };
  } else if (hotspot.type === "info" && !objectId && filled(hotspot.imageAssetId)) {
    const picture = sourceFor(assetById(hotspot.imageAssetId));
    if (picture) attachment = { kind: "image", address: picture };
  } else if (hotspot.type === "document" && address) {
    attachment = { kind: "document", address };
  }
  const gallery = attachment?.kind === "image" && hotspot.type === "image" ? galleryEntries(hotspot, assetById, sourceFor).map((entry) => entry.src) : [];
  return { title: panelTitle(hotspot), description, accent: colour, attachment, gallery };
}

// ---- layout -------------------------------------------------------------------------------------

/** A flat picture of aspect height / width fitted into the box: full width when it is wide enough. */
export function fitIntoBox(aspect: number, boxWidth: number = VR_PANEL.boxWidth, boxHeight: number = VR_PANEL.boxHeight): { width: number; height: number } {
  const a = aspect > 0 && Number.isFinite(aspect) ? aspect : 1;
  if (1 / a >= boxWidth / boxHeight) return { width: boxWidth, height: boxWidth * a };
  return { width: boxHeight / a, height: boxHeight };
}

export interface VrFrameLayout {
  frameWidth: number;
  frameHeight: number;
  frameY: number;
  /** Multiplies the content's base scale. */
  contentScale: number;
  contentY: number;
  contentZ: number;
}

export type VrLayoutInput =
  | { kind: "model"; frameSize: number; holderScale: number }
  | { kind: "flat"; planeWidth: number; planeHeight: number; galleryCount: number };

/** Where the frame and the content go below a card of the given height. */
export function vrFrameLayout(cardHeight: number, input: VrLayoutInput): VrFrameLayout {
  const cardBottom = VR_PANEL.cardTop - cardHeight;
  const frameWidth = VR_PANEL.cardWidth;
  if (input.kind === "flat") {
    const fit = Math.min(1, (VR_PANEL.cardWidth - VR_PANEL.margin) / (input.planeWidth || 1));
    const strip = input.galleryCount > 1 ? VR_PANEL.galleryStrip : 0;
    const frameHeight = input.planeHeight * fit + VR_PANEL.margin + strip;
    const frameY = cardBottom - frameHeight / 2;
    return {
      frameWidth, frameHeight, frameY, contentScale: fit,
      contentY: frameY - (strip > 0 ? strip / 2 : 0),
      contentZ: VR_PANEL.depth + 0.03 + 0.03,
    };
  }
  const seen = input.frameSize * input.holderScale;
  const frameHeight = Math.max(VR_PANEL.modelSize, seen * 0.85);
  const frameY = cardBottom - frameHeight / 2;
  const clearance = Math.max(VR_PANEL.modelSize, seen) / 2;
  const contentZ = VR_PANEL.depth + clearance + 0.03;
  // Floating in front of the frame, the model looks bigger than it is: shrink it by the perspective.
  const p = (VR_PANEL.distance - contentZ) / (VR_PANEL.distance - VR_PANEL.depth);
  const contentScale = Math.min(1, (0.85 * Math.min(frameWidth, frameHeight) * p) / VR_PANEL.modelSize);
  return { frameWidth, frameHeight, frameY, contentScale, contentY: frameY * p, contentZ };
}

// ---- controls -----------------------------------------------------------------------------------

export function clampZoom(zoom: number): number {
  return clamp(zoom, VR_PANEL.zoomMin, VR_PANEL.zoomMax);
}

/** A gallery's next index, wrapping both ways (backwards from the first is the last). */
export function stepGalleryIndex(index: number, step: number, count: number): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/** A document's next page index, or null when the step would leave the document. */
export function stepDocumentPage(page: number, step: number, count: number): number | null {
  const next = clamp(page + step, 0, Math.max(0, count - 1));
  return next === page ? null : next;
}

export function pagerLabel(index: number, count: number): string {
  return `${index + 1} / ${count}`;
}

/** The loading card's line: the percentage only when the size is known. */
export function loadingText(kind: VrContentKind, fraction: number | null, building: boolean): string {
  const name = kind === "model" ? "3D model" : kind === "image" ? "image" : "document";
  if (building) return `Preparing ${name}...`;
  if (fraction === null || !Number.isFinite(fraction)) return `Loading ${name}...`;
  return `Loading ${name}... ${Math.round(clamp(fraction, 0, 1) * 100)}%`;
}
