// Media and chrome in headless Chromium: a PDF page drawn by pdf.js where the browser has no PDF viewer,
// the sample's layered model exploded, background music started by the first tap and muted for good,
// the fullscreen button only where fullscreen exists, the first-visit hint once per browser, and the
// chrome at phone and wide sizes in both themes without the badge over the scene menu's toggle.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, SAMPLE_MODEL_DATA_URL, type Asset, type Hotspot, type TourProject } from "../model";
import { PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { launchChromium, openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const require = createRequire(import.meta.url);
let work: string;
let browser: Browser;
let server: StaticServer;
const shotDir = join(process.cwd(), "build", "screenshots");
const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 20_000, interval: 100 });

/** A one-page PDF, 200 x 200 points, white with a blue square from (50, 50) to (150, 150), cross-referenced. */
function bluePdf(): Buffer {
  const content = "0 0 1 rg 50 50 100 100 re f";
  const objects = [
    "<</Type/Catalog/Pages 2 0 R>>",
    "<</Type/Pages/Kids[3 0 R]/Count 1>>",
    "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R/Resources<<>>>>",
    `<</Length ${content.length}>>stream\n${content}\nendstream`,
  ];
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

/** One second of a quiet 440 Hz tone, 8 kHz mono 16-bit WAV. */
function toneWav(): Buffer {
  const rate = 8000;
  const samples = Buffer.alloc(rate * 2);
  for (let i = 0; i < rate; i += 1) samples.writeInt16LE(Math.round(3000 * Math.sin((2 * Math.PI * 440 * i) / rate)), i * 2);
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + samples.length, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(samples.length, 40);
  return Buffer.concat([header, samples]);
}

function asset(id: string, name: string, kind: Asset["kind"], mimeType: string): Asset {
  return { id, name, kind, mimeType, relativePath: `assets/${name}` };
}

const hotspot = (fields: Partial<Hotspot>): Hotspot => ({ id: "h", type: "info", label: "", position: { yaw: 0, pitch: 0 }, ...fields }) as Hotspot;
const DOCUMENT = hotspot({ id: "h-doc", type: "document", title: "Price list", assetId: "asset-pdf", startPage: 4 });
const MODEL = hotspot({ id: "h-model", type: "object", title: "Layers", assetId: "asset-layered-model", autoRotate: false });

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-media-chrome-"));
  mkdirSync(join(work, "assets"));
  mkdirSync(shotDir, { recursive: true });
  const project: TourProject = createSampleProject();
  project.id = `media-chrome-${Date.now()}`;
  project.name = "Media check";
  const assets = [
    asset("asset-panorama-a", "a.jpg", "panorama", "image/jpeg"),
    asset("asset-pdf", "prices.pdf", "document", "application/pdf"),
    asset("asset-layered-model", "layers.glb", "object", "model/gltf-binary"),
    asset("asset-music", "tune.wav", "audio", "audio/wav"),
  ];
  const file = (a: Asset) => join(work, "assets", packageFileName(a));
  writePanorama(file(assets[0]), 1024, 512, PALETTE_A);
  writeFileSync(file(assets[1]), bluePdf());
  writeFileSync(file(assets[2]), Buffer.from(SAMPLE_MODEL_DATA_URL.slice(SAMPLE_MODEL_DATA_URL.indexOf(",") + 1), "base64"));
  writeFileSync(file(assets[3]), toneWav());
  project.assets = assets.map((a) => ({ ...a, filePath: file(a) }));
  // Every scene on the one panorama; a document hotspot makes the page carry pdf.js.
  project.scenes = project.scenes.map((s) => ({ ...s, panoramaAssetId: "asset-panorama-a", hotspots: [] }));
  project.scenes[0].hotspots = [{ ...DOCUMENT, position: { yaw: 170, pitch: -60 } }];
  project.viewer = { ...project.viewer, backgroundAudioAssetId: "asset-music", showHint: true, sceneMenu: true };
  writeFileSync(join(work, "index.html"), await createProbePlayerPage(project));
  // The same tour framed by a page that grants it no fullscreen.
  writeFileSync(join(work, "framed.html"), '<!doctype html><title>Framed</title><iframe src="index.html" allow="fullscreen \'none\'" style="width:1000px;height:640px"></iframe>');
  server = await startStaticServer(work);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function openTour(beforePage?: () => void): Promise<{ page: Page; errors: string[] }> {
  const opened = await openPlayer(browser, `${server.url}index.html`, beforePage);
  await waitForPanorama(opened.page);
  return opened;
}

async function seriousAxeViolations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ path: require.resolve("axe-core/axe.min.js") });
  return page.evaluate(async () => {
    const run = await (window as any).axe.run(document, { resultTypes: ["violations"] });
    return run.violations
      .filter((v: any) => v.impact === "critical" || v.impact === "serious")
      .map((v: any) => `${v.id}: ${v.nodes.map((n: any) => n.target.join(" ")).join(", ")}`);
  });
}

