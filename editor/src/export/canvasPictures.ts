// The export's picture work on the page's canvas: decoding panoramas (and a frame of a video
// panorama), drawing the smaller versions and the thumbnails, and encoding them as JPEG. Decoding
// goes through createImageBitmap where the browser has it, which decodes off the main thread.
import type { Scene } from "../../../model";
import { drawPlaceholderPanorama } from "../panorama/view/placeholder";
import { coverRect, thumbnailCrop, THUMBNAIL_HEIGHT, THUMBNAIL_WIDTH, type CropPiece } from "./pictureMath";

export type PlaceholderScene = Pick<Scene, "name" | "category">;
export const PLACEHOLDER_QUALITY = 0.85;

export interface DecodedPicture {
  readonly width: number;
  readonly height: number;
  readonly source: CanvasImageSource;
  close(): void;
}

function canvas2d(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas not available");
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  return { canvas, context };
}

function jpegOf(canvas: HTMLCanvasElement, quality: number): string {
  return canvas.toDataURL("image/jpeg", quality);
}

async function decodeImage(address: string): Promise<DecodedPicture> {
  const image = new Image();
  image.crossOrigin = "anonymous";
  image.decoding = "async";
  image.src = address;
  try {
    await image.decode();
  } catch {
    throw new Error("Could not decode image");
  }
  if (!image.naturalWidth || !image.naturalHeight) throw new Error("Could not decode image");
  if (typeof createImageBitmap === "function") {
    try {
      const bitmap = await createImageBitmap(image);
      return { width: bitmap.width, height: bitmap.height, source: bitmap, close: () => bitmap.close() };
    } catch {
      // Fall back to drawing the element itself.
    }
  }
  return { width: image.naturalWidth, height: image.naturalHeight, source: image, close: () => undefined };
}

async function decodeVideoFrame(address: string): Promise<DecodedPicture> {
  const video = document.createElement("video");
  video.crossOrigin = "anonymous";
  video.muted = true;
  video.preload = "auto";
  video.playsInline = true;
  const fail = () => new Error("Could not decode video");
  await new Promise<void>((resolve, reject) => {
    video.onloadedmetadata = () => resolve();
    video.onerror = () => reject(fail());
    video.src = address;
  });
  const duration = Number.isFinite(video.duration) && video.duration > 0 ? video.duration : 2;
  await new Promise<void>((resolve, reject) => {
    video.onseeked = () => resolve();
    video.onerror = () => reject(fail());
    video.currentTime = Math.min(1, duration / 2);
  });
  if (!video.videoWidth || !video.videoHeight) throw fail();
  return {
    width: video.videoWidth,
    height: video.videoHeight,
    source: video,
    close: () => {
      video.removeAttribute("src");
      video.load();
    },
  };
}

export function decodePicture(address: string, video = false): Promise<DecodedPicture> {
  return video ? decodeVideoFrame(address) : decodeImage(address);
}

export function resizedJpeg(picture: DecodedPicture, width: number, height: number, quality: number): string {
  const { canvas, context } = canvas2d(width, height);
  context.drawImage(picture.source, 0, 0, width, height);
  return jpegOf(canvas, quality);
}

const THUMBNAIL_QUALITY = 0.72;

function drawPieces(context: CanvasRenderingContext2D, source: CanvasImageSource, pieces: readonly CropPiece[]): void {
  for (const { source: s, target: t } of pieces) context.drawImage(source, s.x, s.y, s.width, s.height, t.x, t.y, t.width, t.height);
}

/** The 320 x 180 thumbnail of a panorama facing the given direction, joined across the seam. */
export function panoramaThumbnail(picture: DecodedPicture, yaw: number, pitch: number): string {
  const { canvas, context } = canvas2d(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
  drawPieces(context, picture.source, thumbnailCrop(picture.width, picture.height, yaw, pitch));
  return jpegOf(canvas, THUMBNAIL_QUALITY);
}

/** The 320 x 180 thumbnail of a picture chosen as a scene's thumbnail: covering, centred. */
export function pictureThumbnail(picture: DecodedPicture): string {
  const { canvas, context } = canvas2d(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
  const r = coverRect(picture.width, picture.height);
  context.drawImage(picture.source, r.x, r.y, r.width, r.height);
  return jpegOf(canvas, THUMBNAIL_QUALITY);
}

/** The generated stand-in room for a scene, as the panorama view draws it, as a JPEG data address. */
export function placeholderJpeg(scene: PlaceholderScene): string {
  const canvas = document.createElement("canvas");
  drawPlaceholderPanorama(canvas, scene.name, scene.category);
  return jpegOf(canvas, PLACEHOLDER_QUALITY);
}

/**
 * The picture work the prepare step runs on: the page's canvas here; the command-line tool supplies the
 * same operations without a page (packaging/cli/nodePictures.ts).
 */
export interface PictureWork<P extends { readonly width: number; readonly height: number; close(): void } = DecodedPicture> {
  decodePicture(address: string, video?: boolean): Promise<P>;
  resizedJpeg(picture: P, width: number, height: number, quality: number): string;
  panoramaThumbnail(picture: P, yaw: number, pitch: number): string;
  pictureThumbnail(picture: P): string;
  placeholderJpeg(scene: PlaceholderScene): string;
}

export const canvasPictureWork: PictureWork = { decodePicture, resizedJpeg, panoramaThumbnail, pictureThumbnail, placeholderJpeg };
