// A package made with --open-from-disk, opened from file: in a Chromium with no file access (as a
// visitor double-clicks index.html): the 3D model of an information point and a PDF document load
// from the scripts beside their files, in the flat panel and in the VR world panel, and so does a
// picture the VR world panel draws.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import type { Browser, Page } from "playwright-core";
import jpeg from "jpeg-js";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, toStoredForm, type TourProject } from "../model";
import { PALETTE_A, plainPalette, writePanorama } from "./fixtures/panoramas";
import { writePdfOfColours } from "./fixtures/pdf";
import { launchChromium, openPlayer, sampleView, waitForPanorama } from "./fixtures/playerBrowser";

const tool = resolve("build/tools/package-tour.mjs");
let work: string;
let browser: Browser;
let pageAddress: string;

beforeAll(async () => {
  if (!existsSync(tool)) execFileSync("node", ["scripts/build-tools.mjs"], { stdio: "inherit" });
  work = mkdtempSync(join(tmpdir(), "orbisk-disk-media-"));
  const folder = join(work, "Disk Media");
  mkdirSync(join(folder, "assets"), { recursive: true });
  writePanorama(join(folder, "assets", "lobby.jpg"), 2048, 1024, PALETTE_A, 85);
  writePdfOfColours(join(folder, "assets", "Manual #1.pdf"), ["#ff0000", "#0000ff"]);
  writePanorama(join(folder, "assets", "photo.jpg"), 400, 300, plainPalette("#ff0000"), 90);
  const project = createSampleProject();
  project.welcomePage = { ...project.welcomePage, enabled: false };
  const model = project.assets.find((asset) => asset.kind === "object")!;
  project.assets.push(
    { id: "asset-lobby", name: "lobby.jpg", kind: "panorama", relativePath: "assets/lobby.jpg", mimeType: "image/jpeg" },
    { id: "asset-photo", name: "photo.jpg", kind: "image", relativePath: "assets/photo.jpg", mimeType: "image/jpeg" },
    { id: "asset-manual", name: "Manual #1.pdf", kind: "document", relativePath: "assets/Manual #1.pdf", mimeType: "application/pdf" },
  );
  const lobby = project.scenes[0];
  project.scenes = [lobby];
  lobby.panoramaAssetId = "asset-lobby";
  lobby.initialView = { yaw: 0, pitch: 0, fov: 75 };
  lobby.hotspots = [
    { id: "hs-tv", type: "info", label: "TV", title: "TV", description: "Layers", objectAssetId: model.id, position: { yaw: -40, pitch: 0 }, iconSize: 64 },
    { id: "hs-photo", type: "image", label: "Photo", title: "Photo", assetId: "asset-photo", position: { yaw: 130, pitch: 0 }, iconSize: 64 },
    { id: "hs-doc", type: "document", label: "Manual", title: "Manual", assetId: "asset-manual", position: { yaw: 40, pitch: 0 }, iconSize: 64 },
  ] as TourProject["scenes"][number]["hotspots"];
  delete project.guidedTour;
  // Stored form: the sample's model travels as a file of its own, written from its data.
  const stored = toStoredForm(project);
  writeFileSync(join(folder, "assets", "tv.glb"), Buffer.from(model.dataUrl!.slice(model.dataUrl!.indexOf(",") + 1), "base64"));
  stored.assets = stored.assets.map((a) => (a.id === model.id ? { ...a, relativePath: "assets/tv.glb" } : a));
  writeFileSync(join(folder, "project.json"), JSON.stringify(stored, null, 2));

  const out = join(work, "out");
  const run = spawnSync("node", [tool, join(folder, "project.json"), out, "--open-from-disk"], { encoding: "utf8" });
  expect(run.stderr).toBe("");
  expect(run.status).toBe(0);
  expect(readdirSync(join(out, "assets")).filter((name) => name.endsWith(".js")).sort()).toEqual([
    "asset-lobby-lobby.jpg.js",
    "asset-lobby-preview-lobby-preview.jpg.js",
    "asset-manual-Manual #1.pdf.js",
    "asset-photo-photo.jpg.js",
    "asset-qled-tv-model-QLED TV (exploded reference model).glb.js",
  ]);
  pageAddress = pathToFileURL(join(out, "index.html")).href;
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const BACKDROP = [0x11, 0x18, 0x27];

/** The share of an element's pixels that pass the test, from a screenshot of it. */
async function shareOf(page: Page, selector: string, test: (r: number, g: number, b: number) => boolean): Promise<number> {
  const shot = jpeg.decode(await page.locator(selector).screenshot({ type: "jpeg", quality: 95 }), { useTArray: true });
  let passed = 0;
  for (let i = 0; i < shot.data.length; i += 4) if (test(shot.data[i], shot.data[i + 1], shot.data[i + 2])) passed += 1;
  return passed / (shot.width * shot.height);
}

/** How much of the model stage differs clearly from its backdrop: the model drawn. */
const modelPixels = (page: Page) =>
  shareOf(page, ".model-stage canvas", (r, g, b) => Math.abs(r - BACKDROP[0]) + Math.abs(g - BACKDROP[1]) + Math.abs(b - BACKDROP[2]) > 60);

/** The colour in the middle of the drawn document page. */
function documentColour(page: Page): Promise<number[]> {
  return page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>(".document-page-canvas")!;
    return [...canvas.getContext("2d")!.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data].slice(0, 3);
  });
}

