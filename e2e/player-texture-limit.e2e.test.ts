// The player on devices with small WebGL textures (the limit shimmed in the page): a 16384 x 8192
// panorama without variants and a panorama with a light version both draw, and no picture larger than
// the limit ever reaches WebGL.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { bandCentreYaw, colourAt, colourDistance, PALETTE_A, PALETTE_B, writePanorama } from "./fixtures/panoramas";
import { colourLookingAt, FILE_ACCESS_ARG, launchChromium, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

let work: string;
let out: string;
let server: StaticServer;
const browsers: Browser[] = [];

function still(id: string, file: string, source: string): Asset {
  return { id, name: file, kind: "panorama", relativePath: `assets/${file}`, mimeType: "image/jpeg", filePath: source };
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-texture-limit-"));
  out = join(work, "out");
  mkdirSync(join(out, "assets"), { recursive: true });
  const src = (name: string) => join(work, name);
  // ImageMagick here refuses pictures this wide; ffmpeg blows a small one up, band edges kept sharp.
  writePanorama(src("huge-seed.jpg"), 2048, 1024, PALETTE_A, 90);
  execFileSync("ffmpeg", ["-loglevel", "error", "-y", "-i", src("huge-seed.jpg"), "-vf", "scale=16384:8192:flags=neighbor", "-q:v", "8", src("huge.jpg")]);
  writePanorama(src("b.jpg"), 6144, 3072, PALETTE_B, 70);
  writePanorama(src("b-light.jpg"), 4096, 2048, PALETTE_B, 70);

  const project: TourProject = createSampleProject();
  project.name = "Small textures";
  project.assets = [
    still("asset-panorama-huge", "huge.jpg", src("huge.jpg")),
    still("asset-panorama-b", "b.jpg", src("b.jpg")),
    still("asset-panorama-b-light", "b-light.jpg", src("b-light.jpg")),
  ];
  const [lobby, plant] = project.scenes;
  lobby.panoramaAssetId = "asset-panorama-huge";
  lobby.initialView = { yaw: bandCentreYaw(6), pitch: 0, fov: 60 };
  plant.panoramaAssetId = "asset-panorama-b";
  plant.hotspots = plant.hotspots.filter((h) => h.type !== "info" || !h.objectAssetId);
  for (const a of project.assets) copyFileSync(a.filePath!, join(out, "assets", packageFileName(a)));
  writeFileSync(
    join(out, "index.html"),
    createStandaloneTourPlayer(project, { panoramaVariants: { "asset-panorama-b": { light: "asset-panorama-b-light" } } }),
  );
  server = await startStaticServer(out);
  browsers.push(await launchChromium(), await launchChromium([FILE_ACCESS_ARG]));
}, 120_000);

afterAll(async () => {
  for (const browser of browsers) await browser.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Opens the page with WebGL reporting `limit` as its maximum texture size, recording every upload's size. */
async function openLimited(browser: Browser, url: string, limit: number): Promise<{ page: Page; warnings: string[]; requested: string[] }> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const warnings: string[] = [];
  const requested: string[] = [];
  page.on("console", (message) => warnings.push(message.text()));
  page.on("pageerror", (error) => warnings.push(error.message));
  page.on("request", (request) => requested.push(request.url()));
  await page.addInitScript((max: number) => {
    const uploads: Array<[number, number]> = [];
    (window as any).__uploads = uploads;
    for (const Context of [WebGLRenderingContext, WebGL2RenderingContext] as any[]) {
      const getParameter = Context.prototype.getParameter;
      Context.prototype.getParameter = function (name: number) {
        return name === 0x0d33 ? max : getParameter.call(this, name);
      };
      const texImage2D = Context.prototype.texImage2D;
      Context.prototype.texImage2D = function (...args: any[]) {
        const source = args[args.length - 1];
        if (source && typeof source === "object" && "width" in source) uploads.push([source.width, source.height]);
        else if (args.length >= 9) uploads.push([args[3], args[4]]);
        return texImage2D.apply(this, args);
      };
      const texStorage2D = Context.prototype.texStorage2D;
      if (texStorage2D) {
        Context.prototype.texStorage2D = function (...args: any[]) {
          uploads.push([args[3], args[4]]);
          return texStorage2D.apply(this, args);
        };
      }
    }
  }, limit);
  await page.goto(url, { waitUntil: "domcontentloaded" });
  return { page, warnings, requested };
}

async function largestUpload(page: Page): Promise<number> {
  return page.evaluate(() => Math.max(0, ...((window as any).__uploads as Array<[number, number]>).flat()));
}

describe("panoramas on devices with small textures", () => {
  it.each([
    ["over HTTP (decoded on the worker)", 0, 4096],
    ["over HTTP (decoded on the worker)", 0, 2048],
    ["from file: (decoded from the image element)", 1, 2048],
  ])("%s, browser %i, at a limit of %i pixels: both scenes draw within the limit", async (_how, browserIndex, limit) => {
    const url = browserIndex === 0 ? `${server.url}index.html` : pathToFileURL(join(out, "index.html")).href;
    const { page, warnings, requested } = await openLimited(browsers[browserIndex], url, limit);
    try {
      await waitForPanorama(page, 90_000);
      for (const [yaw, pitch] of [[bandCentreYaw(6), 0], [bandCentreYaw(1), 10], [0, 72]]) {
        const seen = await colourLookingAt(page, yaw, pitch);
        expect(colourDistance(seen, colourAt(PALETTE_A, yaw, pitch)), `${seen}`).toBeLessThanOrEqual(40);
      }
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor"));
      await waitForPanorama(page, 90_000);
      const seen = await colourLookingAt(page, bandCentreYaw(3), 0);
      expect(colourDistance(seen, colourAt(PALETTE_B, bandCentreYaw(3), 0)), `${seen}`).toBeLessThanOrEqual(40);
      // The light version is the one that fits (or comes closest): the full one is never fetched.
      expect(requested.some((address) => address.includes("b-light.jpg"))).toBe(true);
      expect(requested.some((address) => /asset-panorama-b-b\.jpg/.test(address))).toBe(false);
      expect(await largestUpload(page)).toBeLessThanOrEqual(limit);
      expect(await largestUpload(page)).toBeGreaterThanOrEqual(limit / 2);
      // three.js did not have to shrink anything itself.
      expect(warnings.filter((text) => /resized|error/i.test(text))).toEqual([]);
    } finally {
      await page.close();
    }
  }, 240_000);
});
