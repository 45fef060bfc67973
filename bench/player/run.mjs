// Benchmark driver: makes the panorama and its variants, builds both pages, serves them on 127.0.0.1
// and measures each, the two interleaved, each run in a new browser context of one running browser (its
// GPU process already up, as in a browser someone uses): the first frame, the first sharp frame, the
// frame times of a scripted drag across the view, and the memory the page adds to the renderer and GPU
// processes, read after the drag. Prints the medians and our figure over the reference's.
import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser, median, percentile, root, serveSites, variantsPage } from "./page.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 9);
const PAN_MS = 2500;
const WIDTH = 8192;
const HEIGHT = 4096;
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-player-"));
const BANDS = ["#e53935", "#fb8c00", "#fdd835", "#43a047", "#00acc1", "#1e88e5", "#8e24aa", "#d81b60"];

function run(command, args) {
  execFileSync(command, args, { stdio: ["ignore", "ignore", "inherit"] });
}

// Eight colour bands with 16-pixel stripes across the middle: visible at full and light resolution,
// averaged away in the 1024-wide preview, so "sharp" can be told from the pixels.
function makePanoramas(folder) {
  const draw = [];
  BANDS.forEach((colour, i) => {
    draw.push("-fill", colour, "-draw", `rectangle ${(i * WIDTH) / 8},0 ${((i + 1) * WIDTH) / 8 - 1},${HEIGHT - 1}`);
  });
  const full = join(folder, "full.jpg");
  const stripes = [];
  for (let x = 0; x < WIDTH; x += 16) stripes.push(`rectangle ${x},${HEIGHT * 0.375} ${x + 7},${HEIGHT * 0.625 - 1}`);
  run("convert", [
    "-size", `${WIDTH}x${HEIGHT}`, "xc:black", ...draw,
    "-fill", "rgba(0,0,0,0.6)", "-draw", stripes.join(" "),
    "-quality", "85", full,
  ]);
  run("convert", [full, "-resize", "4096x2048", "-quality", "80", join(folder, "light.jpg")]);
  run("convert", [full, "-resize", "1024x512", "-quality", "60", join(folder, "preview.jpg")]);
}

