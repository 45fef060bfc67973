// What a VR visitor sees when pointing in the exported player page, in headless Chromium with an emulated
// headset (iwer, injected by this test page only) and in desktop stereo: the name label or scene preview
// above each kind of hotspot and how long it stays, and the assistant toggle at the dock's end with its
// states.
// The page's picture uploads to WebGL and its 2D text calls are watched (both pass through untouched),
// so a test reads what a drawn picture says; the view's pixels say where it shows and when it goes.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as THREE from "three";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type Hotspot, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { dockPlacement, dockSize, dockTiles, VR_DOCK } from "../player/vr/dockLayout";
import { hexToRgb, PALETTE_B, plainPalette, type Rgb, writePanorama } from "./fixtures/panoramas";
import { launchChromium } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";
import { frames, openVrPage, pressTrigger } from "./support/headset";

const SHOTS = process.env.ORBISK_SCREENSHOTS ?? "";
const GREY = "#7a7a7a";
// The assistant toggle's colours: idle, active (a conversation is on), error.
const TOGGLE_COLOURS: Rgb[] = ["#0ea5e9", "#22c55e", "#ef4444"].map(hexToRgb);
// The dock's dark glass over the grey, and a lit tile's accent.
const DOCK_GLASS: Rgb = [30, 32, 35];
const TILE_LIT: Rgb = hexToRgb("#f59e0b");

// A stand-in for the separately shipped voice assistant: it records what the page asks of it.
const ASSISTANT_PLUGIN = `
window.AiBot = {
  isActive: false,
  state: "idle",
  calls: [],
  start() { this.calls.push("start"); this.isActive = true; },
  stop() { this.calls.push("stop"); this.isActive = false; },
};
`;

type Rect = [number, number, number, number];
/** One rectangle in each eye, given around the eye's centre in fractions of the eye's width and the height. */
function bothEyes(dx0: number, dy0: number, dx1: number, dy1: number): Rect[] {
  return [0.25, 0.75].map((cx) => [cx + dx0 / 2, 0.5 + dy0, cx + dx1 / 2, 0.5 + dy1] as Rect);
}
type Shown = { label: string } | { preview: string } | null;
interface Row {
  kind: string;
  hotspot: Partial<Hotspot> & Pick<Hotspot, "type" | "label">;
  /** Whether the controller's ray takes it (it grows while pointed at). */
  pointable: boolean;
  /** Where it is drawn, when not just around the point (in `bothEyes` terms). */
  around?: Rect[];
  shows: Shown;
}

// One hotspot of each kind around the lobby, 40 degrees apart at eye level.
const ROWS: Row[] = [
  { kind: "info point", hotspot: { type: "info", label: "Fire exit plan", description: "Routes" }, pointable: true, shows: { label: "Fire exit plan" } },
  { kind: "media point without a label", hotspot: { type: "image", label: "" }, pointable: true, shows: { label: "Image" } },
  { kind: "way to another scene", hotspot: { type: "navigation", label: "To the floor", targetSceneId: "plant" }, pointable: true, shows: { preview: "Plant floor" } },
  { kind: "way with its preview off", hotspot: { type: "navigation", label: "Back way", targetSceneId: "plant", previewOnHover: false }, pointable: true, shows: { label: "Back way" } },
  { kind: "landmark (its own card)", hotspot: { type: "info", label: "Loading dock", description: "Bay 4", callout: { subtitle: "Bay 4" } }, pointable: true, shows: null,
    around: bothEyes(-0.2, -0.22, 0.2, -0.08) },
  { kind: "wall text", hotspot: { type: "text", label: "", text: "EXIT" }, pointable: false, shows: null },
  { kind: "browser-only point", hotspot: { type: "info", label: "Kiosk only", description: "x", showIn: "browser" }, pointable: false, shows: null },
];
const rowYaw = (index: number) => -120 + index * 40;

