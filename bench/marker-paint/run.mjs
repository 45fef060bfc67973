// The marker painter on the end-to-end test's page (every marker form, drawn by the real components
// and style sheets): the median time of one snapshot per form, and of all the page's anchors at once,
// after the page's layout is up to date (the snapshot's own style work on its anchors included).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { buildMarkerPaintPage } from "../../e2e/fixtures/markerPaintPage.mjs";
import { serveFolder } from "../lib/serveWeb.mjs";

const folder = mkdtempSync(join(tmpdir(), "orbisk-bench-marker-paint-"));
await buildMarkerPaintPage(folder, { minify: true });
const server = await serveFolder(folder);
const url = server.url;
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
try {
  console.log(`cores: ${(await import("node:os")).cpus().length}, load average: ${(await import("node:fs")).readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
  const page = await (await browser.newContext({ viewport: { width: 1300, height: 900 }, deviceScaleFactor: 2 })).newPage();
  await page.goto(url);
  await page.waitForSelector("body[data-ready]");
  const figures = await page.evaluate(async () => {
    const paint = window.markerPaint;
    await paint.paint();
    // Warm: the images and fonts the pictures draw are made once.
    paint.cost([], 3);
    const forms = Object.fromEntries(paint.cases.map((name) => [name, paint.cost([name], 15)]));
    return { forms, all: paint.cost([], 15), count: paint.cases.length };
  });
  const disc = figures.forms["disc-circle-always"];
  console.log(`one disc marker with its label: ${(disc * 1000).toFixed(0)} us per snapshot (goal: well under 1 ms)`);
  const sorted = Object.entries(figures.forms).sort((a, b) => b[1] - a[1]);
  console.log(`slowest forms: ${sorted.slice(0, 4).map(([name, ms]) => `${name} ${(ms * 1000).toFixed(0)} us`).join(", ")}`);
  console.log(`all ${figures.count} anchors in one snapshot: ${figures.all.toFixed(2)} ms (${((figures.all / figures.count) * 1000).toFixed(0)} us each)`);
  console.log(`load average after: ${(await import("node:fs")).readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
} finally {
  await browser.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
