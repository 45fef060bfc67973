// The marker painter against the browser: every marker form, drawn by the real components and
// style sheets, is painted into a canvas beside it and the two are compared pixel by pixel, in both
// themes; the pictures' bounds hold all they draw, the pulses come out as animated layers (none
// under reduced motion), and a picture with something wrong is told apart. The same page in
// WebKitGTK (the desktop window's engine, in its MiniBrowser through WebKitWebDriver, on the
// tests' X display).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, serveWeb, type WebServer } from "./support/browser";
import { newSession, startDriver, stopDriver } from "./support/webdriver";
import { buildMarkerPaintPage } from "./fixtures/markerPaintPage.mjs";

const shots = process.env.ORBISK_SCREENSHOTS;
let folder: string;
let server: WebServer;
let browser: Browser;

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "orbisk-marker-paint-"));
  await buildMarkerPaintPage(folder);
  server = await serveWeb(folder);
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

interface Report {
  name: string;
  transformKept: boolean;
  layers: { x: number; y: number; width: number; height: number; animation?: string; overflow: number }[];
  ripples: { originX: number; originY: number; rippleScale: number; duration: number }[];
}

async function open(theme: "dark" | "light", reducedMotion: "reduce" | "no-preference" = "no-preference", hover?: string) {
  const context = await browser.newContext({ viewport: { width: 1300, height: 900 }, deviceScaleFactor: 2, colorScheme: theme, reducedMotion });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(`${server.url}?theme=${theme}`);
  await page.waitForSelector("body[data-ready]");
  // A hover look is read like any other: the pointer rests on the marker while it is painted.
  if (hover) await page.hover(`[data-case="${hover}"] .viewer-anchor`);
  const reports = await page.evaluate(() => (window as unknown as { markerPaint: { paint(): Promise<Report[]> } }).markerPaint.paint());
  return { context, page, errors, reports };
}

interface Difference {
  name: string;
  mean: number;
  block: number;
}

// The page against a screenshot of itself (see the fixture's compare).
async function compare(page: Page, names: readonly string[]) {
  const shot = await page.screenshot({ fullPage: true });
  const results = await page.evaluate(
    ({ png, list }) => (window as unknown as { markerPaint: { compare(png: string, names: readonly string[]): Promise<Difference[]> } }).markerPaint.compare(png, list),
    { png: shot.toString("base64"), list: names },
  );
  return { shot, results };
}

// Limits from what the painter measures on every form (the worst: mean 0.21 on the pointer's arrows,
// block 22 on the dashed outline); a missing label, another shape or colour lands far outside them
// (mean 1.2 and block 150 at the least).
const LIMIT = { mean: 0.4, block: 32 };
const outside = (result: Difference) => result.mean > LIMIT.mean || result.block > LIMIT.block;