let work: string;
let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-vr-hover-"));
  const out = join(work, "out");
  browser = await launchChromium();
  const src = (name: string) => join(work, name);
  // A plain grey lobby: whatever is not grey in the view is something the page drew.
  writePanorama(src("a.jpg"), 2048, 1024, plainPalette(GREY));
  writePanorama(src("b.jpg"), 2048, 1024, PALETTE_B);
  const project: TourProject = createSampleProject();
  const assets: Asset[] = [
    { id: "asset-panorama-a", name: "a.jpg", kind: "panorama", relativePath: "assets/a.jpg", mimeType: "image/jpeg", filePath: src("a.jpg") },
    { id: "asset-panorama-b", name: "b.jpg", kind: "panorama", relativePath: "assets/b.jpg", mimeType: "image/jpeg", filePath: src("b.jpg") },
  ];
  project.assets = assets;
  const [lobby, plant] = project.scenes;
  project.scenes = [lobby, plant];
  lobby.name = "Lobby";
  plant.id = "plant";
  plant.name = "Plant floor";
  lobby.panoramaAssetId = "asset-panorama-a";
  lobby.initialView = { yaw: 0, pitch: 0, fov: 75 };
  lobby.hotspots = ROWS.map((row, index) => ({ id: `hs-${index}`, iconSize: 64, ...row.hotspot, position: { yaw: rowYaw(index), pitch: 0 } }) as Hotspot);
  plant.panoramaAssetId = "asset-panorama-b";
  plant.hotspots = [];
  project.settings = { ...project.settings, startSceneId: lobby.id };
  delete project.guidedTour;
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.aiBot = { ...project.aiBot, enabled: true };
  const html = createStandaloneTourPlayer(project, {});
  // The same page twice: alone, and with the assistant plug-in beside it.
  for (const folder of [out, join(out, "assistant")]) {
    mkdirSync(join(folder, "assets"), { recursive: true });
    for (const a of assets) copyFileSync(a.filePath!, join(folder, "assets", packageFileName(a)));
    writeFileSync(join(folder, "index.html"), html);
  }
  mkdirSync(join(out, "assistant", "ai-bot-plugin", "src"), { recursive: true });
  writeFileSync(join(out, "assistant", "ai-bot-plugin", "src", "index.js"), ASSISTANT_PLUGIN);
  server = await startStaticServer(out);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/**
 * Runs in the page before its scripts: notes the text drawn on each 2D canvas, and every canvas handed
 * to WebGL as a texture (three uploads a picture only when it draws something that shows it); and
 * offers a reading of the view: per rectangle (fractions of the canvas), how many pixels are not the
 * lobby's grey, and how many are near each given colour.
 */
function watchPage(grey: Rgb): void {
  const texts = new WeakMap<HTMLCanvasElement, string[]>();
  const proto = CanvasRenderingContext2D.prototype;
  const fillText = proto.fillText;
  proto.fillText = function (this: CanvasRenderingContext2D, text: string, ...rest: [number, number, number?]) {
    const list = texts.get(this.canvas) ?? [];
    list.push(String(text));
    texts.set(this.canvas, list);
    return fillText.call(this, text, ...rest);
  };
  const uploads: Array<{ width: number; height: number; texts: string[] }> = [];
  (window as any).__uploads = uploads;
  for (const gl of [WebGL2RenderingContext.prototype, WebGLRenderingContext.prototype] as any[]) {
    for (const name of ["texImage2D", "texSubImage2D"]) {
      const original = gl[name];
      gl[name] = function (this: unknown, ...args: unknown[]) {
        const source = args.find((arg) => arg instanceof HTMLCanvasElement) as HTMLCanvasElement | undefined;
        if (source) uploads.push({ width: source.width, height: source.height, texts: [...(texts.get(source) ?? [])] });
        return original.apply(this, args);
      };
    }
  }
  const probe = document.createElement("canvas");
  const readView = ((window as any).__readView = (rects: Array<[number, number, number, number]>, colours: Rgb[], tolerance: number) => {
    const canvas = document.getElementById("viewer") as HTMLCanvasElement;
    probe.width = canvas.width;
    probe.height = canvas.height;
    const context = probe.getContext("2d", { willReadFrequently: true })!;
    context.drawImage(canvas, 0, 0);
    return rects.map(([x0, y0, x1, y1]) => {
      const left = Math.floor(x0 * canvas.width);
      const top = Math.floor(y0 * canvas.height);
      const width = Math.max(1, Math.floor(x1 * canvas.width) - left);
      const height = Math.max(1, Math.floor(y1 * canvas.height) - top);
      const data = context.getImageData(left, top, width, height).data;
      const counts = [0, ...colours.map(() => 0)];
      const near = (i: number, c: Rgb) => Math.max(Math.abs(data[i] - c[0]), Math.abs(data[i + 1] - c[1]), Math.abs(data[i + 2] - c[2])) <= tolerance;
      for (let i = 0; i < data.length; i += 4) {
        if (!near(i, grey)) counts[0] += 1;
        colours.forEach((c, k) => {
          if (near(i, c)) counts[k + 1] += 1;
        });
      }
      return counts;
    });
  });
  // The same, read at the end of the next drawn frame (the view can be read then).
  (window as any).__readNextFrame = (rects: Array<[number, number, number, number]>, colours: Rgb[], tolerance: number) =>
    new Promise((resolve) => {
      const callbacks = (window as any).__vrSyncFrameCallbacks as Array<() => void>;
      const tick = () => {
        callbacks.splice(callbacks.indexOf(tick), 1);
        resolve(readView(rects, colours, tolerance));
      };
      callbacks.push(tick);
    });
}

