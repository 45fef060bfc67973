// VR in the exported player page, in headless Chromium: an emulated headset (iwer, injected by this test
// page only) enters an immersive session, a controller and a transient pointer (gaze and pinch) choose a
// navigation hotspot and the dock's tiles, and the dock's Exit tile ends the session; desktop stereo
// draws the view twice and leaves with fullscreen.
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as THREE from "three";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { dockPlacement, dockSize, dockTiles, tileX, VR_DOCK } from "../player/vr/dockLayout";
import { PALETTE_A, PALETTE_B, writePanorama } from "./fixtures/panoramas";
import { launchChromium, sampleView, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const SHOTS = process.env.ORBISK_SCREENSHOTS ?? "";
const iwerSource = readFileSync(createRequire(import.meta.url).resolve("iwer/build/iwer.min.js"), "utf8");

let work: string;
let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-vr-"));
  const out = join(work, "out");
  mkdirSync(join(out, "assets"), { recursive: true });
  browser = await launchChromium();
  const src = (name: string) => join(work, name);
  writePanorama(src("a.jpg"), 2048, 1024, PALETTE_A);
  writePanorama(src("b.jpg"), 2048, 1024, PALETTE_B);
  const project: TourProject = createSampleProject();
  project.name = "VR check";
  const assets: Asset[] = [
    { id: "asset-panorama-a", name: "a.jpg", kind: "panorama", relativePath: "assets/a.jpg", mimeType: "image/jpeg", filePath: src("a.jpg") },
    { id: "asset-panorama-b", name: "b.jpg", kind: "panorama", relativePath: "assets/b.jpg", mimeType: "image/jpeg", filePath: src("b.jpg") },
  ];
  project.assets = assets;
  const [lobby, plant] = project.scenes;
  project.scenes = [lobby, plant];
  lobby.name = "Lobby";
  plant.name = "Plant floor";
  lobby.panoramaAssetId = "asset-panorama-a";
  lobby.initialView = { yaw: 0, pitch: 0, fov: 75 };
  // Straight ahead of a headset's starting pose, and of the view's centre.
  lobby.hotspots = [
    { id: "hs-go", type: "navigation", label: "To the floor", position: { yaw: 0, pitch: 0 }, targetSceneId: plant.id, iconSize: 64 },
    { id: "hs-sign", type: "text", label: "", text: "EXIT", position: { yaw: 40, pitch: 0 } },
  ] as TourProject["scenes"][number]["hotspots"];
  plant.panoramaAssetId = "asset-panorama-b";
  plant.initialView = { yaw: 0, pitch: 0, fov: 75 };
  plant.hotspots = [];
  project.settings = { ...project.settings, startSceneId: lobby.id };
  delete project.guidedTour;
  project.welcomePage = { ...project.welcomePage, enabled: false };
  for (const a of assets) copyFileSync(a.filePath!, join(out, "assets", packageFileName(a)));
  writeFileSync(join(out, "index.html"), createStandaloneTourPlayer(project, {}));
  server = await startStaticServer(out);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Opens the page; with a headset, iwer's Quest 3 replaces the browser's WebXR before the page runs. */
async function open(headset: boolean): Promise<{ page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: { width: 1281, height: 720 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  if (headset) {
    await page.addInitScript({ content: iwerSource });
    await page.addInitScript(() => {
      const IWER = (window as any).IWER;
      const device = new IWER.XRDevice(IWER.metaQuest3, { stereoEnabled: true });
      device.installRuntime({ forceInstall: true });
      (window as any).__xrDevice = device;
    });
  }
  await page.goto(`${server.url}index.html`, { waitUntil: "domcontentloaded" });
  await waitForPanorama(page);
  await sampleView(page, [[0.5, 0.5]]);
  return { page, errors };
}

const sceneName = (page: Page) => page.evaluate(() => document.getElementById("sceneName")?.textContent ?? "");
const vrActive = (page: Page) => page.evaluate(() => document.getElementById("tour")?.classList.contains("vr-active") === true);

async function waitFor(page: Page, fn: () => boolean, timeout = 30_000): Promise<void> {
  await page.waitForFunction(fn, undefined, { timeout, polling: 50 });
}

/** Lets a number of the session's frames pass (the page's frame loop runs on them). */
async function frames(page: Page, count: number): Promise<void> {
  await page.evaluate(
    (n) =>
      new Promise<void>((resolve) => {
        const callbacks = (window as any).__vrSyncFrameCallbacks as Array<() => void>;
        let left = n;
        const tick = () => {
          left -= 1;
          if (left > 0) return;
          callbacks.splice(callbacks.indexOf(tick), 1);
          resolve();
        };
        callbacks.push(tick);
      }),
    count,
  );
}

/** Points a controller from the headset's position in a direction (x, y, z), as a rotation of −Z. */
async function aimController(page: Page, hand: "left" | "right", direction: [number, number, number]): Promise<void> {
  const q = new THREE.Quaternion().setFromUnitVectors(new THREE.Vector3(0, 0, -1), new THREE.Vector3(...direction).normalize());
  await page.evaluate(
    ({ hand, q }) => {
      const device = (window as any).__xrDevice;
      const controller = device.controllers[hand];
      controller.position.set(device.position.x, device.position.y, device.position.z);
      controller.quaternion.set(q[0], q[1], q[2], q[3]);
    },
    { hand, q: [q.x, q.y, q.z, q.w] },
  );
}

async function pressTrigger(page: Page, hand: "left" | "right"): Promise<number> {
  const at = await page.evaluate((hand) => {
    (window as any).__xrDevice.controllers[hand].updateButtonValue("trigger", 1);
    return performance.now();
  }, hand);
  await frames(page, 3);
  await page.evaluate((hand) => (window as any).__xrDevice.controllers[hand].updateButtonValue("trigger", 0), hand);
  await frames(page, 3);
  return at;
}

/** Direction from the head to a dock tile at the start of a VR stay (head looking along −Z). */
function dockTileDirection(action: string): [number, number, number] {
  const tiles = dockTiles(false);
  const { width } = dockSize(tiles.length);
  const { pitch, yawOffset } = dockPlacement(undefined);
  const dock = new THREE.Object3D();
  const r = VR_DOCK.distance;
  const yaw = (yawOffset * Math.PI) / 180;
  const p = (pitch * Math.PI) / 180;
  dock.position.set(Math.sin(yaw) * Math.cos(p) * r, Math.sin(p) * r, -Math.cos(yaw) * Math.cos(p) * r);
  dock.lookAt(0, 0, 0);
  dock.updateMatrixWorld();
  const index = tiles.findIndex((tile) => tile.action === action);
  const point = dock.localToWorld(new THREE.Vector3(tileX(index, width), 0, 0));
  return [point.x, point.y, point.z];
}

/** Records when the scene name changes, in page time. */
async function watchSceneName(page: Page): Promise<void> {
  await page.evaluate(() => {
    const node = document.getElementById("sceneName")!;
    (window as any).__sceneChanges = [];
    new MutationObserver(() => (window as any).__sceneChanges.push({ at: performance.now(), name: node.textContent })).observe(node, {
      childList: true, characterData: true, subtree: true,
    });
  });
}

async function enterImmersive(page: Page): Promise<void> {
  await page.click("#enterVr");
  await waitFor(page, () => document.getElementById("tour")?.classList.contains("vr-active") === true);
  await frames(page, 5);
}

describe("immersive session on an emulated headset", () => {
  it("moves by controller after the comfort fade, uses the dock, and leaves by the Exit tile", async () => {
    const { page, errors } = await open(true);
    await enterImmersive(page);
    expect(await page.evaluate(() => document.getElementById("enterVr")?.getAttribute("aria-label"))).toBe("Exit VR");
    await watchSceneName(page);

    await aimController(page, "right", [0, 0, -1]);
    await frames(page, 4);
    if (SHOTS) await page.screenshot({ path: join(SHOTS, "vr-immersive-both-eyes.png") });
    const pressedAt = await pressTrigger(page, "right");
    await waitFor(page, () => document.getElementById("sceneName")?.textContent === "Plant floor");
    const changes = await page.evaluate(() => (window as any).__sceneChanges as Array<{ at: number; name: string }>);
    // The scene changes only once the dip to black has run (220 ms).
    expect(changes[0].at - pressedAt).toBeGreaterThanOrEqual(200);

    // The dock floats where it appeared at the start of the stay; pointing at a tile reveals it.
    await aimController(page, "right", dockTileDirection("restart"));
    await page.evaluate(() => {
      const device = (window as any).__xrDevice;
      // Looking down at the dock.
      const half = (-30 * Math.PI) / 360;
      device.quaternion.set(Math.sin(half), 0, 0, Math.cos(half));
    });
    await frames(page, 30);
    if (SHOTS) await page.screenshot({ path: join(SHOTS, "vr-immersive-dock.png") });
    await pressTrigger(page, "right");
    await waitFor(page, () => document.getElementById("sceneName")?.textContent === "Lobby");

    await aimController(page, "right", dockTileDirection("exit"));
    await frames(page, 30);
    await pressTrigger(page, "right");
    await waitFor(page, () => document.getElementById("tour")?.classList.contains("vr-active") === false);
    expect(await page.evaluate(() => document.getElementById("enterVr")?.getAttribute("aria-label"))).toBe("Enter VR");
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("takes a transient pointer's pinch through the same select path", async () => {
    const { page, errors } = await open(true);
    // A headset without controllers: one input source that exists only while the hand pinches.
    await page.evaluate(() => {
      const device = (window as any).__xrDevice;
      device.controllers.left.connected = false;
      const hand = device.controllers.right;
      Object.defineProperty(hand.inputSource, "targetRayMode", { value: "transient-pointer" });
      hand.connected = false;
    });
    await enterImmersive(page);
    await aimController(page, "right", [0, 0, -1]);
    await page.evaluate(() => {
      (window as any).__xrDevice.controllers.right.connected = true;
    });
    await frames(page, 3);
    await pressTrigger(page, "right");
    await page.evaluate(() => {
      (window as any).__xrDevice.controllers.right.connected = false;
    });
    await waitFor(page, () => document.getElementById("sceneName")?.textContent === "Plant floor");
    expect(await vrActive(page)).toBe(true);
    expect(errors).toEqual([]);
    await page.context().close();
  });
});

describe("desktop stereo", () => {
  it("draws the view into two equal halves, chooses by gaze and click, and leaves with fullscreen", async () => {
    const { page, errors } = await open(false);
    expect(await page.evaluate(() => Boolean((navigator as any).xr?.isSessionSupported))).toBeDefined();
    await page.click("#enterVr");
    await waitFor(page, () => document.getElementById("tour")?.classList.contains("vr-active") === true);
    await waitFor(page, () => document.fullscreenElement !== null);
    expect(await page.evaluate(() => document.getElementById("desktopVrReticles")?.hidden)).toBe(false);

    // The same picture in both halves: the right half is the left one shifted by the eye's width.
    const eye = await page.evaluate(() => Math.floor(Math.floor(document.getElementById("stage")!.clientWidth) / 2));
    const width = await page.evaluate(() => Math.floor(document.getElementById("stage")!.clientWidth));
    await sampleView(page, [[0.5, 0.5]]);
    // Away from the hotspot, the dock and the band edge at the centre of each half.
    const xs = [0.1, 0.3, 0.7, 0.9];
    const ys = [0.15, 0.35, 0.6];
    const points: Array<[number, number]> = [];
    for (const fx of xs) for (const fy of ys) points.push([(fx * eye) / width, fy], [(eye + fx * (width - eye)) / width, fy]);
    const colours = await sampleView(page, points);
    for (let i = 0; i < colours.length; i += 2) {
      const [l, r] = [colours[i], colours[i + 1]];
      expect(Math.max(...l.map((c, k) => Math.abs(c - r[k])))).toBeLessThanOrEqual(24);
    }
    // And not one flat colour: the halves show the panorama.
    const distinct = new Set(colours.map((c) => c.join(","))).size;
    expect(distinct).toBeGreaterThan(1);
    await waitFor(page, () => document.querySelector("#desktopVrReticles .stereo-reticle.targeted") !== null);
    if (SHOTS) await page.screenshot({ path: join(SHOTS, "vr-desktop-stereo.png") });

    // The hotspot sits under the fixed reticle: a click chooses it.
    const box = (await page.locator("#stage").boundingBox())!;
    await page.mouse.click(box.x + box.width * 0.25, box.y + box.height * 0.5);
    await waitFor(page, () => document.getElementById("sceneName")?.textContent === "Plant floor");

    await page.evaluate(() => document.exitFullscreen());
    await waitFor(page, () => document.getElementById("tour")?.classList.contains("vr-active") === false);
    expect(await page.evaluate(() => document.getElementById("desktopVrReticles")?.hidden)).toBe(true);
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
