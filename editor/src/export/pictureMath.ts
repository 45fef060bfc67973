// The sizes and crops of the pictures an export makes, kept apart from any canvas so they can be checked.

export const FULL_MAX_WIDTH = 6144;
export const FULL_MAX_BYTES = 3_000_000;
export const LIGHT_WIDTH = 4096;
export const PREVIEW_WIDTH = 1024;
export const PREVIEW_FROM_WIDTH = 1536;
export const THUMBNAIL_WIDTH = 320;
export const THUMBNAIL_HEIGHT = 180;

export interface VariantPlan {
  /** Width of the re-encoded main picture, or null when the original stays. */
  full: number | null;
  light: number | null;
  preview: number | null;
}

export function variantPlan(width: number, byteSize: number): VariantPlan {
  const full = width > FULL_MAX_WIDTH || byteSize > FULL_MAX_BYTES ? Math.min(width, FULL_MAX_WIDTH) : null;
  const reference = full ?? width;
  return {
    full,
    light: reference > LIGHT_WIDTH ? LIGHT_WIDTH : null,
    preview: reference > PREVIEW_FROM_WIDTH ? PREVIEW_WIDTH : null,
  };
}

export function proportionalHeight(width: number, height: number, targetWidth: number): number {
  return Math.max(1, Math.round((height * targetWidth) / width));
}

/** Bytes a Base64 text stands for, as the export counts them. */
export function base64Bytes(dataUrl: string): number {
  const comma = dataUrl.indexOf(",");
  return Math.round(((comma >= 0 ? dataUrl.length - comma - 1 : dataUrl.length) * 3) / 4);
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** One drawing of the thumbnail crop: where it reads in the panorama and where that lands in the thumbnail. */
export interface CropPiece {
  source: Rect;
  target: Rect;
}

/**
 * The 100-degree wide thumbnail crop of an equirectangular panorama facing yaw/pitch (degrees). The crop
 * is placed three times, a panorama width apart, and each placement is clipped to the picture, so a
 * crop across the seam joins the right edge to the left one.
 */
export function thumbnailCrop(width: number, height: number, yaw = 0, pitch = 0): CropPiece[] {
  const a = (width * 100) / 360;
  const b = (a * THUMBNAIL_HEIGHT) / THUMBNAIL_WIDTH;
  const centreRow = height / 2 - (pitch / 180) * height;
  const top = Math.min(Math.max(centreRow - b / 2, 0), Math.max(0, height - b));
  const turn = (yaw - 90) / 360;
  const left = (turn - Math.floor(turn)) * width - a / 2;
  const scale = THUMBNAIL_WIDTH / a;
  const pieces: CropPiece[] = [];
  for (const shift of [-width, 0, width]) {
    const start = Math.max(left + shift, 0);
    const end = Math.min(left + shift + a, width);
    if (end <= start) continue;
    pieces.push({
      source: { x: start, y: top, width: end - start, height: b },
      target: { x: (start - left - shift) * scale, y: 0, width: (end - start) * scale, height: THUMBNAIL_HEIGHT },
    });
  }
  return pieces;
}

/** A picture scaled to cover the thumbnail, centred. */
export function coverRect(width: number, height: number): Rect {
  const scale = Math.max(THUMBNAIL_WIDTH / width, THUMBNAIL_HEIGHT / height);
  const w = width * scale;
  const h = height * scale;
  return { x: (THUMBNAIL_WIDTH - w) / 2, y: (THUMBNAIL_HEIGHT - h) / 2, width: w, height: h };
}