/** Opens the page (with a headset, iwer's Quest 3 with only its right controller) and enters VR. */
async function open(path: string, headset = true): Promise<{ page: Page; errors: string[] }> {
  const opened = await openVrPage(browser, `${server.url}${path}`, headset, {
    rightHandOnly: true,
    beforeLoad: (page) => page.addInitScript(watchPage, hexToRgb(GREY)),
  });
  await opened.page.click("#enterVr");
  await opened.page.waitForFunction(() => document.getElementById("tour")?.classList.contains("vr-active") === true, undefined, { polling: 50 });
  return opened;
}

// Just above a hotspot straight ahead (where its label sits), and around the hotspot itself.
const ABOVE = bothEyes(-0.018, -0.068, 0.018, -0.057);
// Around the hotspot itself, leaving out the rows at eye level where the controller's ray is seen (from
// an eye beside the ray's start, a ray is a horizontal line at the height of the point it goes to).
const AROUND = [...bothEyes(-0.1, -0.045, 0.1, -0.006), ...bothEyes(-0.1, 0.006, 0.1, 0.045)];
// The preview's picture area, higher up.
const PICTURE = bothEyes(-0.1, -0.12, 0.1, -0.085);

async function readView(page: Page, rects: Rect[], colours: Rgb[] = [], tolerance = 28): Promise<number[]> {
  const counts = (await page.evaluate((args) => (window as any).__readNextFrame(args.rects, args.colours, args.tolerance), { rects, colours, tolerance })) as number[][];
  // Both eyes together.
  return counts[0].map((_, k) => counts.reduce((sum, c) => sum + c[k], 0));
}
const rectArea = (rects: Rect[]) => rects.reduce((sum, [x0, y0, x1, y1]) => sum + Math.floor((x1 - x0) * 1281) * Math.floor((y1 - y0) * 720), 0);

function direction(yaw: number, pitch: number): THREE.Vector3 {
  const y = (yaw * Math.PI) / 180;
  const p = (pitch * Math.PI) / 180;
  return new THREE.Vector3(Math.sin(y) * Math.cos(p), Math.sin(p), -Math.cos(y) * Math.cos(p));
}

const aimRotation = (to: THREE.Vector3) => new THREE.Quaternion().setFromUnitVectors(new THREE.Vector3(0, 0, -1), to.clone().normalize()).toArray();

/** Turns the headset to (yaw, pitch) and points the right controller from the head along a direction. */
async function pose(page: Page, head: [number, number], aim: THREE.Vector3): Promise<void> {
  const turn = new THREE.Quaternion().setFromEuler(new THREE.Euler((head[1] * Math.PI) / 180, (-head[0] * Math.PI) / 180, 0, "YXZ")).toArray();
  await page.evaluate(
    ({ turn, aim }) => {
      const device = (window as any).__xrDevice;
      device.quaternion.set(...turn);
      const controller = device.controllers.right;
      controller.position.set(device.position.x, device.position.y, device.position.z);
      controller.quaternion.set(...aim);
    },
    { turn, aim: aimRotation(aim) },
  );
}

/** The count of drawn pixels once the view has settled (the head's turn drawn, entrances over). */
async function steadyCount(page: Page, rects: Rect[]): Promise<number> {
  let last = -1;
  for (let i = 0; i < 100; i += 1) {
    const count = (await readView(page, rects))[0];
    if (Math.abs(count - last) <= 0.02 * count) return count;
    last = count;
    await frames(page, 2);
  }
  throw new Error("the view did not settle");
}

/** The hover pictures uploaded since `from`: name labels (71 pixels high) and 2x preview cards (880 x 604). */
async function hoverUploads(page: Page, from: number): Promise<string[][]> {
  const uploads = (await page.evaluate(() => (window as any).__uploads)) as Array<{ width: number; height: number; texts: string[] }>;
  return uploads.slice(from).filter((u) => u.height === 71 || (u.width === 880 && u.height === 604)).map((u) => u.texts);
}
/** What the first hover picture drawn since `from` says: a label's text, or the scene a preview goes to. */
async function shownSince(page: Page, from: number): Promise<Shown> {
  const [first] = await hoverUploads(page, from);
  if (!first) return null;
  return first[0] === "Go to" ? { preview: first[1] } : { label: first[0] };
}
const uploadCount = (page: Page) => page.evaluate(() => ((window as any).__uploads as unknown[]).length);

