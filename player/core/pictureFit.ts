// Keeping panoramas within what the device's WebGL can hold. A texture wider or taller than the
// renderer's maximum texture size cannot be uploaded; the player picks the largest version of a panorama
// that fits and, when even that is too big (an unoptimised 16384 x 8192 picture on a phone), has the
// decoder scale it down to the limit instead of leaving it to a canvas copy on the page's thread.

export interface PictureSize {
  width: number;
  height: number;
}

/**
 * The size a picture must be scaled to so that neither side exceeds the limit, keeping its aspect
 * (rounded, at least 1 pixel); null when it fits as it is or the limit is unknown.
 */
export function fittedPictureSize(width: number, height: number, limit: number): PictureSize | null {
  if (!(limit > 0) || !Number.isFinite(limit) || !(width > 0) || !(height > 0)) return null;
  if (width <= limit && height <= limit) return null;
  const scale = Math.min(limit / width, limit / height);
  return {
    width: Math.max(1, Math.min(limit, Math.round(width * scale))),
    height: Math.max(1, Math.min(limit, Math.round(height * scale))),
  };
}

export interface VersionChoice {
  /** A `light` version exists for the panorama. */
  hasLight: boolean;
  coarsePointer: boolean;
  /** The renderer's maximum texture size, or null before the renderer exists. */
  maxTextureSize: number | null;
  /** In VR the headset, not the window, decides how much detail is needed. */
  vrActive: boolean;
  /** The light version gives the current view all the detail it can show. */
  lightSuffices: boolean;
}

/**
 * Which version of a still panorama to load. The light version goes to coarse pointers (phones,
 * headsets), to devices whose textures are limited below 8192 (a full version may be up to 6144 wide,
 * so the light one is the largest that surely fits) and to views that would not show more detail.
 * Whatever is chosen is still scaled down at decoding when it turns out wider than the limit.
 */
export function chooseStillVersion(choice: VersionChoice): "full" | "light" {
  if (!choice.hasLight) return "full";
  if (choice.coarsePointer) return "light";
  if (choice.maxTextureSize !== null && choice.maxTextureSize < 8192) return "light";
  return !choice.vrActive && choice.lightSuffices ? "light" : "full";
}
