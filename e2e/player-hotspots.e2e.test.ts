// Hotspots in the exported player page, in headless Chromium: every kind renders where it should, a
// navigation hotspot changes scene by click, by touch and by keyboard, and axe finds no serious fault.
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type Hotspot, type TourProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { bandCentreYaw, colourAt, colourDistance, hexToRgb, PALETTE_A, PALETTE_B, writePanorama, type Rgb } from "./fixtures/panoramas";
import { launchChromium, recordTwoColourWebm, sampleView, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const SHOTS = process.env.ORBISK_SCREENSHOTS ?? "";
const CENTRE = bandCentreYaw(6);
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

let work: string;
let browser: Browser;
let server: StaticServer;

function hotspot(fields: Partial<Hotspot> & Pick<Hotspot, "id" | "type">): Hotspot {
  return { label: "", position: { yaw: CENTRE, pitch: 0 }, ...fields } as Hotspot;
}

const at = (dyaw: number, pitch: number) => ({ yaw: CENTRE + dyaw, pitch });

const HOTSPOTS: Hotspot[] = [
  hotspot({ id: "hs-go", type: "navigation", label: "To the floor", position: at(-28, 6), targetSceneId: "scene-plant-floor", labelMode: "always" }),
  hotspot({ id: "hs-info", type: "info", label: "About", position: at(22, 12), description: "Hello", pulse: true, pulseStyle: "ripple", markerShape: "diamond" }),
  hotspot({ id: "hs-sign", type: "info", label: "City", position: at(6, 14), callout: { subtitle: "36 min drive", cardColor: "#0f766e" } }),
  hotspot({
    id: "hs-area", type: "navigation", label: "Doorway", labelMode: "always", position: at(-8, -8), targetSceneId: "scene-plant-floor",
    iconColor: "#22c55e", polygon: [at(-14, -2), at(-2, -2), at(-2, -14), at(-14, -14)],
  }),
  hotspot({ id: "hs-text", type: "text", label: "", text: "EXIT", position: at(30, -6), textColor: "#ffffff", textBackground: "#111827", textSize: 40 }),
  hotspot({ id: "hs-pointer", type: "navigation", label: "Upstairs", position: at(-38, -6), navigationStyle: "pointer", targetSceneId: "scene-plant-floor" }),
  hotspot({ id: "hs-arrow", type: "navigation", label: "Ahead", position: at(0, -28), navigationStyle: "arrow", iconColor: "#ff00ff", iconSize: 72, targetSceneId: "scene-plant-floor" }),
  hotspot({ id: "hs-ring", type: "navigation", label: "", position: at(16, -22), navigationStyle: "move", targetSceneId: "scene-plant-floor" }),
  hotspot({ id: "hs-tv", type: "video", label: "Screen", position: at(40, 8), onWall: true, assetId: "asset-video-tv", loop: true, muted: true, autoplay: true, iconSize: 72 }),
  hotspot({ id: "hs-behind", type: "image", label: "Behind you", position: at(180, 0) }),
];

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-hotspots-"));
  const out = join(work, "out");
  mkdirSync(join(out, "assets"), { recursive: true });
  browser = await launchChromium();
  const src = (name: string) => join(work, name);
  writePanorama(src("a.jpg"), 2048, 1024, PALETTE_A);
  writePanorama(src("b.jpg"), 2048, 1024, PALETTE_B);
  writeFileSync(src("tv.webm"), await recordTwoColourWebm(browser, ["#00ff00", "#00ff00"]));
  const project: TourProject = createSampleProject();
  // The sample opens with a welcome page; these checks start in the tour itself.
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.name = "Hotspot check";
  const assets: Asset[] = [
    { id: "asset-panorama-a", name: "a.jpg", kind: "panorama", relativePath: "assets/a.jpg", mimeType: "image/jpeg", filePath: src("a.jpg") },
    { id: "asset-panorama-b", name: "b.jpg", kind: "panorama", relativePath: "assets/b.jpg", mimeType: "image/jpeg", filePath: src("b.jpg") },
    { id: "asset-video-tv", name: "tv.webm", kind: "video", relativePath: "assets/tv.webm", mimeType: "video/webm", filePath: src("tv.webm") },
  ];
  project.assets = assets;
  const [lobby, plant] = project.scenes;
  project.scenes = [lobby, plant];
  lobby.panoramaAssetId = "asset-panorama-a";
  lobby.initialView = { yaw: CENTRE, pitch: 0, fov: 75 };
  lobby.hotspots = HOTSPOTS;
  plant.panoramaAssetId = "asset-panorama-b";
  plant.initialView = { yaw: bandCentreYaw(2), pitch: 0, fov: 60 };
  plant.hotspots = [];
  for (const a of assets) copyFileSync(a.filePath!, join(out, "assets", packageFileName(a)));
  writeFileSync(join(out, "index.html"), createStandaloneTourPlayer(project, {}));
  server = await startStaticServer(out);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function open(options: { touch?: boolean; reducedMotion?: boolean; theme?: "dark" | "light" } = {}): Promise<{ page: Page; errors: string[] }> {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 720 },
    hasTouch: options.touch === true,
    reducedMotion: options.reducedMotion ? "reduce" : "no-preference",
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  if (options.theme) await page.addInitScript((theme) => localStorage.setItem("lumoraTheme", theme), options.theme);
  await page.goto(`${server.url}index.html`, { waitUntil: "domcontentloaded" });
  await waitForPanorama(page);
  await page.waitForSelector('[data-hotspot-id="hs-go"]', { state: "attached" });
  // The first frames with new pictures and shaders are slow in a software renderer.
  await sampleView(page, [[0.5, 0.5]]);
  await sampleView(page, [[0.5, 0.5]]);
  return { page, errors };
}