/**
 * Points the controller away (up into the empty grey) and measures in the page, frame by frame, how long
 * the label or preview above the hotspot stays: the time until the rectangle above it is all grey.
 */
function holdAfterLeaving(page: Page, aim: number[], above: Rect[]): Promise<number> {
  return page.evaluate(
    ({ aim, above }) =>
      new Promise<number>((resolve) => {
        const controller = (window as any).__xrDevice.controllers.right;
        controller.quaternion.set(...aim);
        const left = performance.now();
        const callbacks = (window as any).__vrSyncFrameCallbacks as Array<() => void>;
        const tick = () => {
          const counts = (window as any).__readView(above, [], 28) as number[][];
          const elapsed = performance.now() - left;
          if (counts.every((c) => c[0] === 0) || elapsed > 20_000) {
            callbacks.splice(callbacks.indexOf(tick), 1);
            resolve(elapsed);
          }
        };
        callbacks.push(tick);
      }),
    { aim, above },
  );
}

describe("hover labels and scene previews in a headset", () => {
  it("shows each kind's label or preview just above it, keeps it 300 ms after the pointer leaves, and nothing where the kind has none", async () => {
    const { page, errors } = await open("index.html");
    const seen: Array<{ kind: string; shows: Shown; grew: boolean }> = [];
    for (const [index, row] of ROWS.entries()) {
      const yaw = rowYaw(index);
      // Look at the hotspot with the controller pointed above it, at nothing.
      await pose(page, [yaw, 0], direction(yaw, 35));
      const around = row.around ?? AROUND;
      const resting = await steadyCount(page, around);
      const from = await uploadCount(page);
      await pose(page, [yaw, 0], direction(yaw, 0));
      // A pointed-at hotspot grows by 1.15 (its area by a third); one that cannot be pointed at does not.
      const grown = async () => (await readView(page, around))[0] > resting * 1.2;
      let grew = false;
      if (row.pointable) {
        await expect.poll(grown).toBe(true);
        grew = true;
      }
      if (row.shows) {
        await expect.poll(async () => (await hoverUploads(page, from)).length).toBeGreaterThan(0);
        // Drawn just above the hotspot.
        await expect.poll(async () => (await readView(page, ABOVE))[0] / rectArea(ABOVE)).toBeGreaterThan(0.6);
        if ("preview" in row.shows) {
          // The card shows the scene's own picture: the plant floor's colour bands.
          const bands = PALETTE_B.bands.map(hexToRgb);
          const counts = (await readView(page, PICTURE, bands, 40)).slice(1);
          expect(counts.filter((n) => n > 10).length, "bands of the target's picture").toBeGreaterThanOrEqual(3);
        }
        if (SHOTS) await page.screenshot({ path: join(SHOTS, `vr-hover-${index}.png`) });
        const held = await holdAfterLeaving(page, aimRotation(direction(yaw, 35)), ABOVE);
        expect(held, row.kind).toBeGreaterThan(300);
        expect(held, row.kind).toBeLessThan(20_000);
      } else {
        await frames(page, 20);
        if (!row.pointable) grew = await grown();
      }
      seen.push({ kind: row.kind, shows: await shownSince(page, from), grew });
    }
    expect(seen).toEqual(ROWS.map((row) => ({ kind: row.kind, shows: row.shows, grew: row.pointable })));
    expect(errors).toEqual([]);
    await page.context().close();
  });
  it("follows the gaze in desktop stereo: the same label or preview for each kind, and the reticles light on what can be pointed at", async () => {
    const { page, errors } = await open("index.html", false);
    const targeted = () => page.evaluate(() => document.querySelector("#desktopVrReticles .stereo-reticle.targeted") !== null);
    const seen: Array<{ kind: string; shows: Shown; targeted: boolean }> = [];
    for (const [index, row] of ROWS.entries()) {
      const from = await uploadCount(page);
      await page.evaluate((yaw) => (window as any).__vrSyncViewHooks.setView({ yaw, pitch: 0 }), rowYaw(index));
      // A hotspot coming into view pops in from nothing, so the reticles may go dark for a frame: one that
      // can be pointed at must light them, one that cannot must leave them dark.
      if (row.pointable) await expect.poll(targeted).toBe(true);
      if (row.shows) await expect.poll(async () => (await hoverUploads(page, from)).length).toBeGreaterThan(0);
      else await frames(page, 20);
      seen.push({ kind: row.kind, shows: await shownSince(page, from), targeted: row.pointable || (await targeted()) });
    }
    expect(seen).toEqual(ROWS.map((row) => ({ kind: row.kind, shows: row.shows, targeted: row.pointable })));
    expect(errors).toEqual([]);
    await page.context().close();
  });
});

