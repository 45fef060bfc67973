// The exported player page swapping the light panorama for the full one while the visitor pans: the
// full picture goes to the GPU a strip per frame, never whole in one task, and what the view shows
// afterwards is exactly what a whole upload of the same picture shows.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { STRIP_BYTES } from "../player/core/stripUpload";
import { launchChromium, openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const FULL = { width: 8192, height: 4096 };
const SCENE = "scene-swap";
const ZOOMED_FOV = 40;

let work: string;
let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-strip-upload-"));
  const out = join(work, "out");
  mkdirSync(join(out, "assets"), { recursive: true });
  // A gradient down the picture crossed by thin dark rows and columns: a strip copied to the wrong
  // rows, or a row missed, changes what the view shows.
  const rows: string[] = [];
  for (let y = 5; y < FULL.height; y += 37) rows.push(`rectangle 0,${y} ${FULL.width - 1},${y + 3}`);
  const columns: string[] = [];
  for (let x = 11; x < FULL.width; x += 53) columns.push(`rectangle ${x},0 ${x + 2},${FULL.height - 1}`);
  const full = join(work, "full.jpg");
  const light = join(work, "light.jpg");
  execFileSync("convert", [
    "-size", `${FULL.width}x${FULL.height}`, "gradient:#f0d040-#2040c0",
    "-fill", "rgba(0,0,0,0.55)", "-draw", rows.join(" "),
    "-fill", "rgba(160,0,60,0.5)", "-draw", columns.join(" "),
    "-quality", "85", full,
  ]);
  execFileSync("convert", [full, "-resize", "4096x2048", "-quality", "85", light]);

  const assets: Asset[] = [
    { id: "asset-panorama-full", name: "full.jpg", kind: "panorama", relativePath: "assets/full.jpg", mimeType: "image/jpeg", filePath: full },
    { id: "asset-panorama-light", name: "light.jpg", kind: "panorama", relativePath: "assets/light.jpg", mimeType: "image/jpeg", filePath: light },
  ];
  const project: TourProject = createSampleProject();
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.assets = assets;
  // One scene with nothing drawn over the panorama, so two pages' frames can be compared pixel by pixel.
  project.scenes = [{ ...project.scenes[0], id: SCENE, panoramaAssetId: "asset-panorama-full", initialView: { yaw: 10, pitch: 0, fov: 75 }, hotspots: [] }];
  project.settings = { ...project.settings, startSceneId: SCENE };
  for (const asset of assets) execFileSync("cp", [asset.filePath!, join(out, "assets", packageFileName(asset))]);
  writeFileSync(
    join(out, "index.html"),
    createStandaloneTourPlayer(project, { panoramaVariants: { "asset-panorama-full": { light: "asset-panorama-light" } } }),
  );
  server = await startStaticServer(out);
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

interface Upload {
  call: "texImage2D" | "texSubImage2D" | "texStorage2D";
  width: number;
  height: number;
  y: number;
  /** Which task the call ran in. */
  task: number;
}

/** Records every texture upload's size, rows and task (calls in one task share a number). */
function recordUploads(): void {
  const uploads: Upload[] = [];
  (window as any).__uploads = uploads;
  let task = 0;
  let inTask = false;
  const taskNumber = () => {
    if (!inTask) {
      inTask = true;
      task += 1;
      // Microtasks run when the task's script is done: the next call belongs to another task.
      queueMicrotask(() => {
        inTask = false;
      });
    }
    return task;
  };
  const proto = WebGL2RenderingContext.prototype as any;
  for (const call of ["texImage2D", "texSubImage2D", "texStorage2D"] as const) {
    const original = proto[call];
    proto[call] = function (...args: any[]) {
      const source = args[args.length - 1];
      let size: [number, number, number];
      if (call === "texStorage2D") size = [args[3], args[4], 0];
      else if (call === "texSubImage2D") size = args.length >= 9 ? [args[4], args[5], args[3]] : [source?.width ?? 0, source?.height ?? 0, args[3]];
      else size = args.length >= 9 ? [args[3], args[4], 0] : [source?.width ?? 0, source?.height ?? 0, 0];
      uploads.push({ call, width: size[0], height: size[1], y: size[2], task: taskNumber() });
      return original.apply(this, args);
    };
  }
}

/** The whole view as RGBA bytes, read right after the frame is drawn with the given view. */
async function viewPixels(page: Page, view: { yaw: number; pitch: number; fov: number }): Promise<Buffer> {
  await page.evaluate((v) => (window as any).__vrSyncViewHooks.setView(v), view);
  const read = () =>
    page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const canvas = document.getElementById("viewer") as HTMLCanvasElement;
          const callbacks = (window as any).__vrSyncFrameCallbacks as Array<() => void>;
          const probe = document.createElement("canvas");
          const take = () => {
            callbacks.splice(callbacks.indexOf(take), 1);
            probe.width = canvas.width;
            probe.height = canvas.height;
            const context = probe.getContext("2d")!;
            context.drawImage(canvas, 0, 0);
            const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
            let text = "";
            for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
            resolve(btoa(text));
          };
          callbacks.push(take);
          // The frame loop draws on demand: ask for one.
          (window as any).__vrSyncViewHooks.setView((window as any).__vrSyncViewHooks.getView());
        }),
    );
  // One frame to apply the view, the next to read it.
  await read();
  return Buffer.from(await read(), "base64");
}

