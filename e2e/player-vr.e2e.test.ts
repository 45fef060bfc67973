// VR in the exported player page, in headless Chromium: an emulated headset (iwer, injected by this test
// page only) enters an immersive session, a controller and a transient pointer (gaze and pinch) choose a
// navigation hotspot and the dock's tiles, and the dock's Exit tile ends the session; desktop stereo
// draws the view twice and leaves with fullscreen.
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { TourProject } from "../model";
import { sampleView } from "./fixtures/playerBrowser";
import { aimController, dockTileDirection, enterImmersive, frames, lookDownAtDock, openVrPage, pressTrigger, waitFor } from "./support/headset";
import { servedPages } from "./support/servedPages";
import { lobbyAndPlant, writePage } from "./support/vrTour";

const SHOTS = process.env.ORBISK_SCREENSHOTS ?? "";

const pages = servedPages("orbisk-vr-", (work) => {
  const { project, lobby, plant, panoramas } = lobbyAndPlant(work, "VR check");
  // Straight ahead of a headset's starting pose, and of the view's centre.
  lobby.hotspots = [
    { id: "hs-go", type: "navigation", label: "To the floor", position: { yaw: 0, pitch: 0 }, targetSceneId: plant.id, iconSize: 64 },
    { id: "hs-sign", type: "text", label: "", text: "EXIT", position: { yaw: 40, pitch: 0 } },
  ] as TourProject["scenes"][number]["hotspots"];
  return writePage(work, project, panoramas);
});

/** Opens the page and waits for its first drawn frame. */
async function open(headset: boolean): Promise<{ page: Page; errors: string[] }> {
  const opened = await openVrPage(pages.browser, `${pages.server.url}index.html`, headset);
  await sampleView(opened.page, [[0.5, 0.5]]);
  return opened;
}

const sceneName = (page: Page) => page.evaluate(() => document.getElementById("sceneName")?.textContent ?? "");
const vrActive = (page: Page) => page.evaluate(() => document.getElementById("tour")?.classList.contains("vr-active") === true);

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
    await lookDownAtDock(page);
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
