// Driving the exported player page in VR from a test: an emulated Quest 3 (iwer, injected only into the
// test's page), its controllers, the session's frames and the dock's tiles.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import * as THREE from "three";
import type { Browser, Page } from "playwright-core";
import { dockPlacement, dockSize, dockTiles, tileX, VR_DOCK } from "../../player/vr/dockLayout";
import { waitForPanorama } from "../fixtures/playerBrowser";

const iwerSource = readFileSync(createRequire(import.meta.url).resolve("iwer/build/iwer.min.js"), "utf8");

export type Hand = "left" | "right";
export type Direction = [number, number, number];

export interface VrPageOptions {
  /** Only the right controller is connected (the left one would point wherever it was left). */
  rightHandOnly?: boolean;
  /** Runs before the page loads, after the headset is installed (for the test's own init scripts). */
  beforeLoad?: (page: Page) => Promise<void>;
}

/** Opens the page in a new context; with a headset, iwer's Quest 3 replaces the browser's WebXR before the page runs. */
export async function openVrPage(browser: Browser, url: string, headset: boolean, options: VrPageOptions = {}): Promise<{ page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: { width: 1281, height: 720 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  if (headset) {
    await page.addInitScript({ content: iwerSource });
    await page.addInitScript((rightHandOnly) => {
      const IWER = (window as any).IWER;
      const device = new IWER.XRDevice(IWER.metaQuest3, { stereoEnabled: true });
      device.installRuntime({ forceInstall: true });
      if (rightHandOnly) device.controllers.left.connected = false;
      (window as any).__xrDevice = device;
    }, options.rightHandOnly === true);
  }
  await options.beforeLoad?.(page);
  await page.goto(url, { waitUntil: "domcontentloaded" });
  await waitForPanorama(page);
  return { page, errors };
}

export async function waitFor(page: Page, fn: () => boolean, timeout = 30_000): Promise<void> {
  await page.waitForFunction(fn, undefined, { timeout, polling: 50 });
}

/** Lets a number of the session's frames pass (the page's frame loop runs on them). */
export async function frames(page: Page, count: number): Promise<void> {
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

/** Presses the VR button and waits until the immersive session shows. */
export async function enterImmersive(page: Page): Promise<void> {
  await page.click("#enterVr");
  await waitFor(page, () => document.getElementById("tour")?.classList.contains("vr-active") === true);
  await frames(page, 5);
}

/** Points a controller from the headset's position in a direction (x, y, z), as a rotation of −Z. */
export async function aimController(page: Page, hand: Hand, direction: Direction): Promise<void> {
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

/** Pulls and lets go of a controller's trigger, three frames each; returns when it was pulled, in page time. */
export async function pressTrigger(page: Page, hand: Hand): Promise<number> {
  const at = await page.evaluate((hand) => {
    (window as any).__xrDevice.controllers[hand].updateButtonValue("trigger", 1);
    return performance.now();
  }, hand);
  await frames(page, 3);
  await page.evaluate((hand) => (window as any).__xrDevice.controllers[hand].updateButtonValue("trigger", 0), hand);
  await frames(page, 3);
  return at;
}

/** Tilts the headset 30 degrees down, where the dock floats. */
export async function lookDownAtDock(page: Page): Promise<void> {
  await page.evaluate(() => {
    const half = (-30 * Math.PI) / 360;
    (window as any).__xrDevice.quaternion.set(Math.sin(half), 0, 0, Math.cos(half));
  });
}

/** Direction from the head to a dock tile at the start of a VR stay (head looking along −Z). */
export function dockTileDirection(action: string): Direction {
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
