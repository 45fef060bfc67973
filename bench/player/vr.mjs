// Benchmark driver for VR: one page whose start scene holds 100 mixed hotspots. Each round measures the
// flat view panning (drawn every frame) and then an emulated immersive session looking at the dock
// with a controller pointed at one of its tiles (drawn every frame, both eyes). A frame's time is the
// page's frame (the window's animation frame when flat, the session's frame when immersive) from a
// finished GPU queue to a finished GPU queue (gl.finish before and after), so neither the display rate
// nor the emulator's work between frames (its lens mask overlay is off too) hides or adds cost. Prints
// both modes' p50 and p95 and their ratio.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { benchScene, gradientPage, launchBrowser, mixedHotspot, openTourPage, percentile, serveFolder } from "./page.mjs";

const ROUNDS = Number(process.env.BENCH_RUNS ?? 4);
const MEASURE_MS = Number(process.env.BENCH_MEASURE_MS ?? 4000);
const work = mkdtempSync(join(tmpdir(), "orbisk-bench-vr-"));
const iwerSource = readFileSync(createRequire(import.meta.url).resolve("iwer/build/iwer.min.js"), "utf8");

function buildPage() {
  return gradientPage(work, {
    id: "project-bench-vr",
    name: "VR benchmark",
    scenes: [benchScene("scene-hotspots", Array.from({ length: 100 }, (_, i) => mixedHotspot(i, "scene-other"))), benchScene("scene-other", [])],
    startSceneId: "scene-hotspots",
  });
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
  const server = await serveFolder(folder);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await launchBrowser();
  try {
    const page = await openTourPage(browser, url, [{ content: iwerSource }, instrument], "__vrSyncViewHooks");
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
    const f50 = percentile(flat, 0.5);
    const f95 = percentile(flat, 0.95);
    const v50 = percentile(immersive, 0.5);
    const v95 = percentile(immersive, 0.95);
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
