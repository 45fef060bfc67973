// Benchmark driver: makes the panorama and its variants, builds both pages, serves them on 127.0.0.1
// and measures each in fresh browser contexts. Prints the medians and our figure over the reference's.
import { execFileSync } from "node:child_process";
import { createReadStream, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { chromium } from "playwright-core";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const WIDTH = 8192;
const HEIGHT = 4096;
const root = resolve(new URL("../..", import.meta.url).pathname);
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

function buildOurPage(folder) {
  const project = {
    schemaVersion: 1, id: "project-bench", name: "Benchmark", createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z",
    areas: [{ id: "area-general", name: "General" }],
    scenes: [{ id: "scene-bench", name: "Bench", panoramaAssetId: "asset-panorama-full", initialView: { yaw: 22.5, pitch: 0, fov: 75 }, hotspots: [] }],
    assets: [
      { id: "asset-panorama-full", name: "full.jpg", kind: "panorama", relativePath: "assets/full.jpg", mimeType: "image/jpeg" },
      { id: "asset-panorama-full-light", name: "light.jpg", kind: "panorama", relativePath: "assets/light.jpg", mimeType: "image/jpeg" },
      { id: "asset-panorama-full-preview", name: "preview.jpg", kind: "panorama", relativePath: "assets/preview.jpg", mimeType: "image/jpeg" },
    ],
    floorplans: [],
    theme: { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
    settings: { startSceneId: "scene-bench" },
  };
  const source = join(work, "project");
  mkdirSync(join(source, "assets"), { recursive: true });
  for (const name of ["full.jpg", "light.jpg", "preview.jpg"]) writeFileSync(join(source, "assets", name), readFileSync(join(folder, name)));
  writeFileSync(join(source, "project.json"), JSON.stringify(project));
  const variants = join(work, "variants.json");
  writeFileSync(variants, JSON.stringify({ "asset-panorama-full": { light: "asset-panorama-full-light", preview: "asset-panorama-full-preview" } }));
  const out = join(work, "ours");
  execFileSync("node", [join(root, "build/tools/package-tour.mjs"), join(source, "project.json"), out, "--panorama-variants", variants], {
    stdio: ["ignore", "ignore", "inherit"],
  });
  return out;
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
<script>pannellum.viewer("panorama", { type: "equirectangular", panorama: "assets/full.jpg", autoLoad: true, yaw: 112.5, pitch: 0, hfov: ${hfov.toFixed(3)}, maxHfov: 120, showControls: false });</script>
</body></html>
`);
  return out;
}

const TYPES = { ".html": "text/html; charset=utf-8", ".jpg": "image/jpeg" };
function serve(folders) {
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    const [, site, ...rest] = decodeURIComponent(url.pathname).split("/");
    const base = folders[site];
    const file = base ? normalize(join(base, rest.join("/") || "index.html")) : "";
    try {
      if (!base || !file.startsWith(base + sep) || !statSync(file).isFile()) throw new Error("missing");
    } catch {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-store" });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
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

async function measure(browser, url) {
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
  await context.close();
  return result;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

try {
  const pictures = join(work, "pictures");
  mkdirSync(pictures);
  makePanoramas(pictures);
  const ours = buildOurPage(pictures);
  const theirs = buildPannellumPage(pictures);
  const server = await serve({ ours, pannellum: theirs });
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
  const figures = { ours: { first: [], sharp: [] }, pannellum: { first: [], sharp: [] } };
  for (let i = 0; i < RUNS; i += 1) {
    for (const site of ["ours", "pannellum"]) {
      const { first, sharp } = await measure(browser, `${base}/${site}/index.html`);
      figures[site].first.push(first);
      figures[site].sharp.push(sharp);
      // BENCH_DEBUG=1 prints every run; BENCH_KEEP=1 keeps the generated pages.
      if (process.env.BENCH_DEBUG) console.log(site, Math.round(first), Math.round(sharp));
    }
  }
  await browser.close();
  server.close();

  const ourWeight = statSync(join(ours, "index.html")).size;
  const theirWeight = statSync(join(theirs, "index.html")).size;
  const line = (label, a, b, unit) =>
    console.log(`${label.padEnd(28)} orbisk ${a.toFixed(0).padStart(8)} ${unit}   pannellum ${b.toFixed(0).padStart(8)} ${unit}   ratio ${(a / b).toFixed(2)}`);
  console.log(`player page, ${WIDTH} x ${HEIGHT} panorama, headless Chromium (SwiftShader), median of ${RUNS} runs`);
  line("first frame", median(figures.ours.first), median(figures.pannellum.first), "ms");
  line("first sharp frame", median(figures.ours.sharp), median(figures.pannellum.sharp), "ms");
  line("page weight (index.html)", ourWeight / 1024, theirWeight / 1024, "KiB");
  console.log("goal: first frame ratio below 0.50, first sharp frame ratio at most 1.00");
} finally {
  if (process.env.BENCH_KEEP) console.log(`kept ${work}`);
  else rmSync(work, { recursive: true, force: true });
}
