// Benchmark driver for VR: one page whose start scene holds 100 mixed hotspots. Each round measures the
// flat view panning (drawn every frame) and then an emulated immersive session looking at the dock
// with a controller pointed at one of its tiles (drawn every frame, both eyes). A frame's time is the
// page's frame (the window's animation frame when flat, the session's frame when immersive) from a
// finished GPU queue to a finished GPU queue (gl.finish before and after), so neither the display rate
// nor the emulator's work between frames (its lens mask overlay is off too) hides or adds cost. Prints
// both modes' p50 and p95 and their ratio.
import { execFileSync } from "node:child_process";
import { createReadStream, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { chromium } from "playwright-core";

const ROUNDS = Number(process.env.BENCH_RUNS ?? 4);
const MEASURE_MS = Number(process.env.BENCH_MEASURE_MS ?? 4000);
const root = resolve(new URL("../..", import.meta.url).pathname);
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-vr-"));
const iwerSource = readFileSync(createRequire(import.meta.url).resolve("iwer/build/iwer.min.js"), "utf8");
const KINDS = ["marker", "landmark", "highlight", "text", "pointer", "arrow", "ring", "pulse", "info", "tag"];

function hotspot(i) {
  const yaw = -180 + (i * 360) / 100;
  const pitch = ((i * 37) % 50) - 25;
  const base = { id: `hotspot-${i}`, type: "info", label: `Spot ${i}`, position: { yaw, pitch }, description: "Text" };
  switch (KINDS[i % KINDS.length]) {
    case "marker": return { ...base, type: "navigation", targetSceneId: "scene-other" };
    case "landmark": return { ...base, callout: { subtitle: "5 min walk" } };
    case "highlight": return { ...base, type: "image", polygon: [{ yaw, pitch }, { yaw: yaw + 4, pitch }, { yaw: yaw + 4, pitch: pitch - 4 }, { yaw, pitch: pitch - 4 }] };
    case "text": return { ...base, type: "text", text: `Room ${i}`, textBackground: "#111827" };
    case "pointer": return { ...base, type: "navigation", navigationStyle: "pointer", targetSceneId: "scene-other" };
    case "arrow": return { ...base, type: "navigation", navigationStyle: "arrow", targetSceneId: "scene-other" };
    case "ring": return { ...base, type: "navigation", navigationStyle: "move", targetSceneId: "scene-other" };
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
    schemaVersion: 1, id: "project-bench-vr", name: "VR benchmark", createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z",
    areas: [{ id: "area-general", name: "General" }],
    scenes: [scene("scene-hotspots", Array.from({ length: 100 }, (_, i) => hotspot(i))), scene("scene-other", [])],
    assets: [{ id: "asset-panorama", name: "pano.jpg", kind: "panorama", relativePath: "assets/pano.jpg", mimeType: "image/jpeg" }],
    floorplans: [],
    theme: { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
    settings: { startSceneId: "scene-hotspots" },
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

// Runs before the page: the emulated headset, the session kept for ending it, and the frame timer.
function instrument() {
  const IWER = window.IWER;
  // Both eyes drawn, as a headset does (the emulator draws one by default).
  const device = new IWER.XRDevice(IWER.metaQuest3, { stereoEnabled: true, visibilityMaskEnabled: false });
  device.installRuntime({ forceInstall: true });
  window.__xrDevice = device;
  const request = navigator.xr.requestSession.bind(navigator.xr);
  navigator.xr.requestSession = async (...args) => {
    const session = await request(...args);
    window.__benchSession = session;
    // The player's session frames, timed on their own: the emulator's work around them is not the page's.
    const ask = session.requestAnimationFrame.bind(session);
    session.requestAnimationFrame = (callback) => ask((time, frame) => timed(() => callback(time, frame)));
    session.addEventListener("end", () => {
      window.__benchSession = null;
    });
    return session;
  };
  // Each display frame's callbacks, timed together until the GPU has finished them.
  const times = [];
  window.__benchFrames = times;
  const timed = (work) => {
    const canvas = document.getElementById("viewer");
    const gl = canvas && (canvas.getContext("webgl2") || canvas.getContext("webgl"));
    if (gl) gl.finish();
    const started = performance.now();
    work();
    if (gl) gl.finish();
    if (window.__benchMeasuring) times.push(performance.now() - started);
  };
  const nativeRaf = window.requestAnimationFrame.bind(window);
  let pending = new Map();
  let nextId = 1;
  let scheduled = false;
  window.requestAnimationFrame = (callback) => {
    const id = nextId++;
    pending.set(id, callback);
    if (!scheduled) {
      scheduled = true;
      nativeRaf((stamp) => {
        scheduled = false;
        const run = [...pending.values()];
        pending = new Map();
        const all = () => {
          for (const cb of run) {
            try {
              cb(stamp);
            } catch (error) {
              setTimeout(() => {
                throw error;
              });
            }
          }
        };
        // While a session presents, the page's frames are the session's (timed above).
        if (window.__benchSession) all();
        else timed(all);
      });
    }
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    pending.delete(id);
  };
}

const pick = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];

async function measureFlat(page) {
  return page.evaluate(async (ms) => {
    const hooks = window.__vrSyncViewHooks;
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    for (let i = 0; i < 20; i += 1) {
      hooks.setView({ yaw: hooks.getView().yaw + 1.5 });
      await frame();
    }
    window.__benchFrames.length = 0;
    window.__benchMeasuring = true;
    const until = performance.now() + ms;
    while (performance.now() < until) {
      hooks.setView({ yaw: hooks.getView().yaw + 1.5 });
      await frame();
    }
    window.__benchMeasuring = false;
    return [...window.__benchFrames];
  }, MEASURE_MS);
}

async function measureImmersive(page) {
  await page.click("#enterVr");
  await page.waitForFunction(() => document.getElementById("tour")?.classList.contains("vr-active") && window.__benchSession, undefined, { timeout: 60_000 });
  return page.evaluate(async (ms) => {
    const device = window.__xrDevice;
    // Look down at the dock, 30 degrees below and 14 to the right, and point the right controller at it.
    const deg = Math.PI / 180;
    const yaw = -14 * deg;
    const pitch = -30 * deg;
    const q = (ax, ay, az, angle) => [ax * Math.sin(angle / 2), ay * Math.sin(angle / 2), az * Math.sin(angle / 2), Math.cos(angle / 2)];
    const mul = (a, b) => [
      a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
      a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
      a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
      a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
    ];
    const look = mul(q(0, 1, 0, yaw), q(1, 0, 0, pitch));
    device.quaternion.set(...look);
    const hand = device.controllers.right;
    hand.position.set(device.position.x, device.position.y, device.position.z);
    hand.quaternion.set(...look);
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    for (let i = 0; i < 60; i += 1) await frame();
    window.__benchFrames.length = 0;
    window.__benchMeasuring = true;
    const until = performance.now() + ms;
    while (performance.now() < until) await frame();
    window.__benchMeasuring = false;
    const times = [...window.__benchFrames];
    await window.__benchSession.end();
    return times;
  }, MEASURE_MS);
}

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
    page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
    await page.addInitScript({ content: iwerSource });
    await page.addInitScript(instrument);
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById("loading")?.hidden === true && window.__vrSyncViewHooks, undefined, { timeout: 120_000 });
    const flat = [];
    const immersive = [];
    // A first round warms the shaders and pictures; it is not counted.
    await measureFlat(page);
    await measureImmersive(page);
    await page.waitForFunction(() => !document.getElementById("tour")?.classList.contains("vr-active"));
    for (let i = 0; i < ROUNDS; i += 1) {
      flat.push(...(await measureFlat(page)));
      immersive.push(...(await measureImmersive(page)));
      await page.waitForFunction(() => !document.getElementById("tour")?.classList.contains("vr-active"));
    }
    // One more immersive round under the sampling profiler (not counted above): how much of it was
    // garbage collection, the pauses per-frame allocation would cause.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.start");
    const profiled = await measureImmersive(page);
    const { profile } = await cdp.send("Profiler.stop");
    const gcIds = new Set(profile.nodes.filter((node) => node.callFrame.functionName === "(garbage collector)").map((node) => node.id));
    let gcMs = 0;
    profile.samples.forEach((id, i) => {
      if (gcIds.has(id)) gcMs += (profile.timeDeltas[i] ?? 0) / 1000;
    });
    flat.sort((a, b) => a - b);
    immersive.sort((a, b) => a - b);
    const f50 = pick(flat, 0.5);
    const f95 = pick(flat, 0.95);
    const v50 = pick(immersive, 0.5);
    const v95 = pick(immersive, 0.95);
    console.log(`Player VR: 100 hotspots, ${ROUNDS} rounds of ${MEASURE_MS} ms per mode (${flat.length} flat, ${immersive.length} immersive frames)`);
    console.log(`flat view (panning)          p50 ${f50.toFixed(2).padStart(7)} ms  p95 ${f95.toFixed(2).padStart(7)} ms`);
    console.log(`immersive (stereo, dock)     p50 ${v50.toFixed(2).padStart(7)} ms  p95 ${v95.toFixed(2).padStart(7)} ms`);
    const ratio = v50 / f50;
    const spread = v95 / v50;
    console.log(`ratio immersive / flat p50 ${ratio.toFixed(2)} (goal <= 2.2); immersive p95 / p50 ${spread.toFixed(2)} (goal <= 1.5)`);
    console.log(`garbage collection in a profiled immersive round: ${gcMs.toFixed(1)} ms over ${profiled.length} frames (${(gcMs / Math.max(1, profiled.length)).toFixed(2)} ms a frame)`);
    if (immersive.length < 20 || flat.length < 20) {
      console.log("too few frames measured");
      process.exitCode = 1;
    }
  } finally {
    await browser.close();
    server.close();
    if (!process.env.BENCH_KEEP) rmSync(work, { recursive: true, force: true });
  }
}

await main();
