// The VR world panel and site map in the exported player page, in headless Chromium with an emulated
// headset (iwer, injected by this test page only): a controller opens an information point with the
// sample's layered television, explodes it, pages a three-page document, and travels by the site map
// opened from the dock.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as THREE from "three";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { effectiveAreas, SAMPLE_MODEL_DATA_URL, sceneAreaId, type Asset, type TourProject } from "../model";
import { VR_PANEL } from "../player/vr-panel/content";
import { MAP, vrMapGeometry, vrMapPages, VR_MAP_PX_PER_METER } from "../player/vr-panel/map";
import { CARD, cardHeightPx } from "../player/vr-panel/pictures";
import { PALETTE_B, writePanorama } from "./fixtures/panoramas";
import { sampleView } from "./fixtures/playerBrowser";
import { aimController, dockTileDirection, enterImmersive, frames, lookDownAtDock, openVrPage, pressTrigger, waitFor, type Direction } from "./support/headset";
import { servedPages } from "./support/servedPages";
import { lobbyAndPlant, writePage } from "./support/vrTour";

const SHOTS = process.env.ORBISK_SCREENSHOTS ?? join(process.cwd(), "build", "screenshots");

/** Three pages of 200 x 260 points, each filled with one colour: red, green, blue. */
function threePagePdf(): Buffer {
  const colours = ["1 0 0", "0 1 0", "0 0 1"];
  const objects: string[] = ["<</Type/Catalog/Pages 2 0 R>>", `<</Type/Pages/Kids[3 0 R 5 0 R 7 0 R]/Count 3>>`];
  colours.forEach((colour, index) => {
    const content = `${colour} rg 0 0 200 260 re f`;
    objects.push(`<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 260]/Contents ${4 + index * 2} 0 R/Resources<<>>>>`);
    objects.push(`<</Length ${content.length}>>stream\n${content}\nendstream`);
  });
  let body = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((object, index) => {
    offsets.push(body.length);
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<</Size ${objects.length + 1}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}

let project: TourProject;

const pages = servedPages("orbisk-vr-panel-", (work) => {
  mkdirSync(SHOTS, { recursive: true });
  const src = (name: string) => join(work, name);
  writeFileSync(src("manual.pdf"), threePagePdf());
  writePanorama(src("plan.jpg"), 800, 500, PALETTE_B);
  const tour = lobbyAndPlant(work, "VR panel check");
  project = tour.project;
  const { lobby } = tour;
  const model = tour.sampleAssets.find((asset) => asset.kind === "object")!;
  const assets: Asset[] = [
    ...tour.panoramas,
    { id: "asset-plan", name: "plan.jpg", kind: "image", relativePath: "assets/plan.jpg", mimeType: "image/jpeg", filePath: src("plan.jpg") },
    { id: "asset-manual", name: "manual.pdf", kind: "document", relativePath: "assets/manual.pdf", mimeType: "application/pdf", filePath: src("manual.pdf") },
  ];
  project.assets = [...assets, model];
  lobby.hotspots = [
    { id: "hs-tv", type: "info", label: "TV", title: "TV", description: "Layers", objectAssetId: model.id, position: { yaw: -40, pitch: 0 }, iconSize: 64 },
    { id: "hs-doc", type: "document", label: "Manual", title: "Manual", description: "Pages", assetId: "asset-manual", position: { yaw: 40, pitch: 0 }, iconSize: 64 },
  ] as TourProject["scenes"][number]["hotspots"];
  // The lobby is pinned on a floor plan: the site map opens there, with its compass, pin and radar.
  project.floorplans = [
    { id: "plan-1", name: "Ground floor", assetId: "asset-plan", north: 20, pinStyle: "number", markers: [{ id: "m-1", label: "", sceneId: lobby.id, x: 0.3, y: 0.55, heading: 45 }] },
  ];
  // The sample's model, as the export writes it: its bytes from the built-in data address.
  const modelBytes = Buffer.from(SAMPLE_MODEL_DATA_URL.slice(SAMPLE_MODEL_DATA_URL.indexOf(",") + 1), "base64");
  return writePage(work, project, assets, [[model, modelBytes]]);
});

const open = (headset = true) => openVrPage(pages.browser, `${pages.server.url}index.html`, headset);

/** Points the right controller, which does the pointing here, and lets the ray settle. */
async function aim(page: Page, direction: Direction): Promise<void> {
  await aimController(page, "right", direction);
  await frames(page, 3);
}

const press = (page: Page) => pressTrigger(page, "right");

/** A direction from the head (looking along −Z) at yaw degrees to the right. */
function atYaw(yaw: number): [number, number, number] {
  const r = (yaw * Math.PI) / 180;
  return [Math.sin(r), 0, -Math.cos(r)];
}

/** From the head to a point of the panel (panel-local, the panel 1.4 ahead with the head's turn). */
function toPanel(x: number, y: number, z: number): [number, number, number] {
  return [x, y, z - VR_PANEL.distance];
}

/** The card of a one-line title and one-line text, its bottom where the frame hangs. */
const cardHeight = VR_PANEL.cardWidth * (cardHeightPx(1, 1) / CARD.width);
const frameTop = VR_PANEL.cardTop - cardHeight;
const L = 52.2;
const P = 1.1 * L;
const B = 2 * L;
/** A frame button's centre from the frame's top-left corner, in frame picture pixels (900 per metre). */
function frameButton(px: number, py: number, z: number): [number, number, number] {
  return toPanel(-VR_PANEL.cardWidth / 2 + px / 900, frameTop - py / 900, z);
}
const closeOfCard = toPanel(((CARD.width - CARD.inset - CARD.close / 2) / CARD.width - 0.5) * VR_PANEL.cardWidth, VR_PANEL.cardTop - ((30 + CARD.close / 2) / CARD.width) * VR_PANEL.cardWidth, VR_PANEL.depth);

const panelState = (page: Page) => page.evaluate(() => (window as any).__vrSyncVrPanelHooks.getState() ?? null);

/** How many of a grid of points over the view show each of the document's page colours. */
async function pageColours(page: Page): Promise<{ red: number; green: number; blue: number }> {
  const points: Array<[number, number]> = [];
  for (let i = 0; i < 48; i += 1) for (let j = 0; j < 27; j += 1) points.push([(i + 0.5) / 48, (j + 0.5) / 27]);
  const colours = await sampleView(page, points);
  const near = (c: number[], t: number[]) => c.every((v, k) => Math.abs(v - t[k]) <= 16);
  return {
    red: colours.filter((c) => near(c, [255, 0, 0])).length,
    green: colours.filter((c) => near(c, [0, 255, 0])).length,
    blue: colours.filter((c) => near(c, [0, 0, 255])).length,
  };
}

describe("VR world panel and site map on an emulated headset", () => {
  it("explodes the sample's model, pages a three-page document and travels by the site map", async () => {
    const { page, errors } = await open();
    await enterImmersive(page);
    // The left hand hangs down, out of the way: the right controller does the pointing.
    await page.evaluate(() => {
      const half = -Math.PI / 4;
      const left = (window as any).__xrDevice.controllers.left;
      left.quaternion.set(Math.sin(half), 0, 0, Math.cos(half));
    });

    // The information point with the layered television.
    await aim(page, atYaw(-40));
    await press(page);
    await waitFor(page, () => Boolean((window as any).__vrSyncVrPanelHooks.getState()), 60_000);
    expect(await panelState(page)).toMatchObject({ exploded: false, fullscreen: false, zoom: 1 });
    await aim(page, frameButton(P + B / 2, 0.85 * P + B / 2, VR_PANEL.depth));
    await press(page);
    expect(await panelState(page)).toMatchObject({ exploded: true });
    await frames(page, 40);
    await page.screenshot({ path: join(SHOTS, "vr-panel-model-exploded.png") });
    await aim(page, closeOfCard);
    await press(page);
    expect(await panelState(page)).toBeNull();

    // The document: page 1 red, then green, then blue; past the last page nothing changes.
    await aim(page, atYaw(40));
    await press(page);
    await waitFor(page, () => Boolean((window as any).__vrSyncVrPanelHooks.getState()), 60_000);
    await aim(page, [0, 1, 0]);
    await expect.poll(async () => (await pageColours(page)).red, { timeout: 20_000, interval: 200 }).toBeGreaterThan(20);
    await page.screenshot({ path: join(SHOTS, "vr-panel-document.png") });
    const labelWidth = await page.evaluate(() => {
      const ctx = document.createElement("canvas").getContext("2d")!;
      ctx.font = "700 52.2px Inter, Arial, sans-serif";
      return ctx.measureText("1 / 3").width;
    });
    const nextX = P + B + 0.55 * L + labelWidth + 0.55 * L + B / 2;
    const controlsZ = VR_PANEL.depth + 0.06 + 0.005;
    for (const expected of ["green", "blue", "blue"] as const) {
      await aim(page, frameButton(nextX, 0.85 * P + B / 2, controlsZ));
      await press(page);
      await aim(page, [0, 1, 0]);
      await expect.poll(async () => {
        const counts = await pageColours(page);
        return counts[expected] > 20 && counts.red === 0 ? expected : JSON.stringify(counts);
      }, { timeout: 20_000, interval: 200 }).toBe(expected);
    }
    await aim(page, frameButton(P + B / 2, 0.85 * P + B / 2, controlsZ));
    await press(page);
    await expect.poll(async () => (await pageColours(page)).green, { timeout: 20_000, interval: 200 }).toBeGreaterThan(20);
    await aim(page, closeOfCard);
    await press(page);
    expect(await panelState(page)).toBeNull();

    // The dock's map tile opens the site map; choosing the plant floor's card goes there.
    await aim(page, dockTileDirection("map"));
    await lookDownAtDock(page);
    await frames(page, 30);
    await press(page);
    const pages = vrMapPages({
      scenes: project.scenes, areas: effectiveAreas(project), areaOf: (scene) => sceneAreaId(project, scene),
      floorplans: project.floorplans, imageOf: (id) => (id === "asset-plan" ? "plan.jpg" : ""),
    });
    expect(pages.groups.map((group) => group.kind)).toEqual(["floor", "area"]);
    // Opened on the floor page: the lobby is pinned there. Its tab strip leads to the area's page.
    await frames(page, 30);
    await page.screenshot({ path: join(SHOTS, "vr-site-map-floor.png") });
    const floor = vrMapGeometry(pages, 0, 500 / 800);
    const tabWidth = Math.max(160, (floor.width - 2 * MAP.inset - 20 - 16) / 2);
    const tabX = MAP.inset + tabWidth + 20 + 16 + tabWidth / 2;
    const toMap = (px: number, py: number, geometry: { width: number; height: number }): [number, number, number] => {
      const w = geometry.width / VR_MAP_PX_PER_METER;
      const h = geometry.height / VR_MAP_PX_PER_METER;
      return [(px / geometry.width - 0.5) * w, (0.5 - py / geometry.height) * h, -MAP.distance];
    };
    await aim(page, toMap(tabX, 176 + 40, floor));
    await press(page);
    await frames(page, 10);
    const index = pages.pages.findIndex((entry) => entry.scenes.some((scene) => scene.name === "Plant floor"));
    expect(index).toBe(1);
    const geometry = vrMapGeometry(pages, index, 1);
    const slot = pages.pages[index].scenes.findIndex((scene) => scene.name === "Plant floor");
    const px = MAP.inset + (slot % pages.columns) * (MAP.cardWidth + MAP.gap) + MAP.cardWidth / 2;
    const py = geometry.contentStart + Math.floor(slot / pages.columns) * (MAP.cardHeight + MAP.gap) + MAP.cardHeight / 2;
    await aim(page, toMap(px, py, geometry));
    await frames(page, 30);
    await page.screenshot({ path: join(SHOTS, "vr-site-map.png") });
    await press(page);
    await waitFor(page, () => document.getElementById("sceneName")?.textContent === "Plant floor");
    expect(errors).toEqual([]);
    await page.context().close();
  }, 180_000);
});

describe("VR world panel in desktop stereo", () => {
  it("goes full screen, where the hidden card's close catches nothing and the frame's own close does", async () => {
    const { page, errors } = await open(false);
    await page.click("#enterVr");
    await waitFor(page, () => document.getElementById("tour")?.classList.contains("vr-active") === true);
    await waitFor(page, () => document.fullscreenElement !== null);
    await page.evaluate(() => (window as any).__vrSyncViewHooks.setView({ yaw: 40, pitch: 0 }));
    await frames(page, 10);
    const rect = await page.evaluate(() => {
      const box = document.getElementById("stage")!.getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height, fov: (window as any).__vrSyncViewHooks.getView().fov };
    });
    const eye = Math.floor(Math.floor(rect.width) / 2);
    // The reticle's hotspot: a click anywhere in the left half chooses what it aims at.
    await page.mouse.click(rect.left + eye / 2, rect.top + rect.height / 2);
    await waitFor(page, () => Boolean((window as any).__vrSyncVrPanelHooks.getState()), 60_000);
    const camera = new THREE.PerspectiveCamera(rect.fov, eye / Math.floor(rect.height), 0.05, 100);
    camera.updateMatrixWorld();
    const clickAt = async (local: [number, number, number]) => {
      const ndc = new THREE.Vector3(...local).project(camera);
      await page.mouse.click(rect.left + ((ndc.x + 1) / 2) * eye, rect.top + ((1 - ndc.y) / 2) * Math.floor(rect.height));
      await frames(page, 3);
    };
    const controlsZ = VR_PANEL.depth + 0.06 + 0.005;
    // A 200 x 260 page fills the box's height: a frame 0.9 high, 810 pixels.
    const frameHeight = 0.78 + VR_PANEL.margin;
    // A busy machine may still be laying the panel out when the first click comes: click until it takes.
    const clickUntil = async (local: [number, number, number], done: (state: any) => boolean) => {
      for (let attempt = 0; attempt < 6; attempt++) {
        await clickAt(local);
        const deadline = Date.now() + 3_000;
        while (Date.now() < deadline) {
          if (done(await panelState(page))) return;
          await frames(page, 2);
        }
      }
    };
    await clickUntil(frameButton(VR_PANEL.cardWidth * 900 - P - B / 2, 0.85 * P + B / 2, controlsZ), (state) => state?.fullscreen === true);
    await expect.poll(() => panelState(page), { timeout: 10_000, interval: 100 }).toMatchObject({ fullscreen: true, zoom: 1.6 });
    await frames(page, 5);
    await page.screenshot({ path: join(SHOTS, "vr-panel-stereo-fullscreen.png") });
    await clickAt(closeOfCard);
    expect(await panelState(page)).toMatchObject({ fullscreen: true });
    const zoom = 1.6;
    const closeLocal: [number, number, number] = [
      (-VR_PANEL.cardWidth / 2 + (P + B / 2) / 900) * zoom,
      (frameHeight / 2 - (Math.round(frameHeight * 900) - P - B / 2) / 900) * zoom,
      controlsZ - VR_PANEL.distance,
    ];
    await clickUntil(closeLocal, (state) => state === null);
    await expect.poll(() => panelState(page), { timeout: 10_000, interval: 100 }).toBeNull();
    expect(errors).toEqual([]);
    await page.context().close();
  }, 120_000);
});
