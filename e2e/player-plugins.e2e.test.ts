// The page's plug-in side: the sync and assistant loaders, the hooks the runtime offers them, and what
// reaches the page from a plug-in or the address (always as text).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { createSampleProject, packageFileName } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { waitForPanorama } from "./fixtures/playerBrowser";
import { servedPages } from "./support/servedPages";

// A stand-in for the separately supplied sync plug-in: it answers with markup, and uses the hooks.
const FAKE_SYNC = `
export const VRSync = {
  init(options) { window.__syncInit = options; },
  async startHost() {
    window.__frames = 0;
    window.__vrSyncFrameCallbacks.push(() => { window.__frames += 1; });
    return "<i>42</i>";
  },
  async joinViewer(session) {
    return session + "<b>!</b>";
  },
};
`;

const pages = servedPages("orbisk-plugins-", async (work) => {
  mkdirSync(join(work, "assets"));
  mkdirSync(join(work, "vr-sync-plugin", "src"), { recursive: true });
  writeFileSync(join(work, "vr-sync-plugin", "src", "index.js"), FAKE_SYNC);
  writeFileSync(join(work, "vr-sync-plugin", "src", "firebase-config.js"), 'export const firebaseConfig = { projectId: "test" };');

  const project = createSampleProject();
  // The sample opens with a welcome page; these checks start in the tour itself.
  project.welcomePage = { ...project.welcomePage, enabled: false };
  const panorama = { id: "asset-panorama-p", name: "p.jpg", kind: "panorama" as const, relativePath: "assets/p.jpg", mimeType: "image/jpeg", filePath: join(work, "src.jpg") };
  writePanorama(panorama.filePath, 1024, 512, PALETTE_A);
  writePanorama(join(work, "assets", packageFileName(panorama)), 1024, 512, PALETTE_A);
  project.assets = [panorama];
  project.scenes = project.scenes.map((s) => ({ ...s, panoramaAssetId: panorama.id, hotspots: [] }));
  project.scenes[0].name = '<img src=x onerror="window.__injected=1">Lobby & "friends"';
  project.aiBot = { ...project.aiBot, enabled: true, apiKey: "never-shown" };
  writeFileSync(join(work, "index.html"), createStandaloneTourPlayer(project, { includeVrSync: true }));
});

async function open(query: string): Promise<{ page: Page; console: string[] }> {
  const page = await pages.browser.newPage({ viewport: { width: 1024, height: 640 } });
  const messages: string[] = [];
  page.on("console", (message) => messages.push(message.text()));
  await page.goto(`${pages.server.url}index.html${query}`, { waitUntil: "domcontentloaded" });
  await waitForPanorama(page);
  return { page, console: messages };
}

describe("plug-in loaders and hooks", () => {
  it("joins as viewer: the badge shows the session and the plug-in's answer as text; the view hook clamps", async () => {
    const { page, console } = await open("?vrsync=viewer&session=%3Cb%3Es1%3C%2Fb%3E");
    try {
      const badge = page.locator("div[role=status]", { hasText: "VR Sync" });
      await expect.poll(() => badge.textContent()).toBe("VR Sync VIEWER - synced to <b>s1</b><b>!</b>");
      expect(await badge.locator("b").count()).toBe(0);
      expect(await page.evaluate(() => (window as any).__syncInit)).toEqual({ firebaseConfig: { projectId: "test" } });
      // What a viewer does with the view hooks: numbers only, pitch and fov kept within the view limits.
      await page.evaluate(() => (window as any).__vrSyncViewHooks.setView({ yaw: 33, pitch: -200, fov: 10 }));
      await page.evaluate(() => (window as any).__vrSyncViewHooks.setView({ yaw: "90", pitch: Number.NaN }));
      expect(await page.evaluate(() => (window as any).__vrSyncViewHooks.getView())).toEqual({ yaw: 33, pitch: -75, fov: 38 });
      // The assistant plug-in is not beside this page: the console says so and the tour plays on.
      await expect.poll(() => console.some((m) => m.startsWith("AI Bot plugin failed to load (is ai-bot-plugin/ present next to this file?)"))).toBe(true);
      expect(await page.isHidden("#error")).toBe(true);
      // A shared link never carries the sync role or session along.
      const shared = await page.evaluate(() => (window as any).__tourPlayer.shareUrlForCurrentView());
      expect(shared).not.toMatch(/vrsync|session/);
      expect(shared).toContain("#scene=scene-lobby&view=33,-75,38");
    } finally {
      await page.close();
    }
  });

  it("starts as host: the code shows as text and frame callbacks run every frame", async () => {
    const { page } = await open("?vrsync=host");
    try {
      const badge = page.locator("div[role=status]", { hasText: "VR Sync" });
      await expect.poll(() => badge.textContent()).toBe("VR Sync HOST - code: <i>42</i>");
      const before = await page.evaluate(() => (window as any).__frames);
      // Frame callbacks keep coming; a busy machine may space them out, so wait for the count to grow.
      await expect.poll(() => page.evaluate(() => (window as any).__frames), { timeout: 5_000 }).toBeGreaterThan(before + 2);
      expect(await page.evaluate(() => (window as any).__aiBotHooks.getActiveScene().id)).toBe("scene-lobby");
    } finally {
      await page.close();
    }
  });

  it("loads no sync file without a sync role, and shows document text as text", async () => {
    const requestsBefore = pages.server.requests.length;
    const { page } = await open("?vrsync=spectator");
    try {
      await page.waitForTimeout(300);
      expect(pages.server.requests.slice(requestsBefore).filter((path) => path.startsWith("/vr-sync-plugin/"))).toEqual([]);
      expect(await page.textContent("#sceneName")).toBe('<img src=x onerror="window.__injected=1">Lobby & "friends"');
      expect(await page.locator("#sceneName img").count()).toBe(0);
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(await page.content()).not.toContain("never-shown");
    } finally {
      await page.close();
    }
  });
});
