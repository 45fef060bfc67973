// The export's picture work without a page, for the command-line tool: JPEG decoding and encoding with
// jpeg-js and scaling by area averaging (each target pixel is the mean of the source pixels it
// covers), so the prepare step makes the same versions, thumbnails and stand-in rooms as in the editor.
// Pictures other than JPEG (and video frames) cannot be decoded here; the prepare step then leaves
// them as they are, as it does with any picture it cannot decode.
import { decode as decodeJpeg, encode as encodeJpeg } from "jpeg-js";
import type { PictureWork } from "../../editor/src/export/canvasPictures";
import { coverRect, thumbnailCrop, THUMBNAIL_HEIGHT, THUMBNAIL_WIDTH, type Rect } from "../../editor/src/export/pictureMath";
import { drawPlaceholderPanorama } from "../placeholderPanorama";

export interface RgbaPicture {
  readonly width: number;
  readonly height: number;
  /** RGBA, row by row. */
  readonly data: Uint8Array;
  close(): void;
}

const THUMBNAIL_QUALITY = 0.72;

function isJpeg(bytes: Uint8Array): boolean {
  return bytes.length > 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;
}

function dataUrlOf(picture: { width: number; height: number; data: Uint8Array }, quality: number): string {
  const encoded = encodeJpeg({ width: picture.width, height: picture.height, data: picture.data }, Math.round(quality * 100));
  return `data:image/jpeg;base64,${Buffer.from(encoded.data).toString("base64")}`;
}

function blank(width: number, height: number): Uint8Array {
  const data = new Uint8Array(width * height * 4);
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  return data;
}

/**
 * Draws the source rectangle of the picture into the target rectangle (fractional, clipped to the
 * target's size), each target pixel the mean of the source pixels it covers.
 */
export function drawScaled(picture: RgbaPicture, from: Rect, target: Uint8Array, targetWidth: number, targetHeight: number, to: Rect): void {
  const scaleX = from.width / to.width;
  const scaleY = from.height / to.height;
  const x0 = Math.max(0, Math.round(to.x));
  const x1 = Math.min(targetWidth, Math.round(to.x + to.width));
  const y0 = Math.max(0, Math.round(to.y));
  const y1 = Math.min(targetHeight, Math.round(to.y + to.height));
  const { width, height, data } = picture;
  const columns: Array<[number, number]> = [];
  for (let x = x0; x < x1; x += 1) {
    const u0 = from.x + (x - to.x) * scaleX;
    const start = Math.min(width - 1, Math.max(0, Math.floor(u0)));
    const end = Math.min(width, Math.max(start + 1, Math.ceil(u0 + scaleX)));
    columns.push([start, end]);
  }
  for (let y = y0; y < y1; y += 1) {
    const v0 = from.y + (y - to.y) * scaleY;
    const top = Math.min(height - 1, Math.max(0, Math.floor(v0)));
    const bottom = Math.min(height, Math.max(top + 1, Math.ceil(v0 + scaleY)));
    for (let i = 0; i < columns.length; i += 1) {
      const [start, end] = columns[i];
      let r = 0;
      let g = 0;
      let b = 0;
      for (let row = top; row < bottom; row += 1) {
        let p = (row * width + start) * 4;
        for (let column = start; column < end; column += 1, p += 4) {
          r += data[p];
          g += data[p + 1];
          b += data[p + 2];
        }
      }
      const count = (bottom - top) * (end - start);
      const q = (y * targetWidth + x0 + i) * 4;
      target[q] = Math.round(r / count);
      target[q + 1] = Math.round(g / count);
      target[q + 2] = Math.round(b / count);
      target[q + 3] = 255;
    }
  }
}

/** @param read the bytes behind an address (the tool checks that a file lies inside the project) */
export function createNodePictureWork(read: (address: string) => Uint8Array): PictureWork<RgbaPicture> {
  return {
    async decodePicture(address, video = false) {
      if (video) throw new Error("Could not decode video");
      let bytes: Uint8Array;
      try {
        bytes = read(address);
      } catch {
        throw new Error("Could not decode image");
      }
      if (!isJpeg(bytes)) throw new Error("Could not decode image");
      try {
        const decoded = decodeJpeg(bytes, { useTArray: true, formatAsRGBA: true, maxResolutionInMP: 400, maxMemoryUsageInMB: 4096 });
        if (!decoded.width || !decoded.height) throw new Error("empty");
        return { width: decoded.width, height: decoded.height, data: decoded.data, close: () => undefined };
      } catch {
        throw new Error("Could not decode image");
      }
    },
    resizedJpeg(picture, width, height, quality) {
      const data = blank(width, height);
      drawScaled(picture, { x: 0, y: 0, width: picture.width, height: picture.height }, data, width, height, { x: 0, y: 0, width, height });
      return dataUrlOf({ width, height, data }, quality);
    },
    panoramaThumbnail(picture, yaw, pitch) {
      const data = blank(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
      for (const piece of thumbnailCrop(picture.width, picture.height, yaw, pitch)) {
        drawScaled(picture, piece.source, data, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, piece.target);
      }
      return dataUrlOf({ width: THUMBNAIL_WIDTH, height: THUMBNAIL_HEIGHT, data }, THUMBNAIL_QUALITY);
    },
    pictureThumbnail(picture) {
      const data = blank(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
      const cover = coverRect(picture.width, picture.height);
      drawScaled(picture, { x: 0, y: 0, width: picture.width, height: picture.height }, data, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, cover);
      return dataUrlOf({ width: THUMBNAIL_WIDTH, height: THUMBNAIL_HEIGHT, data }, THUMBNAIL_QUALITY);
    },
    placeholderJpeg(scene) {
      // Without a page there are no fonts: the room carries no lettering (the player's header names the scene).
      const room = drawPlaceholderPanorama(scene.category);
      return dataUrlOf({ width: room.width, height: room.height, data: Uint8Array.from(room.data) }, 0.85);
    },
  };
}