/** Opens a hotspot's panel from the keyboard (a hovering pointer would open it under the pointer first). */
async function openHotspot(page: Page, id: string): Promise<void> {
  await page.focus(`button[data-hotspot-id="${id}"]`);
  await page.keyboard.press("Enter");
}

async function facing(page: Page, yaw: number): Promise<void> {
  await page.evaluate((y) => (window as any).__vrSyncViewHooks.setView({ yaw: y, pitch: 0, fov: 75 }), yaw);
  await sampleView(page, [[0.5, 0.5]]);
}

describe("a package opened from disk", () => {
  it("shows the information point's 3D model and pages the PDF document in the flat panel", async () => {
    // Without a PDF viewer of its own (a phone, say) the browser has pdf.js draw the pages.
    const { page, errors } = await openPlayer(browser, pageAddress, () =>
      Object.defineProperty(Navigator.prototype, "pdfViewerEnabled", { get: () => false }),
    );
    try {
      await waitForPanorama(page, 90_000);
      await facing(page, -40);
      await openHotspot(page, "hs-tv");
      await page.waitForSelector(".model-explode:not([hidden])", { timeout: 60_000 });
      expect(await page.$(".model-empty")).toBeNull();
      await expect.poll(() => modelPixels(page), { timeout: 20_000, interval: 200 }).toBeGreaterThan(0.03);
      await page.screenshot({ path: "/tmp/disk-media-model.png" });
      await page.keyboard.press("Escape");

      await facing(page, 40);
      await openHotspot(page, "hs-doc");
      await page.waitForSelector(".document-page-canvas", { timeout: 60_000 });
      expect(await page.textContent(".document-page-count")).toBe("Page 1 of 2");
      expect(await documentColour(page)).toEqual([255, 0, 0]);
      await page.click(".document-page-next");
      await expect.poll(() => page.textContent(".document-page-count")).toBe("Page 2 of 2");
      await expect.poll(() => documentColour(page), { timeout: 20_000 }).toEqual([0, 0, 255]);
      await page.screenshot({ path: "/tmp/disk-media-document.png" });
      expect(await page.isHidden("#error")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  }, 240_000);

  it("shows the PDF in the browser's own viewer, which may open the file beside the page", async () => {
    const { page, errors } = await openPlayer(browser, pageAddress);
    try {
      await waitForPanorama(page, 90_000);
      await facing(page, 40);
      await openHotspot(page, "hs-doc");
      expect(await page.getAttribute(".document-frame", "src")).toMatch(/^assets\/asset-manual-Manual%20%231\.pdf$/);
      // The first page is red.
      await expect.poll(() => shareOf(page, ".document-frame", (r, g, b) => r > 230 && g < 30 && b < 30), { timeout: 30_000, interval: 250 })
        .toBeGreaterThan(0.1);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  }, 120_000);

  it("shows the model, the document and a photo in the VR world panel (desktop stereo)", async () => {
    const redPoints = async (page: Page) => {
      const points: Array<[number, number]> = [];
      for (let i = 0; i < 24; i += 1) for (let j = 0; j < 14; j += 1) points.push([(i + 0.5) / 24, (j + 0.5) / 14]);
      return (await sampleView(page, points)).filter(([r, g, b]) => r > 230 && g < 30 && b < 30).length;
    };
    // The panel's content exists once the model is parsed; the document's first page and the photo are red.
    const cases: Array<[string, number, (page: Page) => Promise<unknown>]> = [
      ["model", -40, async (page) => {
        await expect.poll(() => page.evaluate(() => (window as any).__vrSyncVrPanelHooks.getState() ?? null), { timeout: 60_000, interval: 200 })
          .toMatchObject({ exploded: false });
      }],
      ["document", 40, (page) => expect.poll(() => redPoints(page), { timeout: 60_000, interval: 250 }).toBeGreaterThan(4)],
      ["photo", 130, (page) => expect.poll(() => redPoints(page), { timeout: 60_000, interval: 250 }).toBeGreaterThan(4)],
    ];
    for (const [name, yaw, shows] of cases) {
      const { page, errors } = await openPlayer(browser, pageAddress);
      try {
        await waitForPanorama(page, 90_000);
        await page.click("#enterVr");
        await page.waitForFunction(() => document.getElementById("tour")?.classList.contains("vr-active") === true, undefined, { timeout: 30_000 });
        await facing(page, yaw);
        // The reticle's target is worked out frame by frame: a few frames facing the hotspot before the click.
        for (let i = 0; i < 10; i += 1) await sampleView(page, [[0.5, 0.5]]);
        const box = (await page.locator("#stage").boundingBox())!;
        // The reticle sits in the middle of the left eye: a click there chooses what it aims at.
        await page.mouse.click(box.x + box.width / 4, box.y + box.height / 2);
        await shows(page);
        await page.screenshot({ path: `/tmp/disk-media-vr-${name}.png` });
        expect(errors).toEqual([]);
      } finally {
        await page.close();
      }
    }
  }, 300_000);
});
