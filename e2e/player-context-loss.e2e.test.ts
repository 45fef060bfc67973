// The exported player page when the browser takes its WebGL context away and gives it back: the
// panorama shows again.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { bandCentreYaw, colourAt, colourDistance, PALETTE_A, PALETTE_B, writePanorama, type Rgb } from "./fixtures/panoramas";
import { colourLookingAt, launchChromium, openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

let work: string;
let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-context-loss-"));
  const out = join(work, "out");
  mkdirSync(join(out, "assets"), { recursive: true });
  browser = await launchChromium();
  const assets: Asset[] = [
    ["asset-panorama-a", "a.jpg", PALETTE_A],
    ["asset-panorama-b", "b.jpg", PALETTE_B],
  ].map(([id, name, palette]) => {
    const file = join(work, name as string);
    writePanorama(file, 4096, 2048, palette as typeof PALETTE_A);
    return { id: id as string, name: name as string, kind: "panorama", relativePath: `assets/${name}`, mimeType: "image/jpeg", filePath: file };
  });
  const project: TourProject = createSampleProject();
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.assets = assets;
  const [lobby, plant] = project.scenes;
  lobby.panoramaAssetId = "asset-panorama-a";
  lobby.initialView = { yaw: bandCentreYaw(6), pitch: 0, fov: 60 };
  plant.panoramaAssetId = "asset-panorama-b";
  plant.initialView = { yaw: bandCentreYaw(2), pitch: 0, fov: 60 };
  for (const a of assets) copyFileSync(a.filePath!, join(out, "assets", packageFileName(a)));
  writeFileSync(join(out, "index.html"), createStandaloneTourPlayer(project));
  server = await startStaticServer(out);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

function expectColour(actual: Rgb, expected: Rgb): void {
  expect(colourDistance(actual, expected), `${actual} vs ${expected}`).toBeLessThanOrEqual(40);
}

async function waitForColour(page: Page, yaw: number, expected: Rgb): Promise<void> {
  await expect
    .poll(async () => colourDistance(await colourLookingAt(page, yaw, 0), expected), { timeout: 60_000, interval: 200 })
    .toBeLessThanOrEqual(40);
}

describe("player page: a lost WebGL context", () => {
  it("shows the panorama again after the WebGL context is lost and given back", async () => {
    const { page, errors } = await openPlayer(browser, `${server.url}index.html`);
    try {
      await waitForPanorama(page);
      const yaw = bandCentreYaw(6);
      await waitForColour(page, yaw, colourAt(PALETTE_A, yaw, 0));
      await page.evaluate(async () => {
        const canvas = document.getElementById("viewer") as HTMLCanvasElement;
        const loser = canvas.getContext("webgl2")!.getExtension("WEBGL_lose_context")!;
        const lost = new Promise((resolve) => canvas.addEventListener("webglcontextlost", resolve, { once: true }));
        loser.loseContext();
        await lost;
        (window as any).__restoreContext = () => loser.restoreContext();
      });
      // While the context is gone nothing is drawn (the picture went with it).
      expect(await page.evaluate(() => (document.getElementById("viewer") as HTMLCanvasElement).getContext("webgl2")!.isContextLost())).toBe(true);
      await page.evaluate(async () => {
        const canvas = document.getElementById("viewer") as HTMLCanvasElement;
        const restored = new Promise((resolve) => canvas.addEventListener("webglcontextrestored", resolve, { once: true }));
        (window as any).__restoreContext();
        await restored;
      });
      await waitForColour(page, yaw, colourAt(PALETTE_A, yaw, 0));
      // And the view still turns onto the rest of the picture.
      const other = bandCentreYaw(1);
      expectColour(await colourLookingAt(page, other, 0), colourAt(PALETTE_A, other, 0));
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("shows both scenes after the context is lost while a picture is going up in strips", async () => {
    // The neighbouring scene's picture is preloaded in strips once the first scene shows; the context
    // goes right after its first strip.
    const { page, errors } = await openPlayer(browser, `${server.url}index.html`, () => {
      const proto = WebGL2RenderingContext.prototype as any;
      const texSubImage2D = proto.texSubImage2D;
      proto.texSubImage2D = function (this: WebGL2RenderingContext, ...args: any[]) {
        const result = texSubImage2D.apply(this, args);
        const source = args[args.length - 1];
        const w = window as any;
        if (!w.__lostMidStrips && args.length >= 9 && source && args[5] < source.height) {
          w.__lostMidStrips = true;
          const loser = this.getExtension("WEBGL_lose_context")!;
          setTimeout(() => {
            this.canvas.addEventListener("webglcontextlost", () => setTimeout(() => loser.restoreContext(), 50), { once: true });
            loser.loseContext();
          }, 0);
        }
        return result;
      };
    });
    try {
      await waitForPanorama(page);
      await expect.poll(() => page.evaluate(() => (window as any).__lostMidStrips === true), { timeout: 60_000, interval: 100 }).toBe(true);
      await expect
        .poll(() => page.evaluate(() => (document.getElementById("viewer") as HTMLCanvasElement).getContext("webgl2")!.isContextLost()), {
          timeout: 30_000,
          interval: 100,
        })
        .toBe(false);
      const yaw = bandCentreYaw(6);
      await waitForColour(page, yaw, colourAt(PALETTE_A, yaw, 0));
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor"));
      const other = bandCentreYaw(2);
      await waitForColour(page, other, colourAt(PALETTE_B, other, 0));
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});
