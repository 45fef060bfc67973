// Whether the bytes of a panorama file are something the player can show. JPEG and PNG, the forms
// cameras and the export write, are decoded in full; the other forms a browser shows are checked by
// their signature and framing; video panoramas by their container signature.
import { crc32, inflateSync } from "node:zlib";
import { decode as decodeJpeg } from "jpeg-js";

/** Beyond this a full decode costs more memory than a check should; the framing is checked instead. */
const FULL_DECODE_MAX_PIXELS = 100_000_000;

function ascii(bytes: Uint8Array, start: number, length: number): string {
  return String.fromCharCode(...bytes.subarray(start, start + length));
}

function jpegSize(bytes: Uint8Array): { width: number; height: number } | null {
  let i = 2;
  while (i + 9 < bytes.length) {
    if (bytes[i] !== 0xff) return null;
    const marker = bytes[i + 1];
    if (marker === 0xff) {
      i += 1;
      continue;
    }
    const length = (bytes[i + 2] << 8) | bytes[i + 3];
    // Start-of-frame markers (baseline, extended, progressive, lossless; not DHT, JPG or DAC).
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return { height: (bytes[i + 5] << 8) | bytes[i + 6], width: (bytes[i + 7] << 8) | bytes[i + 8] };
    }
    if (marker === 0xda) return null;
    i += 2 + length;
  }
  return null;
}

function checkJpeg(bytes: Uint8Array): string | null {
  const size = jpegSize(bytes);
  if (!size || size.width === 0 || size.height === 0) return "its JPEG header has no picture size";
  // The decoder reads past a cut as if zeros followed, so a missing end marker is the sign of a cut.
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end -= 1;
  if (bytes[end - 2] !== 0xff || bytes[end - 1] !== 0xd9) return "the JPEG data is cut short";
  if (size.width * size.height > FULL_DECODE_MAX_PIXELS) return null;
  try {
    decodeJpeg(bytes, { useTArray: true, tolerantDecoding: false, maxResolutionInMP: FULL_DECODE_MAX_PIXELS / 1e6, maxMemoryUsageInMB: 2048 });
    return null;
  } catch (error) {
    return `the JPEG data cannot be decoded (${(error as Error).message ?? error})`;
  }
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const PNG_CHANNELS: Record<number, number> = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function checkPng(bytes: Uint8Array): string | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let i = 8;
  let header: { width: number; height: number; depth: number; colour: number; interlace: number } | null = null;
  const data: Uint8Array[] = [];
  while (i + 12 <= bytes.length) {
    const length = view.getUint32(i);
    const type = ascii(bytes, i + 4, 4);
    if (i + 12 + length > bytes.length) return "the PNG data is cut short";
    if (crc32(bytes.subarray(i + 4, i + 8 + length)) !== view.getUint32(i + 8 + length)) return `the PNG ${type} chunk is damaged`;
    if (type === "IHDR") {
      header = { width: view.getUint32(i + 8), height: view.getUint32(i + 12), depth: bytes[i + 16], colour: bytes[i + 17], interlace: bytes[i + 20] };
    } else if (type === "IDAT") {
      data.push(bytes.subarray(i + 8, i + 8 + length));
    } else if (type === "IEND") {
      if (!header || header.width === 0 || header.height === 0 || !(header.colour in PNG_CHANNELS)) return "its PNG header is not valid";
      if (header.width * header.height > FULL_DECODE_MAX_PIXELS) return null;
      let pixels: Buffer;
      try {
        pixels = inflateSync(Buffer.concat(data));
      } catch {
        return "the PNG picture data cannot be unpacked";
      }
      const rowBytes = Math.ceil((header.width * PNG_CHANNELS[header.colour] * header.depth) / 8);
      if (header.interlace === 0 && pixels.length !== header.height * (rowBytes + 1)) return "the PNG picture data has the wrong size";
      return null;
    }
    i += 12 + length;
  }
  return "the PNG data is cut short";
}

/** The reason the file cannot be shown as a panorama, or null when it can. */
export function panoramaProblem(bytes: Uint8Array, isVideo: boolean): string | null {
  if (bytes.length === 0) return "the file is empty";
  if (isVideo) {
    if (ascii(bytes, 4, 4) === "ftyp") return null;
    if (bytes[0] === 0x1a && bytes[1] === 0x45 && bytes[2] === 0xdf && bytes[3] === 0xa3) return null;
    return "it is not an MP4, QuickTime or WebM video";
  }
  if (bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return checkJpeg(bytes);
  if (PNG_SIGNATURE.every((byte, i) => bytes[i] === byte)) return checkPng(bytes);
  if (ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 4) === "WEBP") {
    const declared = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(4, true) + 8;
    return declared <= bytes.length ? null : "the WebP data is cut short";
  }
  if (ascii(bytes, 0, 6) === "GIF87a" || ascii(bytes, 0, 6) === "GIF89a") return null;
  if (ascii(bytes, 4, 8) === "ftypavif" || ascii(bytes, 4, 8) === "ftypavis") return null;
  return "it is not a JPEG, PNG, WebP, GIF or AVIF picture";
}
