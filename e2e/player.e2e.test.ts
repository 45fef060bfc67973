// The exported player page in headless Chromium: start scene, deep links, transitions, the preview
// variant, a video panorama, over HTTP and from file:.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import {
  bandCentreYaw, colourAt, colourDistance, hexToRgb, PALETTE_A, PALETTE_B, plainPalette, writePanorama, type Rgb,
} from "./fixtures/panoramas";
import {
  colourLookingAt, FILE_ACCESS_ARG, launchChromium, openPlayer, recordTwoColourWebm, sampleView, waitForPanorama,
} from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const PREVIEW = plainPalette("#777777");
const VIDEO_COLOURS: [string, string] = ["#ff0000", "#0000ff"];

function expectColour(actual: Rgb, expected: Rgb, tolerance = 40): void {
  expect(colourDistance(actual, expected), `${actual} vs ${expected}`).toBeLessThanOrEqual(tolerance);
}

let work: string;
let out: string;
let browser: Browser;
let server: StaticServer;
let fullAPath: string;

function asset(id: string, name: string, file: string, mimeType: string, source: string): Asset {
  return { id, name, kind: "panorama", relativePath: `assets/${file}`, mimeType, filePath: source };
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-player-"));
  out = join(work, "out");
  mkdirSync(join(work, "src"));
  mkdirSync(join(out, "assets"), { recursive: true });
  browser = await launchChromium();

  const src = (name: string) => join(work, "src", name);
  writePanorama(src("a.jpg"), 4096, 2048, PALETTE_A);
  writePanorama(src("a-preview.jpg"), 1024, 512, PREVIEW);
  writePanorama(src("b.jpg"), 2048, 1024, PALETTE_B);
  writeFileSync(src("v.webm"), await recordTwoColourWebm(browser, VIDEO_COLOURS));
  writeFileSync(src("broken.webm"), Buffer.from("not a video at all"));

  const project: TourProject = createSampleProject();
  // The sample opens with a welcome page; these checks start in the tour itself.
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.name = "Player check";
  const assets = [
    asset("asset-panorama-a", "Room #2.jpg", "a.jpg", "image/jpeg", src("a.jpg")),
    asset("asset-panorama-a-preview", "Room #2-preview.jpg", "a-preview.jpg", "image/jpeg", src("a-preview.jpg")),
    asset("asset-panorama-b", "100%.jpg", "b.jpg", "image/jpeg", src("b.jpg")),
    asset("asset-panorama-v", "Spin.webm", "v.webm", "video/webm", src("v.webm")),
    asset("asset-panorama-broken", "Broken.webm", "broken.webm", "video/webm", src("broken.webm")),
  ];
  project.assets = assets;
  const [lobby, plant] = project.scenes;
  lobby.panoramaAssetId = "asset-panorama-a";
  lobby.initialView = { yaw: bandCentreYaw(6), pitch: 0, fov: 60 };
  plant.panoramaAssetId = "asset-panorama-b";
  plant.initialView = { yaw: bandCentreYaw(2), pitch: 0, fov: 60 };
  plant.hotspots = plant.hotspots.filter((h) => h.type !== "info" || !h.objectAssetId);
  project.scenes.push({ id: "scene-video", name: "Video room", panoramaAssetId: "asset-panorama-v", hotspots: [] });
  project.scenes.push({ id: "scene-video-broken", name: "Broken video room", panoramaAssetId: "asset-panorama-broken", hotspots: [] });
  for (const a of assets) copyFileSync(a.filePath!, join(out, "assets", packageFileName(a)));
  fullAPath = `/assets/${packageFileName(assets[0])}`;

  const page = createStandaloneTourPlayer(project, {
    panoramaVariants: { "asset-panorama-a": { preview: "asset-panorama-a-preview" } },
  });
  writeFileSync(join(out, "index.html"), page);
  server = await startStaticServer(out);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function viewOf(page: Page): Promise<{ yaw: number; pitch: number; fov: number }> {
  return page.evaluate(() => (window as any).__vrSyncViewHooks.getView());
}

describe("player page over HTTP", () => {
  it("shows the preview at once, then the sharp start scene in its colours at known directions", async () => {
    server.delays.set(fullAPath, 5000);
    const { page, errors } = await openPlayer(browser, `${server.url}index.html`);
    try {
      // The preview (one grey everywhere) shows at once, before the renderer is up, while the sharp
      // picture is held back; the loading overlay is gone.
      await page.waitForSelector("canvas.early-view", { timeout: 30_000 });
      expect(await page.isHidden("#loading")).toBe(true);
      const early = await page.evaluate(() => {
        const canvas = document.querySelector("canvas.early-view") as HTMLCanvasElement;
        const data = canvas.getContext("2d")!.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
        return [data[0], data[1], data[2]] as Rgb;
      });
      expectColour(early, hexToRgb("#777777"), 24);
      expect(await page.textContent("#title")).toBe("Player check");
      expect(await page.textContent("#sceneName")).toBe("Welcome Lobby");
      // Then the renderer takes over with the sharp picture.
      await waitForPanorama(page, 30_000);
      expectColour((await sampleView(page, [[0.5, 0.5]]))[0], colourAt(PALETTE_A, bandCentreYaw(6), 0));
      expect(await page.isHidden("#loading")).toBe(true);
      for (const [yaw, pitch] of [[bandCentreYaw(0), 0], [bandCentreYaw(3), 10], [bandCentreYaw(5), -20], [0, 72], [45, -72]]) {
        expectColour(await colourLookingAt(page, yaw, pitch), colourAt(PALETTE_A, yaw, pitch));
      }
      expect(new URL(page.url()).hash).toBe("#scene=scene-lobby");
      expect(errors).toEqual([]);
    } finally {
      server.delays.clear();
      await page.close();
    }
  });

  it("opens the scene and view of a deep link, and ignores a link to a missing scene", async () => {
    const { page } = await openPlayer(browser, `${server.url}index.html#scene=scene-plant-floor&view=${bandCentreYaw(5)},-100,20`);
    try {
      await waitForPanorama(page);
      expect(await page.textContent("#sceneName")).toBe("Production Floor");
      expect(await viewOf(page)).toEqual({ yaw: bandCentreYaw(5), pitch: -75, fov: 38 });
      expectColour((await sampleView(page, [[0.5, 0.02]]))[0], colourAt(PALETTE_B, bandCentreYaw(5), 0));
      // After the first scene change the address holds only the scene.
      expect(new URL(page.url()).hash).toBe("#scene=scene-plant-floor");
      expect(await page.evaluate(() => (window as any).__tourPlayer.shareUrlForCurrentView())).toMatch(
        /#scene=scene-plant-floor&view=-22\.5,-75,38$/,
      );
    } finally {
      await page.close();
    }
    const missing = await openPlayer(browser, `${server.url}index.html#scene=nowhere&view=10,10`);
    await waitForPanorama(missing.page);
    expect(await missing.page.textContent("#sceneName")).toBe("Welcome Lobby");
    expect((await viewOf(missing.page)).yaw).toBe(bandCentreYaw(6));
    // A link changed in the open tab opens its scene too, not only the one the page loaded with.
    await missing.page.evaluate(() => (window.location.hash = "#scene=scene-plant-floor"));
    await missing.page.waitForFunction(() => document.querySelector("#sceneName")?.textContent === "Production Floor", null, { timeout: 30_000 });
    await missing.page.close();
  });

  it("runs the zoom, fade and crossfade transitions into the next scene", async () => {
    const { page } = await openPlayer(browser, `${server.url}index.html`);
    try {
      await waitForPanorama(page);
      // Zoom: the field of view narrows below the visitor's limit, the scene changes, the goal returns.
      const lowest = page.evaluate(
        () =>
          new Promise<number>((resolve) => {
            let min = 999;
            const started = performance.now();
            const watch = () => {
              min = Math.min(min, (window as any).__vrSyncViewHooks.getView().fov);
              if (performance.now() - started < 1500) requestAnimationFrame(watch);
              else resolve(min);
            };
            watch();
          }),
      );
      await page.evaluate(() =>
        (window as any).__tourPlayer.runZoomTransition({ targetSceneId: "scene-plant-floor", transitionSpeedMs: 600 }),
      );
      expect(await lowest).toBeLessThan(30);
      expect(await page.textContent("#sceneName")).toBe("Production Floor");
      expect((await viewOf(page)).fov).toBe(60);
      expectColour((await sampleView(page, [[0.5, 0.5]]))[0], colourAt(PALETTE_B, bandCentreYaw(2), 0));

      // Fade: the black layer is dark while the scene changes and clear afterwards.
      const darkSeen = page.evaluate(
        () =>
          new Promise<boolean>((resolve) => {
            const started = performance.now();
            const watch = () => {
              if (document.querySelector(".scene-fade.dark")) resolve(true);
              else if (performance.now() - started > 2000) resolve(false);
              else requestAnimationFrame(watch);
            };
            watch();
          }),
      );
      await page.evaluate(() => (window as any).__tourPlayer.runFadeTransition("scene-lobby", undefined, 400));
      expect(await darkSeen).toBe(true);
      expect(await page.$(".scene-fade.dark")).toBeNull();
      expect(await page.textContent("#sceneName")).toBe("Welcome Lobby");

      // Crossfade: halfway through, the view blends both panoramas.
      await colourLookingAt(page, bandCentreYaw(6), 0);
      await page.evaluate(() => {
        void (window as any).__tourPlayer.openScene("scene-plant-floor", {
          arrivalView: { yaw: 22.5, pitch: 0, fov: 60 },
          crossfade: 1400,
        });
      });
      await page.waitForTimeout(700);
      const middle = (await sampleView(page, [[0.5, 0.5]]))[0];
      const from = colourAt(PALETTE_A, bandCentreYaw(6), 0);
      const to = colourAt(PALETTE_B, bandCentreYaw(6), 0);
      expect(colourDistance(middle, from)).toBeGreaterThan(30);
      expect(colourDistance(middle, to)).toBeGreaterThan(30);
      await page.waitForTimeout(1200);
      expectColour((await sampleView(page, [[0.5, 0.5]]))[0], to);
    } finally {
      await page.close();
    }
  });

  it("plays a video panorama with its controls and releases it on leaving", async () => {
    const { page, errors } = await openPlayer(browser, `${server.url}index.html#scene=scene-video`);
    try {
      await waitForPanorama(page);
      expect(await page.isVisible("#videoControls")).toBe(true);
      expect(await page.getAttribute("#videoPlayToggle", "title")).toBe("Pause video");
      expect(await page.getAttribute("#videoSoundToggle", "title")).toBe("Turn video sound on");
      const seen = new Set<string>();
      // A busy machine can stall the video for a while: keep looking for both colours for up to 15 s.
      for (const until = Date.now() + 15_000; Date.now() < until && seen.size < 2; ) {
        const colour = (await sampleView(page, [[0.5, 0.5]]))[0];
        if (colourDistance(colour, hexToRgb(VIDEO_COLOURS[0])) < 60) seen.add("first");
        if (colourDistance(colour, hexToRgb(VIDEO_COLOURS[1])) < 60) seen.add("second");
        await page.waitForTimeout(120);
      }
      expect([...seen].sort()).toEqual(["first", "second"]);
      await page.click("#videoPlayToggle");
      await expect.poll(() => page.getAttribute("#videoPlayToggle", "title")).toBe("Play video");
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-lobby"));
      expect(await page.isHidden("#videoControls")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("draws only while something changes: not for a still view, but for a turn, a crossfade and a playing video", async () => {
    const countDraws = () => {
      (window as any).__draws = 0;
      for (const name of ["drawElements", "drawArrays"] as const) {
        const original = WebGL2RenderingContext.prototype[name] as (...args: unknown[]) => void;
        (WebGL2RenderingContext.prototype as any)[name] = function (this: WebGL2RenderingContext, ...args: unknown[]) {
          (window as any).__draws += 1;
          return original.apply(this, args);
        };
      }
    };
    const { page, errors } = await openPlayer(browser, `${server.url}index.html`, countDraws);
    const draws = () => page.evaluate(() => (window as any).__draws as number);
    const frames = (count: number) =>
      page.evaluate(
        (n) =>
          new Promise<void>((resolve) => {
            let left = n;
            const tick = () => (--left <= 0 ? resolve() : requestAnimationFrame(tick));
            requestAnimationFrame(tick);
          }),
        count,
      );
    const expectStill = async () => {
      await frames(5);
      const before = await draws();
      await frames(20);
      expect(await draws()).toBe(before);
      return before;
    };
    try {
      await waitForPanorama(page);
      const still = await expectStill();

      await page.evaluate(() => (window as any).__vrSyncViewHooks.setView({ yaw: 40 }));
      await frames(3);
      expect(await draws()).toBeGreaterThan(still);
      const turned = await expectStill();

      // Every frame of a crossfade is drawn, and drawing stops with it.
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor", { crossfade: 600 }));
      await page.waitForTimeout(900);
      expect(await draws()).toBeGreaterThan(turned + 3);
      const faded = await expectStill();

      // A playing video is drawn frame after frame with the view held still; a paused one is not.
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-video"));
      await expect.poll(() => page.getAttribute("#videoPlayToggle", "title"), { timeout: 20_000 }).toBe("Pause video");
      const playing = await draws();
      await page.waitForTimeout(1000);
      expect(await draws()).toBeGreaterThan(Math.max(faded, playing) + 3);
      await page.click("#videoPlayToggle");
      await expect.poll(() => page.getAttribute("#videoPlayToggle", "title")).toBe("Play video");
      await expectStill();
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("stops the video of the scene left when the next scene's video fails", async () => {
    // Every video the page starts is kept where the test can see it (the page never adds them to the DOM).
    const watchVideos = () => {
      const started: HTMLMediaElement[] = [];
      (window as any).__startedVideos = started;
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        started.push(this);
        return play.call(this);
      };
    };
    const { page, errors } = await openPlayer(browser, `${server.url}index.html#scene=scene-video`, watchVideos);
    try {
      await waitForPanorama(page);
      await page.click("#videoSoundToggle");
      expect(await page.getAttribute("#videoSoundToggle", "title")).toBe("Turn video sound off");
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-video-broken"));
      await page.waitForSelector("#error:not([hidden])");
      expect(await page.textContent("#error span")).toBe("Could not load the panorama video.");
      expect(await page.isHidden("#videoControls")).toBe(true);
      const videos = await page.evaluate(() =>
        ((window as any).__startedVideos as HTMLMediaElement[]).map((v) => ({ paused: v.paused, src: v.getAttribute("src") })),
      );
      expect(videos.length).toBeGreaterThan(0);
      expect(videos).toEqual(videos.map(() => ({ paused: true, src: null })));
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

describe("player page from file:", () => {
  it("shows the start scene where file pages may read their pictures", async () => {
    const fileBrowser = await launchChromium([FILE_ACCESS_ARG]);
    try {
      const { page, errors } = await openPlayer(fileBrowser, pathToFileURL(join(out, "index.html")).href);
      await waitForPanorama(page);
      await expect.poll(async () => colourDistance(await colourLookingAt(page, bandCentreYaw(1), 0), colourAt(PALETTE_A, bandCentreYaw(1), 0)), {
        timeout: 20_000,
      }).toBeLessThanOrEqual(40);
      expect(errors).toEqual([]);
    } finally {
      await fileBrowser.close();
    }
  });

  it("says it could not load the panorama where the browser keeps file pictures from WebGL", async () => {
    const { page } = await openPlayer(browser, pathToFileURL(join(out, "index.html")).href);
    try {
      await page.waitForSelector("#error:not([hidden])", { timeout: 30_000 });
      expect(await page.textContent("#error span")).toBe("Could not load panorama image.");
      expect(await page.isHidden("#loading")).toBe(true);
    } finally {
      await page.close();
    }
  });
});