describe("marker painting", () => {
  for (const theme of ["dark", "light"] as const) {
    it(`draws every form as the browser shows it (${theme} theme)`, async () => {
      const { context, page, errors, reports } = await open(theme, "no-preference", theme === "dark" ? "disc-hovered" : "landmark-hovered");
      const names = reports.map((report) => report.name);
      const { shot, results } = await compare(page, names);
      if (shots) {
        mkdirSync(shots, { recursive: true });
        writeFileSync(join(shots, `marker-paint-${theme}.png`), shot);
        writeFileSync(join(shots, `marker-paint-${theme}.json`), JSON.stringify({ results, reports }, null, 1));
      }
      expect(errors).toEqual([]);
      for (const report of reports) {
        expect(report.transformKept, report.name).toBe(true);
        expect(report.layers.length, report.name).toBeGreaterThan(0);
        // Whole pixels that hold everything the layer draws.
        for (const layer of report.layers) {
          expect([layer.x, layer.y, layer.width, layer.height].every(Number.isInteger), report.name).toBe(true);
          expect(layer.overflow, `${report.name} draws outside its bounds`).toBeLessThanOrEqual(0);
        }
      }
      const failing = results.filter(outside);
      expect(failing).toEqual([]);

      const animated = Object.fromEntries(reports.map((report) => [report.name, report.layers.map((layer) => layer.animation).filter(Boolean)]));
      expect(animated).toMatchObject({
        "pulse-glow": ["hotspot-glow"],
        "pulse-ripple-square": ["hotspot-ripple"],
        "pulse-ripple-diamond": ["hotspot-ripple"],
        "pulse-ripple-ring": ["hotspot-ripple"],
        "landmark-pulse": ["hotspot-ripple"],
        "floor-arrow-pulse": ["floor-chevron", "floor-chevron"],
        "disc-circle-always": [],
        "wall-boxed": [],
      });
      // The ripple grows about the disc's centre to 16 px past it (44 px disc), the landmark's about its pin.
      const ripples = Object.fromEntries(reports.map((report) => [report.name, report.ripples]));
      expect(ripples["pulse-ripple-square"]).toEqual([{ originX: 22, originY: 22, rippleScale: 1.727, duration: 1.6 }]);
      expect(ripples["landmark-pulse"]).toEqual([{ originX: expect.closeTo(57, 0) as unknown as number, originY: expect.closeTo(96, 0) as unknown as number, rippleScale: 4.2, duration: 1.6 }]);
      await context.close();
    });
  }

  it("tells a wrong picture apart: the label missing, another shape, another colour", async () => {
    const { context, page } = await open("dark");
    for (const wrong of ["disc-circle-unlabelled", "disc-circle-as-square", "disc-circle-red"]) {
      await page.evaluate((source) => (window as unknown as { markerPaint: { swap(a: string, b: string): void } }).markerPaint.swap("disc-circle-always", source), wrong);
      const [result] = (await compare(page, ["disc-circle-always"])).results;
      expect(outside(result), `${wrong}: ${JSON.stringify(result)}`).toBe(true);
      if (shots) console.log(wrong, result);
    }
    await context.close();
  });

  it("draws pulses still and makes no animated layers under reduced motion", async () => {
    const { context, page, reports } = await open("dark", "reduce");
    expect(reports.flatMap((report) => report.layers.filter((layer) => layer.animation).map((layer) => `${report.name}: ${layer.animation}`))).toEqual([]);
    const { results } = await compare(page, ["pulse-glow", "pulse-ripple-square", "landmark-pulse", "floor-arrow-pulse"]);
    expect(results.filter(outside)).toEqual([]);
    await context.close();
  });

  it("paints every form in WebKitGTK as it shows it", async () => {
    const driver = await startDriver("/usr/bin/WebKitWebDriver", process.env);
    try {
      const browserOptions = { binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", args: ["--automation"] };
      const page = await newSession(driver, { "webkitgtk:browserOptions": browserOptions });
      await page.setTimeouts(60_000);
      await page.command("POST", "/window/rect", { width: 1300, height: 900 });
      await page.command("POST", "/url", { url: `${server.url}?theme=dark` });
      await expect.poll(() => page.execute<boolean>("return document.body.hasAttribute('data-ready')")).toBe(true);
      const reports = await page.executeAsync<Report[] | string>(
        "const done = arguments[arguments.length - 1]; window.markerPaint.paint().then(done, (error) => done(String(error)));",
      );
      if (typeof reports === "string") throw new Error(reports);
      // WebDriver shows the viewport only: the page is compared a screenful at a time.
      const results: Difference[] = [];
      const seen = new Set<string>();
      const height = await page.execute<number>("return document.documentElement.scrollHeight");
      for (let y = 0; y < height; y += 600) {
        await page.execute(`window.scrollTo(0, ${y}); return 0`);
        await expect.poll(() => page.execute<number>("return Math.round(scrollY)")).toBe(Math.min(y, height - (await page.execute<number>("return innerHeight"))));
        const shown = (await page.execute<string[]>("return window.markerPaint.inView()")).filter((name) => !seen.has(name));
        shown.forEach((name) => seen.add(name));
        const png = (await page.screenshotPng()).toString("base64");
        results.push(
          ...(await page.executeAsync<Difference[]>(
            "const done = arguments[arguments.length - 1]; window.markerPaint.compare(arguments[0], arguments[1], true).then(done);",
            [png, shown],
          )),
        );
      }
      expect(reports.map((report) => report.name).filter((name) => !seen.has(name))).toEqual([]);
      for (const report of reports) {
        expect(report.transformKept, report.name).toBe(true);
        for (const layer of report.layers) expect(layer.overflow, `${report.name} draws outside its bounds`).toBeLessThanOrEqual(0);
      }
      // WebKit's own dashes and glows differ a little more from the canvas's (worst: mean 1.0, block 76).
      expect(results.filter((result) => result.mean > 1.5 || result.block > 100)).toEqual([]);
      expect(reports.find((report) => report.name === "floor-arrow-pulse")?.layers.map((layer) => layer.animation)).toEqual(["floor-chevron", "floor-chevron"]);
    } finally {
      await stopDriver(driver);
    }
  });
});
