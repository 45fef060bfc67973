// Media for desktop tests: small pictures made here, and loading local files in the page through the
// shell's file-address conversion, as the editor does.
import { crc32, deflateSync } from "node:zlib";
import type { DesktopApp } from "./desktop";

export type Rgb = [number, number, number];

// An RGB PNG one row high, one pixel per colour.
export function pngRow(colours: Rgb[]): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(colours.length, 0);
  header.writeUInt32BE(1, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  const row = Buffer.from([0, ...colours.flat()]); // filter type 0, then the pixels
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(row)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

export type PixelOutcome = { ok: true; width: number; height: number; pixels: number[] } | { ok: false; error: string };

// Loads a picture from a local path into an <img> (as a CORS request, like three.js textures) and
// reads its pixels back from a canvas.
export function loadPicture(app: DesktopApp, path: string): Promise<PixelOutcome> {
  return app.page.executeAsync<PixelOutcome>(
    `const [path, done] = arguments;
     const image = new Image();
     image.crossOrigin = "anonymous";
     image.onload = () => {
       try {
         const canvas = document.createElement("canvas");
         canvas.width = image.naturalWidth;
         canvas.height = image.naturalHeight;
         const context = canvas.getContext("2d");
         context.drawImage(image, 0, 0);
         const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
         done({ ok: true, width: canvas.width, height: canvas.height, pixels: Array.from(data) });
       } catch (error) {
         done({ ok: false, error: String(error) });
       }
     };
     image.onerror = () => done({ ok: false, error: "the picture did not load" });
     image.src = window.__SHELL__.convertFileSrc(path);`,
    [path],
  );
}

export type FetchOutcome =
  | { ok: true; status: number; contentType: string | null; contentRange: string | null; bytes: number[] }
  | { ok: false; error: string };

// Fetches a local path through the file-address scheme, optionally with a Range header.
export function fetchLocal(app: DesktopApp, path: string, range?: string): Promise<FetchOutcome> {
  return app.page.executeAsync<FetchOutcome>(
    `const [path, range, done] = arguments;
     fetch(window.__SHELL__.convertFileSrc(path), { headers: range ? { Range: range } : {} })
       .then(async (response) => done({
         ok: true,
         status: response.status,
         contentType: response.headers.get("Content-Type"),
         contentRange: response.headers.get("Content-Range"),
         bytes: Array.from(new Uint8Array(await response.arrayBuffer())),
       }))
       .catch((error) => done({ ok: false, error: String(error) }));`,
    [path, range ?? null],
  );
}
