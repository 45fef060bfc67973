// Benchmark driver: the light panorama swapped for the full one (from an 8192 x 4096 source) while the visitor drags the
// view (a zoom-in makes the view need the full picture). Measures the frames from the zoom until the
// full picture is on the GPU: the longest frame, the p95 frame, the longest single texture upload call,
// and the time the swap took. With BENCH_BASE_TOOL=<another build's package-tour.mjs> the same page
// built by that build is measured too, the two interleaved, each run in a new browser context.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchBrowser, median, percentile, serveSites, variantsPage } from "./page.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const WIDTH = 8192;
const HEIGHT = 4096;
const LIGHT_WIDTH = 4096;
const ZOOMED_FOV = 40;
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-swap-"));

function run(command, args) {
  execFileSync(command, args, { stdio: ["ignore", "ignore", "inherit"] });
}

function makePanoramas(folder) {
  const bands = ["#e53935", "#fb8c00", "#fdd835", "#43a047", "#00acc1", "#1e88e5", "#8e24aa", "#d81b60"];
  const draw = [];
  bands.forEach((colour, i) => draw.push("-fill", colour, "-draw", `rectangle ${(i * WIDTH) / 8},0 ${((i + 1) * WIDTH) / 8 - 1},${HEIGHT - 1}`));
  const full = join(folder, "full.jpg");
  run("convert", ["-size", `${WIDTH}x${HEIGHT}`, "xc:black", ...draw, "-quality", "85", full]);
  run("convert", [full, "-resize", "4096x2048", "-quality", "80", join(folder, "light.jpg")]);
  run("convert", [full, "-resize", "1024x512", "-quality", "60", join(folder, "preview.jpg")]);
}

// Runs in the page first: times every upload call of a picture wider than the light one (the export
// makes the full version at most 6144 wide), with the rows it carries and the picture's height.
function watchUploads(lightWidth) {
  const calls = [];
  window.__fullUploads = calls;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ["texImage2D", "texSubImage2D", "texStorage2D"]) {
    const original = proto[name];
    proto[name] = function (...args) {
      const source = args[args.length - 1];
      const storage = name === "texStorage2D";
      const w = storage ? args[3] : args.length >= 9 ? args[name === "texSubImage2D" ? 4 : 3] : source?.width;
      const h = storage ? args[4] : args.length >= 9 ? args[name === "texSubImage2D" ? 5 : 4] : source?.height;
      const start = performance.now();
      const result = original.apply(this, args);
      // The storage of a strip upload is timed too, but carries no rows.
      if (w > lightWidth) calls.push({ start, end: performance.now(), rows: storage ? 0 : h, of: storage ? h : source?.height ?? h, storage });
      return result;
    };
  }
}