async function closePage(page: Page): Promise<void> {
  await page.context().close();
}

async function centreOf(page: Page, id: string): Promise<{ x: number; y: number }> {
  const box = await page.locator(`[data-hotspot-id="${id}"]`).boundingBox();
  if (!box) throw new Error(`${id} has no box`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Colours of the page as painted (page elements over the view) at points in CSS pixels. */
async function pagePixels(page: Page, points: Array<{ x: number; y: number }>): Promise<Rgb[]> {
  const png = (await page.screenshot()).toString("base64");
  const reader = await browser.newPage();
  try {
    return await reader.evaluate(
      async ({ png, points }) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d")!;
        context.drawImage(image, 0, 0);
        return points.map(({ x, y }) => {
          const d = context.getImageData(Math.round(x), Math.round(y), 1, 1).data;
          return [d[0], d[1], d[2]] as [number, number, number];
        });
      },
      { png, points },
    );
  } finally {
    await reader.close();
  }
}

async function settle(page: Page): Promise<void> {
  // Entrances take about a second; the wall video needs a frame or two after its first picture.
  await page.waitForTimeout(1500);
}

const sceneName = (page: Page) => page.textContent("#sceneName");

describe("player hotspots", () => {
  it("renders every kind where it belongs, as named buttons, and a dark and a light screenshot", async () => {
    const { page, errors } = await open();
    try {
      await settle(page);
      const buttons = await page.$$eval("#overlay [data-hotspot-id]", (nodes) =>
        nodes.map((node) => ({
          id: node.getAttribute("data-hotspot-id"),
          tag: node.tagName,
          type: (node as HTMLButtonElement).type,
          name: node.getAttribute("aria-label"),
          classes: node.className,
        })),
      );
      const byId = Object.fromEntries(buttons.map((b) => [b.id, b]));
      expect(buttons.every((b) => b.tag === "BUTTON" && b.type === "button" && (b.name ?? "") !== "")).toBe(true);
      expect(byId["hs-go"].name).toBe("Go to: To the floor");
      expect(byId["hs-ring"].name).toBe("Move to: Production Floor");
      expect(byId["hs-sign"].name).toBe("City, 36 min drive");
      expect(byId["hs-sign"].classes).toContain("static");
      expect(byId["hs-area"].name).toBe("Go: Doorway");
      expect(byId["hs-text"].name).toBe("EXIT");
      expect(byId["hs-tv"].classes).toContain("viewer-wall-video-handle");
      expect(byId["hs-info"].classes).toMatch(/viewer-hotspot info label-hover pulse pulse-ripple shape-diamond/);
      expect(byId["hs-behind"].classes).toContain("hs-away");

      // Page elements: the navigation marker's circle is amber; the landmark's card is its colour.
      const go = await centreOf(page, "hs-go");
      const goPixels = await pagePixels(page, [{ x: go.x - 14, y: go.y }, { x: go.x + 14, y: go.y }]);
      expect(Math.min(...goPixels.map((p) => colourDistance(p, hexToRgb("#f59e0b"))))).toBeLessThan(40);
      const card = await page.locator('[data-hotspot-id="hs-sign"] .viewer-landmark-text').boundingBox();
      const [cardPixel] = await pagePixels(page, [{ x: card!.x + card!.width - 6, y: card!.y + card!.height / 2 }]);
      expect(colourDistance(cardPixel, hexToRgb("#0f766e"))).toBeLessThan(40);

      // Drawn in the scene: the floor arrow's magenta chevrons, the highlight's green fill over the
      // photo, and the wall video's green picture.
      const fraction = async (id: string) => {
        const { x, y } = await centreOf(page, id);
        return [x / 1280, y / 720] as [number, number];
      };
      const tv = await fraction("hs-tv");
      const area = await fraction("hs-area");
      const [tvPixel, areaPixel] = await sampleView(page, [tv, [area[0], area[1] + 0.02]]);
      expect(colourDistance(tvPixel, hexToRgb("#00ff00"))).toBeLessThan(70);
      expect(colourDistance(areaPixel, colourAt(PALETTE_A, CENTRE - 8, -8))).toBeGreaterThan(12);
      const arrowBox = await page.locator('[data-hotspot-id="hs-arrow"]').boundingBox();
      const samples: Array<[number, number]> = [];
      for (let dx = -40; dx <= 40; dx += 8) {
        for (let dy = -40; dy <= 40; dy += 8) {
          samples.push([(arrowBox!.x + arrowBox!.width / 2 + dx) / 1280, (arrowBox!.y + arrowBox!.height / 2 + dy) / 720]);
        }
      }
      const arrowPixels = await sampleView(page, samples);
      expect(Math.min(...arrowPixels.map((p) => colourDistance(p, hexToRgb("#ff00ff"))))).toBeLessThan(60);

      // The diamond is a turned square of 78% of the marker's size; a hidden label never shows, even on focus.
      const diamond = await page.$eval('[data-hotspot-id="hs-info"]', (node) => {
        const icon = node.querySelector(".viewer-hotspot-icon") as HTMLElement;
        node.classList.replace("label-hover", "label-hidden");
        (node as HTMLElement).focus();
        return { ratio: icon.offsetWidth / (node as HTMLElement).offsetWidth, label: getComputedStyle(node.querySelector(".viewer-hotspot-label")!).display };
      });
      expect(diamond.ratio).toBeCloseTo(0.78, 1);
      expect(diamond.label).toBe("none");
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());

      if (SHOTS) await page.screenshot({ path: join(SHOTS, "hotspots-dark.png") });
      await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
      await page.hover('[data-hotspot-id="hs-go"]');
      await page.waitForSelector(".hotspot-preview.visible");
      if (SHOTS) {
        await page.screenshot({ path: join(SHOTS, "hotspots-light-preview.png") });
        await page.setViewportSize({ width: 375, height: 740 });
        await page.waitForTimeout(800);
        await page.screenshot({ path: join(SHOTS, "hotspots-light-375.png") });
      }
      expect(errors).toEqual([]);
    } finally {
      await closePage(page);
    }
  });

  it("changes scene from a navigation hotspot by click, and an inert sign does nothing", async () => {
    const { page } = await open();
    try {
      await page.click('[data-hotspot-id="hs-sign"]', { force: true });
      await page.waitForTimeout(300);
      expect(await sceneName(page)).toBe("Welcome Lobby");
      await page.click('[data-hotspot-id="hs-go"]');
      await page.waitForFunction(() => document.getElementById("sceneName")?.textContent === "Production Floor");
      expect(await page.$('[data-hotspot-id="hs-go"]')).toBeNull();
    } finally {
      await closePage(page);
    }
  });

  it("on touch, the first tap shows where the hotspot leads and the second goes there", async () => {
    const { page } = await open({ touch: true });
    try {
      const go = await centreOf(page, "hs-go");
      await page.touchscreen.tap(go.x, go.y);
      await page.waitForSelector(".hotspot-preview.visible");
      expect(await page.textContent(".hotspot-preview span")).toBe("Production Floor");
      expect(await sceneName(page)).toBe("Welcome Lobby");
      await page.touchscreen.tap(go.x, go.y);
      await page.waitForFunction(() => document.getElementById("sceneName")?.textContent === "Production Floor");
    } finally {
      await closePage(page);
    }
  });

  it("is keyboard-operable: Tab goes round from the view's centre, an off-screen one turns the view, Enter goes", async () => {
    const { page } = await open({ reducedMotion: true });
    try {
      const order = await page.$$eval("#overlay > [data-hotspot-id]", (nodes) => nodes.map((n) => n.getAttribute("data-hotspot-id")));
      // From the centre to the right, all the way round.
      expect(order).toEqual(["hs-arrow", "hs-sign", "hs-ring", "hs-info", "hs-text", "hs-tv", "hs-behind", "hs-pointer", "hs-go", "hs-area"]);
      const focused: string[] = [];
      for (let i = 0; i < 7; i += 1) {
        await page.keyboard.press("Tab");
        focused.push((await page.evaluate(() => document.activeElement?.getAttribute("data-hotspot-id"))) ?? "");
      }
      expect(focused).toEqual(order.slice(0, 7));
      // The last of those was behind the visitor: the view has turned to it.
      const view = await page.evaluate(() => (window as any).__vrSyncViewHooks.getView());
      expect(Math.abs(((view.yaw - (CENTRE + 180)) % 360 + 540) % 360 - 180)).toBeLessThan(1);
      await page.waitForFunction(() => !document.querySelector('[data-hotspot-id="hs-behind"]')!.classList.contains("hs-away"));
      const box = await page.locator('[data-hotspot-id="hs-behind"]').boundingBox();
      expect(box!.x).toBeGreaterThan(400);
      expect(box!.x).toBeLessThan(880);
      expect(box!.width).toBeGreaterThanOrEqual(24);
      const outline = await page.evaluate(() => getComputedStyle(document.activeElement!).outlineStyle);
      expect(outline).toBe("solid");
      // On to the navigation marker and go with Enter.
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
      expect(await page.evaluate(() => document.activeElement?.getAttribute("data-hotspot-id"))).toBe("hs-go");
      // The keyboard is shown where it leads, as the mouse is.
      await page.waitForSelector(".hotspot-preview.visible");
      expect(await page.textContent(".hotspot-preview span")).toBe("Production Floor");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("sceneName")?.textContent === "Production Floor");
    } finally {
      await closePage(page);
    }
  });

  it("leaves no GPU object behind across scene changes", async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    // Live WebGL textures and buffers, as the renderer's own counts would show them.
    await page.addInitScript(() => {
      const live = { textures: 0, buffers: 0 };
      (window as any).__live = live;
      const proto = WebGL2RenderingContext.prototype as any;
      for (const [make, drop, key] of [["createTexture", "deleteTexture", "textures"], ["createBuffer", "deleteBuffer", "buffers"]] as const) {
        const create = proto[make];
        const remove = proto[drop];
        proto[make] = function (...args: unknown[]) {
          const made = create.apply(this, args);
          if (made) live[key] += 1;
          return made;
        };
        proto[drop] = function (object: unknown) {
          if (object) live[key] -= 1;
          return remove.call(this, object);
        };
      }
    });
    try {
      await page.goto(`${server.url}index.html`, { waitUntil: "domcontentloaded" });
      await waitForPanorama(page);
      const openAndDraw = async (id: string) => {
        await page.evaluate((scene) => (window as any).__tourPlayer.openScene(scene), id);
        await sampleView(page, [[0.5, 0.5]]);
        await sampleView(page, [[0.5, 0.5]]);
      };
      await openAndDraw("scene-plant-floor");
      await openAndDraw("scene-lobby");
      await openAndDraw("scene-plant-floor");
      const baseline = await page.evaluate(() => ({ ...(window as any).__live }));
      for (let i = 0; i < 3; i += 1) {
        await openAndDraw("scene-lobby");
        await openAndDraw("scene-plant-floor");
      }
      expect(await page.evaluate(() => ({ ...(window as any).__live }))).toEqual(baseline);
    } finally {
      await context.close();
    }
  });

  it("has no critical or serious accessibility violation in either theme", async () => {
    for (const theme of ["dark", "light"] as const) {
      const { page } = await open({ theme });
      try {
        await settle(page);
        await page.addScriptTag({ content: axeSource });
        const violations = await page.evaluate(async () => {
          const result = await (window as any).axe.run(document, { resultTypes: ["violations"] });
          return result.violations
            .filter((v: any) => v.impact === "critical" || v.impact === "serious")
            .map((v: any) => `${v.id}: ${v.nodes.map((n: any) => n.target.join(" ")).join(", ")}`);
        });
        expect(violations, theme).toEqual([]);
      } finally {
        await closePage(page);
      }
    }
  });
});
