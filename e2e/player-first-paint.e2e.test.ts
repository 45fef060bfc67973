// The exported page's first paint, before any of its script has run: the theme's own colour, never
// white (scripts are switched off, so what shows is what the markup alone paints); and the page at
// phone size: touch targets and the badge.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import jpeg from "jpeg-js";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject } from "../model";
import { createStandaloneTourPlayer } from "../packaging";
import { launchChromium } from "./fixtures/playerBrowser";

let work: string;
let browser: Browser;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-first-paint-"));
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

describe("player page: first paint", () => {
  it.each([
    ["dark", [5, 7, 8]],
    ["light", [238, 242, 244]],
  ] as const)("paints the %s theme's colour with no script run, and carries an icon", async (theme, rgb) => {
    const project = createSampleProject();
    project.viewer = { ...project.viewer, defaultTheme: theme };
    const file = join(work, `${theme}.html`);
    writeFileSync(file, createStandaloneTourPlayer(project));
    const context = await browser.newContext({ javaScriptEnabled: false, viewport: { width: 640, height: 400 } });
    try {
      const page = await context.newPage();
      await page.goto(pathToFileURL(file).href, { waitUntil: "domcontentloaded" });
      const shot = jpeg.decode(await page.screenshot({ type: "jpeg", quality: 95 }), { useTArray: true });
      // The page's far corner, away from the header and badges.
      const at = ((shot.height - 2) * shot.width + (shot.width - 2)) * 4;
      const corner = [shot.data[at], shot.data[at + 1], shot.data[at + 2]];
      corner.forEach((value, i) => expect(Math.abs(value - rgb[i]), `${corner} vs ${rgb}`).toBeLessThanOrEqual(6));
      expect(await page.locator('link[rel="icon"]').getAttribute("href")).toMatch(/^data:image\/svg\+xml,/);
    } finally {
      await context.close();
    }
  });
});

describe("player page: phone size", () => {
  it("makes every header button at least 44 px and keeps the badge on one line", async () => {
    const file = join(work, "phone.html");
    writeFileSync(file, createStandaloneTourPlayer(createSampleProject()));
    const context = await browser.newContext({ viewport: { width: 375, height: 740 }, hasTouch: true, isMobile: true });
    try {
      const page = await context.newPage();
      await page.goto(pathToFileURL(file).href);
      await page.waitForSelector("#actions .tour-icon-button:not([hidden])");
      const small = await page.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>("#actions .tour-icon-button")]
          .filter((b) => b.offsetParent !== null)
          .map((b) => ({ id: b.id, ...b.getBoundingClientRect().toJSON() }))
          .filter((r) => r.width < 44 || r.height < 44)
          .map((r) => `${r.id}: ${r.width} x ${r.height}`),
      );
      expect(small).toEqual([]);
      const badge = await page.locator("#poweredByBadge").evaluate((e) => {
        const style = getComputedStyle(e);
        return { height: e.getBoundingClientRect().height, line: parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.4 };
      });
      expect(badge.height).toBeLessThan(badge.line * 2);
    } finally {
      await context.close();
    }
  });
});