// In the page: drags across the view, one move per frame; zooms in after a moment, and keeps dragging
// until every row of the full picture is on the GPU (or a time limit). Resolves with what it saw.
function dragThroughSwap({ fov }) {
  return new Promise((resolve) => {
    const target = document.elementFromPoint(640, 360) ?? document.body;
    const send = (kind, x) => {
      const init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: 360, button: 0, buttons: kind === "up" ? 0 : 1 };
      target.dispatchEvent(new PointerEvent(`pointer${kind}`, { ...init, pointerId: 1, pointerType: "mouse", isPrimary: true }));
      target.dispatchEvent(new MouseEvent(`mouse${kind}`, init));
    };
    let x = 640;
    let direction = -1;
    let zoomedAt = null;
    let doneAt = null;
    const times = [];
    const started = performance.now();
    send("down", x);
    const tick = (now) => {
      const rows = window.__fullUploads.reduce((total, call) => total + call.rows, 0);
      const height = window.__fullUploads[0]?.of ?? Infinity;
      if (zoomedAt === null && now - started > 300) {
        window.__vrSyncViewHooks.setView({ fov });
        zoomedAt = performance.now();
      }
      if (zoomedAt !== null) times.push(now);
      if (doneAt === null && rows >= height) doneAt = now;
      if ((doneAt !== null && now - doneAt > 300) || now - started > 20_000) {
        send("up", x);
        const calls = window.__fullUploads;
        resolve({
          frames: times.slice(1).map((t, i) => t - times[i]),
          swapMs: calls.length ? calls[calls.length - 1].end - zoomedAt : NaN,
          longestCall: Math.max(0, ...calls.map((call) => call.end - call.start)),
          calls: calls.filter((call) => !call.storage).length,
          whole: rows >= height,
          // BENCH_DEBUG: the long frames and the upload calls, in ms from the zoom.
          trace: {
            long: times.slice(1).map((t, i) => [Math.round(times[i] - zoomedAt), Math.round(t - times[i])]).filter(([, d]) => d > 40),
            calls: calls.map((call) => [Math.round(call.start - zoomedAt), Math.round(call.end - call.start), call.storage ? "storage" : call.rows]),
          },
          width: height * 2,
        });
        return;
      }
      x += direction * 6;
      if (x < 340 || x > 940) direction = -direction;
      send("move", x);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

async function measure(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(watchUploads, LIGHT_WIDTH);
  const page = await context.newPage();
  await page.goto(url, { waitUntil: "commit" });
  await page.waitForFunction(
    () => document.getElementById("loading")?.hidden === true && document.querySelector(".early-view") === null && Array.isArray(window.__vrSyncFrameCallbacks),
    undefined,
    { timeout: 60_000, polling: 50 },
  );
  await sleep(800);
  const seen = await page.evaluate(dragThroughSwap, { fov: ZOOMED_FOV });
  await context.close();
  if (!seen.whole) throw new Error(`${url}: the full picture was not uploaded during the drag`);
  return seen;
}

try {
  const pictures = join(work, "pictures");
  mkdirSync(pictures);
  makePanoramas(pictures);
  const folders = { new: variantsPage(work, pictures, "new") };
  if (process.env.BENCH_BASE_TOOL) folders.base = variantsPage(work, pictures, "base", resolve(process.env.BENCH_BASE_TOOL));
  const server = await serveSites(folders);
  const address = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchBrowser();
  const warm = await browser.newPage();
  await warm.evaluate(() => document.createElement("canvas").getContext("webgl2")?.finish());
  await warm.close();
  const sites = Object.keys(folders);
  let fullWidth = 0;
  const figures = Object.fromEntries(sites.map((site) => [site, { longest: [], p95: [], call: [], swap: [], calls: [] }]));
  for (let i = 0; i < RUNS; i += 1) {
    for (const site of sites) {
      const { frames, swapMs, longestCall, calls, width, trace } = await measure(browser, `${address}/${site}/index.html`);
      if (process.env.BENCH_DEBUG) console.log(site, JSON.stringify(trace));
      const f = figures[site];
      f.longest.push(Math.max(...frames));
      f.p95.push(percentile(frames, 0.95));
      f.call.push(longestCall);
      f.swap.push(swapMs);
      f.calls.push(calls);
      fullWidth = width;
      if (process.env.BENCH_DEBUG) console.log(site, [f.longest, f.p95, f.call, f.swap].map((v) => v.at(-1).toFixed(1)).join(" "), calls);
    }
  }
  await browser.close();
  server.close();
  console.log(`light-to-full swap while dragging (${WIDTH} x ${HEIGHT} source, exported full version ${fullWidth} wide), 1280 x 720, headless Chromium (SwiftShader), median of ${RUNS} runs`);
  const row = (label, key, digits = 1) =>
    console.log(`${label.padEnd(34)} ${sites.map((site) => `${site} ${median(figures[site][key]).toFixed(digits).padStart(8)} ms`).join("   ")}`);
  row("longest frame during the swap", "longest");
  row("frame p95 during the swap", "p95");
  row("longest upload call", "call");
  row("zoom to full picture on the GPU", "swap", 0);
  console.log(`upload calls of the full picture: ${sites.map((site) => `${site} ${median(figures[site].calls)}`).join("   ")}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
