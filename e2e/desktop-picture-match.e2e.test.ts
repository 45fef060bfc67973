// The window's host and the page's canvas make the same pictures: one detailed JPEG panorama made into
// its full, light and preview versions and a thumbnail facing the seam, and the stand-in room, by the
// host through the bridge and by the editor's own canvas code in headless Chromium. Sizes must agree
// and pixels must match within a tolerance that a wrong resampler (nearest neighbour) or a crop one
// pixel off breaks; the test shows both of those fail it.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildSync } from "esbuild";
import jpeg from "jpeg-js";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeDataUrl, decodeJpeg, difference, nearestScaled, shifted, type Pixels } from "./fixtures/pictureCompare";
import { launchChromium } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";
import { startDesktopApp, type DesktopApp } from "./support/desktop";

const work = mkdtempSync(join(tmpdir(), "orbisk-picture-match-"));
const home = join(work, "home");
const folder = join(home, "Documents", "Orbisk Studio", "Projects", "match");
const projectPath = join(folder, "project.json");
const WIDTH = 6400;
const HEIGHT = 3200;

// Tolerances (mean absolute difference per channel; largest difference of 8 x 8 block means): the
// canvas filter is not the host's exact area average and the JPEG encoders round differently, more so
// the smaller the version and the lower its quality. Nearest neighbour and a one-pixel shift break them.
type Tolerance = { meanAbs: number; maxBlock: number };
const VERSIONS: Array<[key: string, width: number, height: number, quality: number, tolerance: Tolerance]> = [
  ["full", 6144, 3072, 0.85, { meanAbs: 1.5, maxBlock: 6 }],
  ["light", 4096, 2048, 0.8, { meanAbs: 3, maxBlock: 10 }],
  ["preview", 1024, 512, 0.6, { meanAbs: 6, maxBlock: 15 }],
];
const THUMBNAIL: Tolerance = { meanAbs: 6, maxBlock: 15 };
const ROOM: Tolerance = { meanAbs: 2.5, maxBlock: 12 };
const within = (d: Tolerance, t: Tolerance) => d.meanAbs < t.meanAbs && d.maxBlock < t.maxBlock;

let app: DesktopApp;
let browser: Browser;
let page: Page;
let server: StaticServer;
let source: Pixels;

/** Smooth gradients, sharp-edged blocks and fine waves a few pixels across at every output size. */
function detailedPanorama(): Buffer {
  const data = Buffer.alloc(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      const i = (y * WIDTH + x) * 4;
      const block = ((Math.floor(x / 97) + Math.floor(y / 89)) & 1) === 0 ? 40 : -40;
      data[i] = 128 + 70 * Math.sin((x * 2 * Math.PI) / 37) * Math.cos((y * 2 * Math.PI) / 53);
      data[i + 1] = 40 + (x * 150) / WIDTH + block;
      data[i + 2] = 128 + 60 * Math.sin(((x + y) * 2 * Math.PI) / 211) + (x % 23 < 4 ? 50 : 0);
      data[i + 3] = 255;
    }
  }
  return jpeg.encode({ width: WIDTH, height: HEIGHT, data }, 92).data;
}

const canvas = <T>(script: string, ...args: unknown[]) =>
  page.evaluate(([body, values]) => new Function("work", "args", `return (${body})(work, ...args);`)((window as any).canvasWork, values), [script, args] as const) as Promise<T>;

