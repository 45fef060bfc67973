// Benchmark driver for hotspots: one page with a scene of 100 mixed hotspots, a twin scene with none and
// a third empty scene to come back to. Prints each figure with hotspots and without, and their ratio.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { benchScene, gradientPage, launchBrowser, median, mixedHotspot, openTourPage, serveFolder } from "./page.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-hotspots-"));

// The mixed hotspots, a few of their arrows in another colour.
function hotspot(i) {
  const spot = mixedHotspot(i, "scene-empty");
  return spot.navigationStyle === "arrow" ? { ...spot, iconColor: i % 20 ? "#ffffff" : "#22c55e" } : spot;
}

function buildPage() {
  return gradientPage(work, {
    id: "project-bench",
    name: "Benchmark",
    scenes: [benchScene("scene-empty", []), benchScene("scene-hotspots", Array.from({ length: 100 }, (_, i) => hotspot(i))), benchScene("scene-none", [])],
    startSceneId: "scene-empty",
  });
}

// Runs before the page: counts live WebGL textures and buffers (what renderer.info would show).
function countGpuObjects() {
  const live = { textures: 0, buffers: 0 };
  window.__benchLive = live;
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    for (const [make, drop, key] of [["createTexture", "deleteTexture", "textures"], ["createBuffer", "deleteBuffer", "buffers"]]) {
      const create = proto[make];
      const remove = proto[drop];
      proto[make] = function (...args) {
        const made = create.apply(this, args);
        if (made) live[key] += 1;
        return made;
      };
      proto[drop] = function (object) {
        if (object) live[key] -= 1;
        return remove.call(this, object);
      };
    }
  }
}

async function inPage(page, sceneId) {
  return page.evaluate(async (id) => {
    const player = window.__tourPlayer;
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    const started = performance.now();
    await player.openScene(id);
    const opened = performance.now() - started;
    const built = document.querySelectorAll("#overlay > *").length;
    await frame();
    await frame();
    // Pan: one step of the view per frame for 2 s; the frame times are what a visitor feels.
    const hooks = window.__vrSyncViewHooks;
    const times = [];
    let last = performance.now();
    const until = last + 2000;
    while (performance.now() < until) {
      const view = hooks.getView();
      hooks.setView({ yaw: view.yaw + 1.5 });
      await frame();
      const now = performance.now();
      times.push(now - last);
      last = now;
    }
    times.sort((a, b) => a - b);
    // Standing still, the layout writes nothing.
    const overlay = document.getElementById("overlay");
    let writes = 0;
    const observer = new MutationObserver((records) => {
      writes += records.length;
    });
    observer.observe(overlay, { subtree: true, attributes: true, attributeFilter: ["style", "class"] });
    for (let i = 0; i < 30; i += 1) await frame();
    observer.disconnect();
    return { opened, built, p50: times[Math.floor(times.length * 0.5)], p95: times[Math.floor(times.length * 0.95)], writes };
  }, sceneId);
}

async function main() {
  const folder = buildPage();
  const server = await serveFolder(folder);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await launchBrowser();
  try {
    const page = await openTourPage(browser, url, [countGpuObjects], "__tourPlayer");
    const results = { hotspots: [], none: [] };
    // The first visit makes the shared pictures and compiles the shaders; it is not counted.
    await inPage(page, "scene-hotspots");
    await inPage(page, "scene-none");
    const baseline = await page.evaluate(() => ({ ...window.__benchLive }));
    for (let i = 0; i < RUNS; i += 1) {
      results.hotspots.push(await inPage(page, "scene-hotspots"));
      results.none.push(await inPage(page, "scene-none"));
    }
    for (let i = 0; i < 20; i += 1) await page.evaluate((id) => window.__tourPlayer.openScene(id), i % 2 ? "scene-empty" : "scene-hotspots");
    await page.evaluate(() => window.__tourPlayer.openScene("scene-none"));
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const after = await page.evaluate(() => ({ ...window.__benchLive }));
    if (results.hotspots[0].built !== 100 || results.none[0].built !== 0) throw new Error(`built ${results.hotspots[0].built} and ${results.none[0].built} elements`);
    const row = (name, key, unit) => {
      const ours = median(results.hotspots.map((r) => r[key]));
      const reference = median(results.none.map((r) => r[key]));
      const ratio = reference > 0 ? (ours / reference).toFixed(2) : "-";
      console.log(`${name.padEnd(34)} ${ours.toFixed(1).padStart(8)} ${unit}  without hotspots ${reference.toFixed(1).padStart(8)} ${unit}  ratio ${ratio}`);
    };
    console.log(`Player hotspots: 100 mixed hotspots against none, ${RUNS} runs, medians`);
    row("scene open (build)", "opened", "ms");
    row("pan frame p50", "p50", "ms");
    row("pan frame p95", "p95", "ms");
    row("overlay writes, view still (30 f)", "writes", "  ");
    console.log(`live GPU objects on an empty scene: before ${baseline.textures} textures, ${baseline.buffers} buffers; after 20 more scene changes ${after.textures} textures, ${after.buffers} buffers`);
    if (after.textures > baseline.textures || after.buffers > baseline.buffers) {
      console.log("GPU objects leaked across scene changes");
      process.exitCode = 1;
    }
  } finally {
    await browser.close();
    server.close();
    if (!process.env.BENCH_KEEP) rmSync(work, { recursive: true, force: true });
  }
}

await main();