function buildPannellumPage(folder) {
  const out = join(work, "pannellum");
  mkdirSync(join(out, "assets"), { recursive: true });
  writeFileSync(join(out, "assets", "full.jpg"), readFileSync(join(folder, "full.jpg")));
  const dist = join(root, "node_modules/pannellum/build");
  const js = readFileSync(join(dist, "pannellum.js"), "utf8");
  const css = readFileSync(join(dist, "pannellum.css"), "utf8");
  // The same view as ours (yaw 22.5, the middle of a colour band): Pannellum's yaw 0 is the picture's
  // centre, ours three quarters across; the
  // horizontal field matches our vertical 75 degrees in a 16:9 window.
  const hfov = (2 * Math.atan(Math.tan((37.5 * Math.PI) / 180) * (1280 / 720)) * 180) / Math.PI;
  writeFileSync(join(out, "index.html"), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Benchmark</title><style>${css}
html,body,#panorama{width:100%;height:100%;margin:0}</style></head>
<body><div id="panorama"></div><script>${js}</script>
<script>window.__benchViewer = pannellum.viewer("panorama", { type: "equirectangular", panorama: "assets/full.jpg", autoLoad: true, yaw: 112.5, pitch: 0, hfov: ${hfov.toFixed(3)}, maxHfov: 120, showControls: false });</script>
</body></html>
`);
  return out;
}

// Runs in the page before anything else. Reads each WebGL canvas right after a frame callback drew on it
// (the drawing buffer is still the new frame then, so no viewer has to keep its buffers), and 2D canvases
// every frame; records the first frame showing panorama colours and the first with the stripes resolved.
function watchFrames(bands) {
  const colours = bands.map((hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)));
  const result = { first: null, sharp: null };
  window.__benchResult = result;
  const probe = document.createElement("canvas");
  probe.width = 96;
  probe.height = 1;
  const probeContext = probe.getContext("2d", { willReadFrequently: true });

  // 2D canvases keep what they show, so they are read once a frame.
  const twoD = new Set();
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const context = getContext.call(this, type, ...rest);
    if (type === "2d" && context) twoD.add(this);
    return context;
  };
  // A WebGL canvas that drew is read when the drawing task ends (a microtask), before the frame is shown.
  const drawn = new Set();
  let queued = false;
  const strip = new Uint8Array(96 * 4);
  const readDrawn = () => {
    queued = false;
    for (const gl of drawn) {
      const canvas = gl.canvas;
      if (result.sharp !== null || !canvas.isConnected || canvas.width < 200) continue;
      // Only the strip is read back, from the frame just drawn (the default framebuffer is bound then).
      const row = canvas.height - Math.floor(canvas.height / 2 + canvas.height / 8) - 1;
      gl.readPixels(Math.floor(canvas.width / 2 - 48), row, 96, 1, gl.RGBA, gl.UNSIGNED_BYTE, strip);
      judge(strip);
    }
    drawn.clear();
  };
  for (const proto of [window.WebGLRenderingContext?.prototype, window.WebGL2RenderingContext?.prototype]) {
    if (!proto) continue;
    for (const name of ["drawArrays", "drawElements"]) {
      const original = proto[name];
      proto[name] = function (...args) {
        drawn.add(this);
        if (!queued) {
          queued = true;
          queueMicrotask(readDrawn);
        }
        return original.apply(this, args);
      };
    }
  }
  function sample(canvas) {
    if (!canvas.isConnected || canvas.width < 200) return;
    probeContext.clearRect(0, 0, 96, 1);
    probeContext.drawImage(canvas, canvas.width / 2 - 48, canvas.height / 2 + canvas.height / 8, 96, 1, 0, 0, 96, 1);
    judge(probeContext.getImageData(0, 0, 96, 1).data);
  }
  function judge(data) {
    let matches = 0;
    let low = 255;
    let high = 0;
    for (let x = 0; x < 96; x += 1) {
      const r = data[x * 4], g = data[x * 4 + 1], b = data[x * 4 + 2];
      const light = Math.max(r, g, b);
      low = Math.min(low, light);
      high = Math.max(high, light);
      // A band colour, or the same colour darkened by a stripe.
      if (light > 20 && colours.some((c) => Math.abs(r * c[1] - g * c[0]) + Math.abs(g * c[2] - b * c[1]) < 9000)) matches += 1;
    }
    const now = performance.now();
    if (result.first === null && matches > 48) result.first = now;
    if (result.first !== null && result.sharp === null && matches > 48 && high - low > 90) result.sharp = now;
  }
  const requestFrame = window.requestAnimationFrame.bind(window);
  const watch2d = () => {
    for (const canvas of twoD) if (canvas !== probe) sample(canvas);
    if (result.sharp === null) requestFrame(watch2d);
  };
  requestFrame(watch2d);
}

function currentYaw() {
  const ours = window.__vrSyncViewHooks;
  if (ours) return ours.getView().yaw;
  return window.__benchViewer ? window.__benchViewer.getYaw() : NaN;
}

// A drag across the middle of the view, run in the page: one move of 6 pixels every display frame (input
// sent from outside arrives at whatever pace the loaded machine allows), left and back, as the pointer
// and mouse events a real drag sends. Resolves with the intervals between the frames meanwhile.
function dragInPage(durationMs) {
  return new Promise((resolve) => {
    const target = document.elementFromPoint(640, 360) ?? document.body;
    const send = (kind, x) => {
      const init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: 360, button: 0, buttons: kind.endsWith("up") ? 0 : 1 };
      target.dispatchEvent(new PointerEvent(`pointer${kind}`, { ...init, pointerId: 1, pointerType: "mouse", isPrimary: true }));
      target.dispatchEvent(new MouseEvent(`mouse${kind}`, init));
    };
    let x = 640;
    let direction = -1;
    const times = [];
    send("down", x);
    const tick = (now) => {
      times.push(now);
      if (now - times[0] >= durationMs) {
        send("up", x);
        resolve(times.slice(1).map((t, i) => t - times[i]));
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

/** Drags the view; returns the frame times, and fails when the view did not turn. */
async function pan(page) {
  const before = await page.evaluate(currentYaw);
  const intervals = await page.evaluate(dragInPage, PAN_MS);
  const moved = await page.evaluate(currentYaw);
  if (!(Math.abs(moved - before) > 1)) throw new Error(`the drag did not turn the view (yaw ${before} -> ${moved})`);
  return intervals;
}

/** Proportional set size of a process in MiB (its share of pages it holds with others). */
function processMiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const kib = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? NaN);
    return kib / 1024;
  } catch {
    return NaN;
  }
}

async function processes(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  await cdp.detach();
  return processInfo;
}

/** The renderer processes that are not in `before`, and the GPU process's growth since `before`. */
async function processMemory(browser, before) {
  const now = await processes(browser);
  const known = new Set(before.map((p) => p.id));
  const gpu = (list) => list.filter((p) => p.type === "GPU").reduce((total, p) => total + processMiB(p.id), 0);
  const renderer = now.filter((p) => p.type === "renderer" && !known.has(p.id)).reduce((total, p) => total + processMiB(p.id), 0);
  return { renderer, gpu: gpu(now) - before.gpuMiB };
}

async function measure(browser, url) {
  const before = await processes(browser);
  before.gpuMiB = before.filter((p) => p.type === "GPU").reduce((total, p) => total + processMiB(p.id), 0);
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(watchFrames, BANDS);
  const page = await context.newPage();
  await page.goto(url, { waitUntil: "commit" });
  try {
    await page.waitForFunction(() => window.__benchResult && window.__benchResult.sharp !== null, undefined, { timeout: 60_000, polling: 50 });
  } catch (error) {
    const seen = await page.evaluate(() => JSON.stringify(window.__benchResult)).catch(() => "nothing");
    throw new Error(`${url}: no sharp frame within a minute (seen ${seen})`);
  }
  const result = await page.evaluate(() => window.__benchResult);
  await sleep(500);
  const frames = await pan(page);
  await sleep(500);
  const memory = await processMemory(browser, before);
  await context.close();
  return { ...result, frames, memory };
}

try {
  const pictures = join(work, "pictures");
  mkdirSync(pictures);
  makePanoramas(pictures);
  const ours = variantsPage(work, pictures, "ours");
  // BENCH_BASE_TOOL=<another build's package-tour.mjs>: that build's page is measured too, interleaved.
  const basePage = process.env.BENCH_BASE_TOOL ? variantsPage(work, pictures, "base", resolve(process.env.BENCH_BASE_TOOL)) : null;
  const theirs = buildPannellumPage(pictures);
  const server = await serveSites(basePage ? { ours, base: basePage, pannellum: theirs } : { ours, pannellum: theirs });
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchBrowser();
  // A first WebGL page brings the GPU process up; neither page should pay for that.
  const warm = await browser.newPage();
  await warm.evaluate(() => document.createElement("canvas").getContext("webgl2")?.finish());
  await warm.close();
  const blank = () => ({ first: [], sharp: [], p50: [], p95: [], renderer: [], gpu: [], memory: [] });
  const figures = { ours: blank(), pannellum: blank(), base: blank() };
  const sites = basePage ? ["ours", "base", "pannellum"] : ["ours", "pannellum"];
  for (let i = 0; i < RUNS; i += 1) {
    for (const site of sites) {
      const { first, sharp, frames, memory } = await measure(browser, `${base}/${site}/index.html`);
      const f = figures[site];
      f.first.push(first);
      f.sharp.push(sharp);
      f.p50.push(percentile(frames, 0.5));
      f.p95.push(percentile(frames, 0.95));
      f.renderer.push(memory.renderer);
      f.gpu.push(memory.gpu);
      f.memory.push(memory.renderer + memory.gpu);
      // BENCH_DEBUG=1 prints every run; BENCH_KEEP=1 keeps the generated pages.
      if (process.env.BENCH_DEBUG) {
        const at = f.first.length - 1;
        console.log(site, [f.first, f.sharp, f.p50, f.p95, f.renderer, f.gpu].map((v) => v[at].toFixed(1)).join(" "));
      }
    }
  }
  await browser.close();
  server.close();

  const ourWeight = statSync(join(ours, "index.html")).size;
  const theirWeight = statSync(join(theirs, "index.html")).size;
  const line = (label, a, b, unit, digits = 0) =>
    console.log(
      `${label.padEnd(30)} orbisk ${a.toFixed(digits).padStart(8)} ${unit.padEnd(3)}   pannellum ${b.toFixed(digits).padStart(8)} ${unit.padEnd(3)}   ratio ${(a / b).toFixed(2)}`,
    );
  const both = (label, key, unit, digits = 0) => line(label, median(figures.ours[key]), median(figures.pannellum[key]), unit, digits);
  console.log(`player page, ${WIDTH} x ${HEIGHT} panorama, 1280 x 720, headless Chromium (SwiftShader), median of ${RUNS} interleaved runs`);
  both("first frame", "first", "ms");
  both("first sharp frame", "sharp", "ms");
  both("pan frame p50", "p50", "ms", 1);
  both("pan frame p95", "p95", "ms", 1);
  both("memory, renderer + GPU (PSS)", "memory", "MiB");
  both("  renderer process", "renderer", "MiB");
  both("  GPU process", "gpu", "MiB");
  line("page weight (index.html)", ourWeight / 1024, theirWeight / 1024, "KiB");
  if (basePage) {
    console.log("this build against the base build's page (ratio: this build over the base one)");
    const against = (label, key, unit, digits = 0) =>
      console.log(
        `${label.padEnd(30)} orbisk ${median(figures.ours[key]).toFixed(digits).padStart(8)} ${unit.padEnd(3)}   base ${median(figures.base[key]).toFixed(digits).padStart(8)} ${unit.padEnd(3)}   ratio ${(median(figures.ours[key]) / median(figures.base[key])).toFixed(2)}`,
      );
    against("first frame", "first", "ms");
    against("first sharp frame", "sharp", "ms");
    against("pan frame p95", "p95", "ms", 1);
    against("memory, renderer + GPU (PSS)", "memory", "MiB");
  }
  console.log(
    "goal: first frame ratio at most 0.50, first sharp frame at most 1.00, pan frame p50 at most 1.00 and p95 at most 1.20, memory at most 1.20",
  );
} finally {
  if (process.env.BENCH_KEEP) console.log(`kept ${work}`);
  else rmSync(work, { recursive: true, force: true });
}