/** Direction from the head to the assistant toggle at the start of a VR stay (head looking along −Z). */
function toggleDirection(): THREE.Vector3 {
  const { width } = dockSize(dockTiles(false).length);
  const { pitch, yawOffset } = dockPlacement(undefined);
  const dock = new THREE.Object3D();
  dock.position.copy(direction(yawOffset, pitch).multiplyScalar(VR_DOCK.distance));
  dock.lookAt(0, 0, 0);
  dock.updateMatrixWorld();
  // One gap and half a tile beyond the dock's right end.
  return dock.localToWorld(new THREE.Vector3(width / 2 + VR_DOCK.gap + VR_DOCK.tile / 2, 0, 0));
}

describe("the assistant toggle in a headset", () => {
  /** Pixels of the whole view in the toggle's idle, active and error colours, and of the dock's glass. */
  const toggleColours = async (page: Page) => {
    const [, idle, active, error, glass] = await readView(page, [[0, 0, 1, 1]], [...TOGGLE_COLOURS, DOCK_GLASS], 24);
    // Below the navigation point (amber too) that shows higher up.
    const [, lit] = await readView(page, [[0, 0.45, 1, 1]], [TILE_LIT], 24);
    return { idle: idle > 150, active: active > 150, error: error > 150, dock: glass > 1000, tileLit: lit > 1500 };
  };
  const calls = (page: Page) => page.evaluate(() => [...((window as any).AiBot?.calls ?? [])]);

  it("is there only with the plug-in, at the dock's end in the plug-in's state colour, and starts and stops it", async () => {
    // Without the plug-in the dock has no toggle.
    const bare = await open("index.html");
    await pose(bare.page, [0, -30], toggleDirection());
    await expect.poll(() => toggleColours(bare.page)).toEqual({ idle: false, active: false, error: false, dock: true, tileLit: false });
    await frames(bare.page, 10);
    expect(await toggleColours(bare.page)).toEqual({ idle: false, active: false, error: false, dock: true, tileLit: false });
    expect(bare.errors).toEqual([]);
    await bare.page.context().close();

    const { page, errors } = await open("assistant/index.html");
    // Looking down at the dock, the controller on the toggle beyond its last tile.
    await pose(page, [0, -30], toggleDirection());
    await expect.poll(() => toggleColours(page)).toEqual({ idle: true, active: false, error: false, dock: true, tileLit: false });
    if (SHOTS) await page.screenshot({ path: join(SHOTS, "vr-assistant-idle.png") });
    await pressTrigger(page, "right");
    expect(await calls(page)).toEqual(["start"]);
    await expect.poll(() => toggleColours(page)).toEqual({ idle: false, active: true, error: false, dock: true, tileLit: false });
    // While a conversation is on, the toggle pulses: its drawn size swings.
    const sizes: number[] = [];
    await expect
      .poll(async () => {
        sizes.push((await readView(page, [[0, 0, 1, 1]], [TOGGLE_COLOURS[1]], 24))[1]);
        return Math.max(...sizes) / Math.max(1, Math.min(...sizes));
      }, { timeout: 15_000, interval: 100 })
      .toBeGreaterThan(1.15);
    await pressTrigger(page, "right");
    expect(await calls(page)).toEqual(["start", "stop"]);
    await expect.poll(() => toggleColours(page)).toEqual({ idle: true, active: false, error: false, dock: true, tileLit: false });
    // In its error state the toggle turns red and can still be chosen.
    await page.evaluate(() => {
      (window as any).AiBot.state = "error";
    });
    await expect.poll(() => toggleColours(page)).toEqual({ idle: false, active: false, error: true, dock: true, tileLit: false });
    await pressTrigger(page, "right");
    expect(await calls(page)).toEqual(["start", "stop", "start"]);
    await frames(page, 5);
    expect(await toggleColours(page)).toEqual({ idle: false, active: false, error: true, dock: true, tileLit: false });
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
