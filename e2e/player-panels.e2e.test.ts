// The information panel in headless Chromium: each main kind of content, text kept as text, the gallery,
// Escape with focus return, and fifty model panels in a row with the tour's own view still drawing.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, SAMPLE_MODEL_DATA_URL, type Asset, type Hotspot, type TourProject } from "../model";
import { colourAt, colourDistance, PALETTE_A, plainPalette, writePanorama } from "./fixtures/panoramas";
import { launchChromium, openPlayer, recordTwoColourWebm, sampleView, waitForPanorama } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

let work: string;
let browser: Browser;
let server: StaticServer;
const shotDir = join(process.cwd(), "build", "screenshots");

const PDF = `%PDF-1.1
1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj
2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj
3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj
trailer<</Root 1 0 R>>
%%EOF
`;

function asset(id: string, name: string, kind: Asset["kind"], mimeType: string): Asset {
  return { id, name, kind, mimeType, relativePath: `assets/${name}` };
}

const hotspot = (fields: Partial<Hotspot>): Hotspot => ({ id: "h", type: "info", label: "", position: { yaw: 0, pitch: 0 }, ...fields }) as Hotspot;

const HOSTILE = '<img src=x onerror="window.__injected=1">';
const PANELS: Record<string, Hotspot> = {
  info: hotspot({
    id: "h-info",
    title: `${HOSTILE}Safety`,
    description: "Wear **gloves** and *goggles*.\n\n- [bad](javascript:void)\n- [good](example.com)\n\n<b>tag</b>",
    linkUrl: "example.com/more",
    linkLabel: `${HOSTILE}More`,
    imageAssetId: "asset-picture-1",
  }),
  gallery: hotspot({
    id: "h-gallery", type: "image", title: "Photos", assetId: "asset-missing",
    gallery: [{ assetId: "asset-picture-1", caption: `${HOSTILE}First` }, { assetId: "asset-picture-2", caption: "" }, { assetId: "nowhere", caption: "x" }],
    popupSize: "large",
  }),
  video: hotspot({ id: "h-video", type: "video", assetId: "asset-video", muted: true, loop: true, popupSize: "small" }),
  audio: hotspot({ id: "h-audio", type: "audio", title: "Sound", assetId: "asset-video" }),
  document: hotspot({ id: "h-doc", type: "document", title: "Manual", assetId: "asset-pdf", startPage: 3 }),
  model: hotspot({ id: "h-model", type: "object", title: "Engine", assetId: "asset-qled-tv-model", autoRotate: false }),
};

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-panels-"));
  mkdirSync(join(work, "assets"));
  mkdirSync(shotDir, { recursive: true });
  browser = await launchChromium();
  const project: TourProject = createSampleProject();
  // The sample opens with a welcome page; these checks start in the tour itself.
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.name = "Panel check";
  const assets = [
    asset("asset-panorama-a", "a.jpg", "panorama", "image/jpeg"),
    asset("asset-picture-1", "p1.jpg", "image", "image/jpeg"),
    asset("asset-picture-2", "p2.jpg", "image", "image/jpeg"),
    asset("asset-video", "v.webm", "video", "video/webm"),
    asset("asset-pdf", "manual.pdf", "document", "application/pdf"),
    asset("asset-qled-tv-model", "model.glb", "object", "model/gltf-binary"),
  ];
  const file = (a: Asset) => join(work, "assets", packageFileName(a));
  writePanorama(file(assets[0]), 1024, 512, PALETTE_A);
  writePanorama(file(assets[1]), 400, 200, plainPalette("#2563eb"));
  writePanorama(file(assets[2]), 400, 200, plainPalette("#db2777"));
  writeFileSync(file(assets[3]), await recordTwoColourWebm(browser, ["#ff0000", "#0000ff"], 256, 128));
  writeFileSync(file(assets[4]), PDF);
  writeFileSync(file(assets[5]), Buffer.from(SAMPLE_MODEL_DATA_URL.slice(SAMPLE_MODEL_DATA_URL.indexOf(",") + 1), "base64"));
  // Every asset has its package file; the page form points at it.
  project.assets = assets.map((a) => ({ ...a, filePath: file(a) }));
  project.scenes = project.scenes.map((s) => ({ ...s, panoramaAssetId: "asset-panorama-a", hotspots: [] }));
  project.scenes[0].hotspots = [{ ...PANELS.document }];
  writeFileSync(join(work, "index.html"), await createProbePlayerPage(project));
  server = await startStaticServer(work);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function openTour(): Promise<{ page: Page; errors: string[] }> {
  const opened = await openPlayer(browser, `${server.url}index.html`);
  await waitForPanorama(opened.page);
  return opened;
}