const showPanel = (page: Page, h: Hotspot) => page.evaluate((hs) => (window as any).__playerProbe.services.panel.showPanel(hs), h);

/** The element's pixels as the page shows them (a WebGL canvas included), as RGBA bytes. */
async function shownPixels(page: Page, selector: string): Promise<{ width: number; height: number; data: number[] }> {
  const png = (await page.locator(selector).screenshot()).toString("base64");
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${b64}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: Array.from(context.getImageData(0, 0, image.width, image.height).data) };
  }, png);
}

/** The share of pixels whose colour differs by more than 40 (sum over channels). */
function changedShare(a: { data: number[] }, b: { data: number[] }): number {
  let changed = 0;
  const count = Math.min(a.data.length, b.data.length) / 4;
  for (let i = 0; i < count * 4; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 40) changed += 1;
  }
  return changed / count;
}

/** Waits until two screenshots in a row barely differ (the parts have reached where they are going). */
async function settledPixels(page: Page, selector: string) {
  let last = await shownPixels(page, selector);
  for (let attempt = 0; attempt < 40; attempt += 1) {
    await page.waitForTimeout(400);
    const now = await shownPixels(page, selector);
    if (changedShare(last, now) < 0.002) return now;
    last = now;
  }
  return last;
}

describe("panel media", () => {
  it("draws the document's page with pdf.js where the browser has no PDF viewer of its own", async () => {
    // A phone browser: no built-in PDF viewer, so a frame would stay empty.
    const { page, errors } = await openTour(() => Object.defineProperty(Navigator.prototype, "pdfViewerEnabled", { get: () => false }));
    try {
      await showPanel(page, DOCUMENT);
      expect(await page.$(".document-frame")).toBeNull();
      await page.waitForSelector(".document-page-canvas", { timeout: 60_000 });
      // The page drawn at the stage's width: white margins round the blue square, start page 4 of 1 held at 1.
      const drawn = await page.evaluate(() => {
        const canvas = document.querySelector(".document-page-canvas") as HTMLCanvasElement;
        const context = canvas.getContext("2d")!;
        const at = (fx: number, fy: number) => Array.from(context.getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1).data.slice(0, 3));
        return { width: canvas.width, ratio: canvas.height / canvas.width, centre: at(0.5, 0.5), corner: at(0.1, 0.1), label: canvas.parentElement!.getAttribute("aria-label") };
      });
      expect(drawn.centre).toEqual([0, 0, 255]);
      expect(drawn.corner).toEqual([255, 255, 255]);
      expect(drawn.ratio).toBeCloseTo(1, 2);
      expect(drawn.width).toBeGreaterThan(150);
      expect(drawn.label).toBe("Page 1 of 1");
      // One page: no page buttons.
      expect(await page.isHidden(".document-page-nav")).toBe(true);
      await page.screenshot({ path: join(shotDir, "panel-document-pdfjs-dark.png") });
      expect(await seriousAxeViolations(page)).toEqual([]);
      await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
      await page.screenshot({ path: join(shotDir, "panel-document-pdfjs-light.png") });
      expect(await seriousAxeViolations(page)).toEqual([]);
      await page.click(".document-fullscreen");
      expect(await page.getAttribute("#message", "class")).toContain("document-fullscreen-open");
      await poll(() => page.evaluate(() => (document.querySelector(".document-page-canvas") as HTMLCanvasElement | null)?.width ?? 0)).toBeGreaterThan(drawn.width);
      await page.keyboard.press("Escape");
      expect(await page.isHidden("#message")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("explodes the sample's layered model: the parts move apart, and assembling brings them back", async () => {
    const { page, errors } = await openTour();
    try {
      await showPanel(page, MODEL);
      await page.waitForSelector(".model-explode:not([hidden])", { timeout: 60_000 });
      const assembled = await settledPixels(page, ".model-canvas");
      await page.click(".model-explode-toggle");
      expect(await page.textContent(".model-explode-toggle")).toBe("Show assembled view");
      expect(await page.isVisible(".model-explode-hint")).toBe(true);
      const exploded = await settledPixels(page, ".model-canvas");
      await page.screenshot({ path: join(shotDir, "panel-model-exploded-dark.png") });
      // The camera and the turn are unchanged: only the parts have moved.
      expect(changedShare(assembled, exploded)).toBeGreaterThan(0.03);
      await page.click(".model-explode-toggle");
      const again = await settledPixels(page, ".model-canvas");
      expect(changedShare(assembled, again)).toBeLessThan(0.01);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  }, 180_000);
});

describe("tour chrome", () => {
  it("starts the music at the first tap, and a visitor who muted it keeps it off after a reload", async () => {
    const { page, errors } = await openTour();
    try {
      const music = () => page.evaluate(() => {
        const audio = document.getElementById("backgroundAudio") as HTMLAudioElement;
        return { playing: !audio.paused, volume: audio.volume, label: document.getElementById("audioToggle")!.getAttribute("aria-label") };
      });
      expect(await page.isVisible("#audioToggle")).toBe(true);
      expect(await music()).toEqual({ playing: false, volume: 0.45, label: "Play music" });
      await page.mouse.click(640, 420);
      await poll(music).toEqual({ playing: true, volume: 0.45, label: "Mute music" });
      await page.click("#audioToggle");
      await poll(music).toEqual({ playing: false, volume: 0.45, label: "Play music" });
      expect(await page.evaluate(() => localStorage.getItem("lumoraAudioMuted"))).toBe("1");

      await page.reload();
      await waitForPanorama(page);
      await page.mouse.click(640, 420);
      await page.waitForTimeout(1000);
      expect((await music()).playing).toBe(false);
      await page.click("#audioToggle");
      await poll(music).toEqual({ playing: true, volume: 0.45, label: "Mute music" });
      expect(await page.evaluate(() => localStorage.getItem("lumoraAudioMuted"))).toBe("0");
      // A hidden page pauses it; coming back resumes it, still wanted.
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
      });
      await poll(async () => (await music()).playing).toBe(false);
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
        document.dispatchEvent(new Event("visibilitychange"));
      });
      await poll(async () => (await music()).playing).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("keeps wanting the music when the page hides while its file is still on its way", async () => {
    // The tune arrives late: the start the first tap asks for is still pending when the page hides,
    // and the pause cuts it short. That is no refusal; the music plays once the page is back.
    server.delays.set(`/assets/${packageFileName(asset("asset-music", "tune.wav", "audio", "audio/wav"))}`, 6000);
    const { page, errors } = await openTour();
    try {
      const playing = () => page.evaluate(() => !(document.getElementById("backgroundAudio") as HTMLAudioElement).paused);
      await page.mouse.click(640, 420);
      await poll(playing).toBe(true);
      const state = await page.evaluate(() => {
        const audio = document.getElementById("backgroundAudio") as HTMLAudioElement;
        const before = audio.readyState;
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
        return { before, paused: audio.paused };
      });
      // Still loading when paused (HAVE_NOTHING or HAVE_METADATA), so the pending start was cut short.
      expect(state.before).toBeLessThan(2);
      expect(state.paused).toBe(true);
      await page.waitForTimeout(300);
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
        document.dispatchEvent(new Event("visibilitychange"));
      });
      await poll(playing).toBe(true);
      await poll(() => page.evaluate(() => (document.getElementById("backgroundAudio") as HTMLAudioElement).currentTime > 0)).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      server.delays.clear();
      await page.close();
    }
  });

  it("offers fullscreen where the page may have it and hides the button where it may not", async () => {
    const { page, errors } = await openTour();
    try {
      expect(await page.isVisible("#fullscreenToggle")).toBe(true);
      await page.click("#fullscreenToggle");
      await poll(() => page.getAttribute("#fullscreenToggle", "aria-label")).toBe("Exit fullscreen");
      await page.click("#fullscreenToggle");
      await poll(() => page.getAttribute("#fullscreenToggle", "aria-label")).toBe("Enter fullscreen");
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
    const framed = await browser.newPage({ viewport: { width: 1100, height: 700 } });
    const framedErrors: string[] = [];
    framed.on("pageerror", (error) => framedErrors.push(error.message));
    try {
      await framed.goto(`${server.url}framed.html`);
      const frame = framed.frameLocator("iframe");
      await frame.locator("#loading[hidden]").waitFor({ state: "attached", timeout: 60_000 });
      await expect.poll(() => frame.locator("#themeToggle").isVisible(), { timeout: 20_000 }).toBe(true);
      expect(await frame.locator("#fullscreenToggle").isHidden()).toBe(true);
      expect(framedErrors).toEqual([]);
    } finally {
      await framed.close();
    }
  });

  it("shows the first-visit hint once per browser and lets any input dismiss it", async () => {
    const { page, errors } = await openTour();
    try {
      await poll(() => page.evaluate(() => document.getElementById("lookHint")!.className)).toContain("visible");
      expect(await page.isVisible("#lookHint")).toBe(true);
      expect((await page.innerText("#lookHint")).replace(/\s+/g, " ").trim()).toBe("Drag to look around Click the markers to explore");
      expect(await page.evaluate(() => localStorage.getItem("lumoraLookHintSeen"))).toBe("1");
      await page.screenshot({ path: join(shotDir, "chrome-look-hint-dark.png") });
      await page.keyboard.press("ArrowLeft");
      await poll(() => page.isHidden("#lookHint")).toBe(true);
      await page.reload();
      await waitForPanorama(page);
      await page.waitForTimeout(1500);
      expect(await page.isHidden("#lookHint")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("keeps the badge clear of the scene menu's toggle at phone and wide sizes, in both themes", async () => {
    for (const [width, height] of [[375, 812], [1920, 1080]] as const) {
      const page = await browser.newPage({ viewport: { width, height } });
      try {
        await page.goto(`${server.url}index.html`);
        await waitForPanorama(page);
        await page.waitForSelector("#sceneMenu:not([hidden])", { timeout: 30_000 });
        const boxes = await page.evaluate(() =>
          ["#poweredByBadge", "#sceneMenuToggle", "#sceneMenuList"].map((selector) => {
            const node = document.querySelector(selector) as HTMLElement | null;
            const box = node && !node.hidden ? node.getBoundingClientRect() : null;
            return box && box.width > 0 ? { left: box.left, right: box.right, top: box.top, bottom: box.bottom } : null;
          }),
        );
        const [badge, toggle, list] = boxes;
        const overlaps = (a: typeof badge, b: typeof badge) => Boolean(a && b && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom);
        expect(badge && toggle).toBeTruthy();
        expect(overlaps(badge, toggle)).toBe(false);
        expect(overlaps(badge, list)).toBe(false);
        // Clear of the toggle and the edge of the screen, on one line.
        expect(badge!.right).toBeLessThanOrEqual(width);
        expect(badge!.bottom - badge!.top).toBeLessThan(30);
        for (const theme of ["dark", "light"]) {
          await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
          await page.waitForTimeout(200);
          await page.screenshot({ path: join(shotDir, `chrome-menu-${width}-${theme}.png`) });
        }
        if (width < 721) {
          // Opened on a phone, the list rises above the toggle's row, still clear of the badge.
          await page.click("#sceneMenuToggle");
          await page.waitForSelector("#sceneMenuList:not([hidden])");
          const [openBadge, openList] = await page.evaluate(() =>
            ["#poweredByBadge", "#sceneMenuList"].map((selector) => {
              const box = document.querySelector(selector)!.getBoundingClientRect();
              return { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
            }),
          );
          expect(overlaps(openBadge, openList)).toBe(false);
          await page.screenshot({ path: join(shotDir, "chrome-menu-375-open-light.png") });
        }
      } finally {
        await page.close();
      }
    }
  });
});
