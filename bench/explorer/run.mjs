// Explorer with 500 scenes against the same explorer with 10: time until every card is drawn, the
// page's long tasks meanwhile, and the time one search keystroke takes to redraw the list. The
// cards' pictures come from 20 panoramas of 2048 x 1024, shared between scenes.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { serveFolder } from "../lib/serveWeb.mjs";

const root = resolve(new URL("../..", import.meta.url).pathname);
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-explorer-"));

function panoramas() {
  const urls = [];
  for (let i = 0; i < 20; i++) {
    const file = join(work, `p${i}.jpg`);
    execFileSync("convert", ["-size", "2048x1024", `plasma:hsl(${i * 18},80%,50%)-hsl(${i * 18 + 40},70%,40%)`, "-quality", "80", file]);
    urls.push(`data:image/jpeg;base64,${readFileSync(file).toString("base64")}`);
  }
  return urls;
}

function project(count, pictures) {
  const areas = Array.from({ length: 10 }, (_, i) => ({ id: `area-${i}`, name: `Floor ${i + 1}` }));
  const assets = pictures.map((dataUrl, i) => ({ id: `asset-panorama-${i}`, name: `p${i}.jpg`, kind: "panorama", relativePath: `assets/p${i}.jpg`, mimeType: "image/jpeg", dataUrl }));
  const scenes = Array.from({ length: count }, (_, i) => ({
    id: `scene-${i}`,
    name: `Room ${i + 1}`,
    areaId: areas[i % areas.length].id,
    category: i % 3 ? "Office" : "Hall",
    tags: ["north", `wing-${i % 7}`],
    panoramaAssetId: assets[i % assets.length].id,
    hotspots: i > 0 ? [{ id: `h-${i}`, type: "navigation", label: "Next", targetSceneId: `scene-${i - 1}`, position: { yaw: 0, pitch: 0 } }] : [],
  }));
  return JSON.stringify({ schemaVersion: 1, id: "project-bench", name: `Bench ${count}`, createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z", areas, scenes, assets, floorplans: [], settings: {} });
}

async function measure(browser, url, text, count) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(() => {
    localStorage.setItem("lumora-editor-explorer-collapsed", "false");
    localStorage.setItem("lumora-editor-properties-collapsed", "false");
  });
  await page.reload();
  await page.waitForSelector(".scene-panel");
  await page.evaluate(() => {
    window.__long = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((entry) => (window.__long += entry.duration))).observe({ type: "longtask", buffered: false });
  });
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open", exact: true }).click();
  const started = Date.now();
  await (await chooser).setFiles({ name: "bench.json", mimeType: "application/json", buffer: Buffer.from(text) });
  await page.waitForFunction((n) => document.querySelectorAll(".scene-card").length === n, count, { timeout: 120_000 });
  const drawn = Date.now() - started;
  await page.waitForTimeout(3000);
  const longTasks = await page.evaluate(() => window.__long);
  const pictures = await page.evaluate(() => document.querySelectorAll(".scene-thumb img").length);
  const search = await page.evaluate(async () => {
    const input = document.querySelector('input[aria-label="Search scenes"]');
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    const start = performance.now();
    setter.call(input, "wing-3");
    input.dispatchEvent(new Event("input", { bubbles: true }));
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - start;
  });
  await context.close();
  return { drawn, longTasks, pictures, search };
}

const server = await serveFolder(join(root, "build/web"));
try {
  const url = server.url;
  const pictures = panoramas();
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium" });
  const small = await measure(browser, url, project(10, pictures), 10);
  const large = await measure(browser, url, project(500, pictures), 500);
  await browser.close();
  const line = (label, r) =>
    `${label}: all cards drawn in ${r.drawn} ms, long tasks ${Math.round(r.longTasks)} ms in the first seconds, ${r.pictures} card pictures on screen, one search keystroke ${r.search.toFixed(1)} ms`;
  console.log(line("10 scenes (reference)", small));
  console.log(line("500 scenes", large));
  console.log(`500 / 10: draw ${(large.drawn / Math.max(1, small.drawn)).toFixed(1)}x, search keystroke ${(large.search / Math.max(0.1, small.search)).toFixed(1)}x`);
} finally {
  server.close();
  rmSync(work, { recursive: true, force: true });
}