beforeAll(async () => {
  mkdirSync(join(folder, "assets"), { recursive: true });
  writeFileSync(projectPath, "{}");
  writeFileSync(join(folder, "assets", "detail.jpg"), detailedPanorama());
  source = decodeJpeg(readFileSync(join(folder, "assets", "detail.jpg")));
  buildSync({ entryPoints: ["e2e/fixtures/canvasPicturesPage.ts"], bundle: true, format: "iife", outfile: join(folder, "page.js"), logLevel: "warning" });
  writeFileSync(join(folder, "page.html"), '<!doctype html><meta charset="utf-8"><title>pictures</title><script src="page.js"></script>');
  server = await startStaticServer(folder);
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(new URL("page.html", server.url).href);
  await page.waitForFunction(() => "canvasWork" in window);
  app = await startDesktopApp({ env: { HOME: home } });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  await app?.close();
  rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

type Version = { path: string; width: number; height: number };

describe("host and canvas pictures", () => {
  it("give the same versions and seam-crossing thumbnail, pixel for pixel within a small tolerance", async () => {
    const made = await app.invokeOk<{ outputDir: string; pictures: Array<Record<string, Version | string>> }>("make_panorama_pictures", {
      request: { projectPath, pictures: [{ relativePath: "assets/detail.jpg", yaw: 90, pitch: 10 }] },
    });
    const picture = made.pictures[0];
    expect(picture.error).toBeUndefined();
    const url = new URL("assets/detail.jpg", server.url).href;
    for (const [key, width, height, quality, tolerance] of VERSIONS) {
      const host = picture[key] as Version;
      expect({ key, width: host.width, height: host.height }).toEqual({ key, width, height });
      const hostPixels = decodeJpeg(readFileSync(host.path));
      const canvasPixels = decodeDataUrl(await canvas<string>("(work, u, w, h, q) => work.resized(u, w, h, q)", url, width, height, quality));
      expect({ key, width: canvasPixels.width, height: canvasPixels.height }).toEqual({ key, width, height });
      const match = difference(hostPixels, canvasPixels);
      const nearest = difference(nearestScaled(source, width, height), canvasPixels);
      const offByOne = difference(shifted(hostPixels, 1), canvasPixels);
      expect(match, key).toSatisfy((d: Tolerance) => within(d, tolerance));
      expect(nearest, `${key} by nearest neighbour`).not.toSatisfy((d: Tolerance) => within(d, tolerance));
      expect(offByOne, `${key} one pixel off`).not.toSatisfy((d: Tolerance) => within(d, tolerance));
    }

    // Facing yaw 90 puts the crop's middle on the seam: its left half comes from the right edge.
    const hostThumb = decodeDataUrl(picture.thumbnail as string);
    const canvasThumb = decodeDataUrl(await canvas<string>("(work, u) => work.thumbnail(u, 90, 10)", url));
    expect([hostThumb.width, hostThumb.height, canvasThumb.width, canvasThumb.height]).toEqual([320, 180, 320, 180]);
    const thumb = difference(hostThumb, canvasThumb);
    const offByOne = difference(shifted(hostThumb, 1), canvasThumb);
    expect(thumb).toSatisfy((d: Tolerance) => within(d, THUMBNAIL));
    expect(offByOne).not.toSatisfy((d: Tolerance) => within(d, THUMBNAIL));
    await app.invokeOk("discard_panorama_pictures", { request: { outputDir: made.outputDir } });
  });

  it("draw the same stand-in room away from the lettering, in the category's palette", async () => {
    const made = await app.invokeOk<{ outputDir: string; rooms: Array<Version & { thumbnail: string; error?: string }> }>("make_placeholder_panoramas", {
      request: { rooms: [{ name: "Welcome Lobby", category: "Retail", yaw: 90, pitch: 0 }] },
    });
    const room = made.rooms[0];
    expect(room.error).toBeUndefined();
    expect([room.width, room.height]).toEqual([2048, 1024]);
    const hostRoom = decodeJpeg(readFileSync(room.path));
    const canvasRoom = decodeDataUrl(await canvas<string>("(work) => work.placeholder({ name: 'Welcome Lobby', category: 'Retail' })"));
    const otherPalette = decodeDataUrl(await canvas<string>("(work) => work.placeholder({ name: 'Welcome Lobby', category: 'Sales floor' })"));
    expect([canvasRoom.width, canvasRoom.height]).toEqual([2048, 1024]);
    // The name and the preview line stand at x 96-100 from 96 to 144 pixels below the ceiling (143).
    const lettering = (x: number, y: number) => x < 1400 && y > 160 && y < 310;
    const match = difference(hostRoom, canvasRoom, 8, lettering);
    const wrong = difference(hostRoom, otherPalette, 8, lettering);
    expect(match).toSatisfy((d: Tolerance) => within(d, ROOM));
    expect(wrong).not.toSatisfy((d: Tolerance) => within(d, ROOM));
    // The lettering is there in both: the wall behind the name is lighter than plain wall.
    for (const pixels of [hostRoom, canvasRoom]) {
      const at = (x: number, y: number) => pixels.data[(y * 2048 + x) * 4];
      let lit = 0;
      for (let y = 180; y < 240; y++) for (let x = 96; x < 500; x++) lit += at(x, y) > at(x, 300) + 40 ? 1 : 0;
      expect(lit).toBeGreaterThan(1500);
    }
    await app.invokeOk("discard_panorama_pictures", { request: { outputDir: made.outputDir } });
  });
});
