// Benchmark driver for hotspots: one page with a scene of 100 mixed hotspots, a twin scene with none and
// a third empty scene to come back to. Prints each figure with hotspots and without, and their ratio.
import { execFileSync } from "node:child_process";
import { createReadStream, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { chromium } from "playwright-core";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const root = resolve(new URL("../..", import.meta.url).pathname);
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-hotspots-"));
const KINDS = ["marker", "landmark", "highlight", "text", "pointer", "arrow", "ring", "pulse", "info", "tag"];

function hotspot(i) {
  const yaw = -180 + (i * 360) / 100;
  const pitch = ((i * 37) % 50) - 25;
  const base = { id: `hotspot-${i}`, type: "info", label: `Spot ${i}`, position: { yaw, pitch }, description: "Text" };
  switch (KINDS[i % KINDS.length]) {
    case "marker": return { ...base, type: "navigation", targetSceneId: "scene-empty" };
    case "landmark": return { ...base, callout: { subtitle: "5 min walk" } };
    case "highlight": return { ...base, type: "image", polygon: [{ yaw, pitch }, { yaw: yaw + 4, pitch }, { yaw: yaw + 4, pitch: pitch - 4 }, { yaw, pitch: pitch - 4 }] };
    case "text": return { ...base, type: "text", text: `Room ${i}`, textBackground: "#111827" };
    case "pointer": return { ...base, type: "navigation", navigationStyle: "pointer", targetSceneId: "scene-empty" };
    case "arrow": return { ...base, type: "navigation", navigationStyle: "arrow", targetSceneId: "scene-empty", iconColor: i % 20 ? "#ffffff" : "#22c55e" };
    case "ring": return { ...base, type: "navigation", navigationStyle: "move", targetSceneId: "scene-empty" };
    case "pulse": return { ...base, type: "video", pulse: true, pulseStyle: "ripple", markerShape: "diamond" };
    case "tag": return { ...base, type: "audio", labelMode: "tag", markerShape: "square" };
    default: return { ...base, labelMode: "always" };
  }
}

function buildPage() {
  const picture = join(work, "pano.jpg");
  execFileSync("convert", ["-size", "2048x1024", "gradient:#1e88e5-#d81b60", "-quality", "85", picture]);
  const scene = (id, hotspots) => ({ id, name: id, panoramaAssetId: "asset-panorama", initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots });
  const project = {
    schemaVersion: 1, id: "project-bench", name: "Benchmark", createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z",
    areas: [{ id: "area-general", name: "General" }],
    scenes: [scene("scene-empty", []), scene("scene-hotspots", Array.from({ length: 100 }, (_, i) => hotspot(i))), scene("scene-none", [])],
    assets: [{ id: "asset-panorama", name: "pano.jpg", kind: "panorama", relativePath: "assets/pano.jpg", mimeType: "image/jpeg" }],
    floorplans: [],
    theme: { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
    settings: { startSceneId: "scene-empty" },
    viewer: { hotspotEntrance: "off" },
  };
  const source = join(work, "project");
  mkdirSync(join(source, "assets"), { recursive: true });
  execFileSync("cp", [picture, join(source, "assets", "pano.jpg")]);
  writeFileSync(join(source, "project.json"), JSON.stringify(project));
  const out = join(work, "page");
  execFileSync("node", [join(root, "build/tools/package-tour.mjs"), join(source, "project.json"), out], { stdio: ["ignore", "ignore", "inherit"] });
  return out;
}

const TYPES = { ".html": "text/html; charset=utf-8", ".jpg": "image/jpeg" };
function serve(folder) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(folder, path === "/" ? "index.html" : path));
    if (!file.startsWith(folder + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const folder = buildPage();
  const server = await serve(folder);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.addInitScript(countGpuObjects);
    page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById("loading")?.hidden === true && window.__tourPlayer, undefined, { timeout: 120_000 });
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