function differingPixels(a: Buffer, b: Buffer): number {
  expect(a.length).toBe(b.length);
  let count = 0;
  for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count += 1;
  return count;
}

/** Drags across the view in the page, a move every frame, until `stop()` is called from outside. */
function startDrag(): void {
  const target = document.elementFromPoint(640, 360) ?? document.body;
  const send = (kind: string, x: number) => {
    const init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: 360, button: 0, buttons: kind === "up" ? 0 : 1 };
    target.dispatchEvent(new PointerEvent(`pointer${kind}`, { ...init, pointerId: 1, pointerType: "mouse", isPrimary: true }));
    target.dispatchEvent(new MouseEvent(`mouse${kind}`, init));
  };
  let x = 640;
  let direction = -1;
  let dragging = true;
  (window as any).__stopDrag = () => {
    dragging = false;
  };
  send("down", x);
  const tick = () => {
    if (!dragging) {
      send("up", x);
      return;
    }
    x += direction * 4;
    if (x < 440 || x > 840) direction = -direction;
    send("move", x);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

const fullUploads = (uploads: Upload[]) => uploads.filter((u) => u.width === FULL.width && u.call !== "texStorage2D");
const VIEWS = [
  { yaw: 10, pitch: 0, fov: ZOOMED_FOV },
  { yaw: 130, pitch: 55, fov: ZOOMED_FOV },
  { yaw: -100, pitch: -62, fov: ZOOMED_FOV },
];

describe("player page: the full panorama replacing the light one", () => {
  it("goes up a strip per frame while the view pans, and then shows exactly what a whole upload shows", async () => {
    const swapped = await openPlayer(browser, `${server.url}index.html`, recordUploads);
    const whole = await openPlayer(browser, `${server.url}index.html#scene=${SCENE}&view=10,0,${ZOOMED_FOV}`, recordUploads);
    try {
      await waitForPanorama(swapped.page);
      // The window needs no more than the light picture: the full one is not loaded yet.
      expect(fullUploads(await swapped.page.evaluate(() => (window as any).__uploads as Upload[]))).toEqual([]);

      // Zoomed in, the view needs the full picture; it arrives while the visitor drags.
      await swapped.page.evaluate((fov) => (window as any).__vrSyncViewHooks.setView({ fov }), ZOOMED_FOV);
      await swapped.page.evaluate(startDrag);
      const strips = Math.ceil(FULL.height / Math.floor(STRIP_BYTES / (FULL.width * 4)));
      await expect
        .poll(async () => fullUploads(await swapped.page.evaluate(() => (window as any).__uploads as Upload[])).length, { timeout: 90_000, interval: 200 })
        .toBe(strips);
      await swapped.page.evaluate(() => (window as any).__stopDrag());

      const uploads = fullUploads(await swapped.page.evaluate(() => (window as any).__uploads as Upload[]));
      // Strips only, within the budget, top to bottom, and never two in one task.
      expect(uploads.every((u) => u.call === "texSubImage2D" && u.width * u.height * 4 <= STRIP_BYTES)).toBe(true);
      expect(uploads.map((u) => u.y)).toEqual(uploads.map((_, i) => i * uploads[0].height));
      expect(uploads.reduce((rows, u) => rows + u.height, 0)).toBe(FULL.height);
      expect(new Set(uploads.map((u) => u.task)).size).toBe(uploads.length);

      await waitForPanorama(whole.page);
      // The other page shows the full picture from the start, uploaded whole.
      const wholeUploads = fullUploads(await whole.page.evaluate(() => (window as any).__uploads as Upload[]));
      expect(wholeUploads.map((u) => [u.call, u.height])).toEqual([["texImage2D", FULL.height]]);

      for (const view of VIEWS) {
        // The swap shows once the last strip is in; until then the light picture may still show.
        await expect
          .poll(async () => differingPixels(await viewPixels(swapped.page, view), await viewPixels(whole.page, view)), {
            timeout: 30_000,
            interval: 100,
          })
          .toBe(0);
      }
      expect(swapped.errors).toEqual([]);
      expect(whole.errors).toEqual([]);
    } finally {
      await swapped.page.close();
      await whole.page.close();
    }
  }, 240_000);
});