function showPanel(page: Page, which: string): Promise<void> {
  return page.evaluate((h) => (window as any).__playerProbe.services.panel.showPanel(h), PANELS[which]);
}

describe("information panel", () => {
  it("shows each kind of content, with every text from the tour as text", async () => {
    const { page, errors } = await openTour();
    try {
      await showPanel(page, "info");
      expect(await page.textContent(".message-top strong")).toBe(`${HOSTILE}Safety`);
      expect(await page.getAttribute("#message", "class")).toBe("size-medium");
      expect(await page.innerHTML(".message-body")).toBe(
        '<p>Wear <strong>gloves</strong> and <em>goggles</em>.</p><ul><li>bad</li><li><a href="https://example.com/" target="_blank" rel="noopener">good</a></li></ul><p>&lt;b&gt;tag&lt;/b&gt;</p>',
      );
      expect(await page.textContent(".message-link")).toBe(`${HOSTILE}More`);
      expect(await page.getAttribute(".message-link", "href")).toBe("https://example.com/more");
      expect(await page.getAttribute(".message-link", "rel")).toBe("noopener");
      expect(await page.isVisible(".message-picture")).toBe(true);
      await page.screenshot({ path: join(shotDir, "panel-info-dark.png") });

      await showPanel(page, "gallery");
      expect(await page.getAttribute("#message", "class")).toBe("size-large");
      expect(await page.textContent(".message-gallery-count")).toBe("1 / 2");
      expect(await page.textContent(".message-gallery-caption")).toBe(`${HOSTILE}First`);
      await page.click(".message-gallery-nav.next");
      expect(await page.textContent(".message-gallery-count")).toBe("2 / 2");
      expect(await page.isHidden(".message-gallery-caption")).toBe(true);
      await page.click(".message-gallery-nav.next");
      expect(await page.textContent(".message-gallery-count")).toBe("1 / 2");
      // A short swipe does nothing; a long one to the left shows the next picture.
      const box = (await page.locator(".message-gallery-image").boundingBox())!;
      for (const [travel, expected] of [[-30, "1 / 2"], [-60, "2 / 2"], [60, "1 / 2"]] as const) {
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.mouse.move(box.x + box.width / 2 + travel, box.y + box.height / 2, { steps: 4 });
        await page.mouse.up();
        expect(await page.textContent(".message-gallery-count")).toBe(expected);
      }
      await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
      await page.screenshot({ path: join(shotDir, "panel-gallery-light.png") });
      await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));

      await showPanel(page, "video");
      expect(await page.getAttribute("#message", "class")).toBe("size-small");
      const video = await page.evaluate(() => {
        const v = document.querySelector("#message video") as HTMLVideoElement;
        return { controls: v.controls, loop: v.loop, muted: v.muted, inline: v.playsInline, src: new URL(v.src).pathname };
      });
      expect(video).toEqual({ controls: true, loop: true, muted: true, inline: true, src: "/assets/asset-video-v.webm" });
      // The body falls back to the file's name, as plain text.
      expect(await page.textContent(".message-body")).toBe("v.webm");

      await showPanel(page, "audio");
      expect(await page.evaluate(() => (document.querySelector("#message audio") as HTMLAudioElement).controls)).toBe(true);

      await showPanel(page, "document");
      expect(await page.getAttribute(".document-frame", "src")).toMatch(/manual\.pdf#page=3$/);
      await page.click(".document-fullscreen");
      expect(await page.textContent(".document-fullscreen")).toBe("Cancel");
      expect(await page.getAttribute("#message", "class")).toContain("document-fullscreen-open");
      await page.click(".document-fullscreen");
      expect(await page.textContent(".document-fullscreen")).toBe("Full screen");

      await showPanel(page, "model");
      await page.waitForSelector(".model-explode:not([hidden])", { timeout: 30_000 });
      expect(await page.textContent(".model-explode-toggle")).toBe("Show exploded view");
      await page.click(".model-explode-toggle");
      expect(await page.textContent(".model-explode-toggle")).toBe("Show assembled view");
      const zoomBefore = await page.evaluate(() => (document.querySelector(".model-stage") as any).vrSyncHooks.getState().zoom);
      await page.click(".model-zoom-in");
      const state = await page.evaluate(() => (document.querySelector(".model-stage") as any).vrSyncHooks.getState());
      expect(state.zoom).toBeCloseTo(zoomBefore - 0.4, 5);
      expect(state.exploded).toBe(true);
      await page.focus(".model-canvas");
      await page.keyboard.press("ArrowRight");
      const turned = await page.evaluate(() => (document.querySelector(".model-stage") as any).vrSyncHooks.getState().rotationY);
      expect(turned).toBeCloseTo(state.rotationY + 0.15, 5);
      await page.click(".model-fullscreen");
      expect(await page.getAttribute("#message", "class")).toContain("model-fullscreen-open");
      await page.waitForTimeout(300);
      await page.screenshot({ path: join(shotDir, "panel-model-fullscreen-dark.png") });
      await page.keyboard.press("Escape");
      expect(await page.isHidden("#message")).toBe(true);
      expect(await page.$(".model-stage")).toBeNull();
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("closes with Escape and gives focus back to what opened it", async () => {
    const { page } = await openTour();
    try {
      await page.focus("#themeToggle");
      await showPanel(page, "info");
      expect(await page.evaluate(() => document.activeElement?.className)).toBe("message-close");
      expect(await page.getAttribute(".message-close", "aria-label")).toBe(`Close ${HOSTILE}Safety`);
      await page.keyboard.press("Escape");
      expect(await page.isHidden("#message")).toBe(true);
      expect(await page.evaluate(() => document.activeElement?.id)).toBe("themeToggle");
      // The close button closes it the same way.
      await showPanel(page, "audio");
      await page.click(".message-close");
      expect(await page.isHidden("#message")).toBe(true);
      // A scene change closes it too.
      await showPanel(page, "info");
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor"));
      expect(await page.isHidden("#message")).toBe(true);
    } finally {
      await page.close();
    }
  });

  it("drops a model that arrives after its panel closed", async () => {
    const { page, errors } = await openTour();
    const path = "/assets/" + packageFileName({ id: "asset-qled-tv-model", name: "model.glb", relativePath: "assets/model.glb", mimeType: "model/gltf-binary" });
    server.delays.set(path, 1500);
    try {
      await showPanel(page, "model");
      // The stage's renderer is up (the load has begun) and the model is still on its way.
      await page.waitForFunction(() => (document.querySelector(".model-canvas") as HTMLCanvasElement | null)?.width !== 300);
      expect(await page.isHidden(".model-explode")).toBe(true);
      await page.keyboard.press("Escape");
      await page.waitForTimeout(2500);
      expect(await page.isHidden("#message")).toBe(true);
      expect(await page.$(".model-stage")).toBeNull();
      expect(errors).toEqual([]);
    } finally {
      server.delays.clear();
      await page.close();
    }
  });

  it("gives each closed model stage's WebGL context back: after fifty model panels the tour still draws", async () => {
    const { page, errors } = await openTour();
    try {
      await page.evaluate(() => {
        (window as any).__mainLost = false;
        document.getElementById("viewer")!.addEventListener("webglcontextlost", () => ((window as any).__mainLost = true));
      });
      for (let i = 0; i < 50; i += 1) {
        await showPanel(page, "model");
        // The stage's renderer exists once it has sized its drawing buffer.
        await page.waitForFunction(() => {
          const canvas = document.querySelector(".model-canvas") as HTMLCanvasElement | null;
          return canvas !== null && canvas.width !== 300;
        }, undefined, { timeout: 30_000 });
        if (i % 2 === 0) await page.keyboard.press("Escape");
        else await page.evaluate(() => (window as any).__playerProbe.services.panel.closeMessagePanel());
      }
      expect(await page.evaluate(() => (window as any).__mainLost)).toBe(false);
      await page.evaluate(() => (window as any).__vrSyncViewHooks.setView({ yaw: 30, pitch: 0, fov: 60 }));
      await sampleView(page, [[0.5, 0.5]]);
      const centre = (await sampleView(page, [[0.5, 0.5]]))[0];
      expect(colourDistance(centre, colourAt(PALETTE_A, 30, 0))).toBeLessThanOrEqual(40);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
    // Fifty stages with a software renderer take a while on a busy machine.
  }, 400_000);
});
