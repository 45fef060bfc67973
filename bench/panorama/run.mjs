// The panorama view in a project of 500 scenes and 5,000 hotspots (100 in the active scene), in
// headless Chromium with software WebGL:
// - the time of a commit from input to the end of the next drawn frame, for a hotspot dragged in the
//   view and for a label typed in the hotspot panel, p50 and p95 (main-thread work time: the input's
//   handling and the frame's rendering; the wait for the display's next frame is left out, and
//   reported beside it);
// - the view's frame time while the author looks around, with the 100 hotspots against the same
//   view of a scene with none, in the same run (the two taking turns).
// Goals: commit p95 under 16 ms; frame time with 100 hotspots at most 1.3x the empty view's.
// Beside the label's figures, Chromium's Event Timing (input to the next presented frame).
// Switches: PANORAMA_PROFILE= / PANORAMA_TRACE= (the commits), PANORAMA_FRAME_TRACE= (the looking
// around, both views), PANORAMA_TRACE_CATEGORIES=, PANORAMA_EVENTS=1 (every Event Timing entry),
// PANORAMA_REDUCED_MOTION=1, PANORAMA_WEB= (another build), PANORAMA_ROUNDS= (turns of the two views).
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { serveFolder } from "../lib/serveWeb.mjs";

const root = resolve(new URL("../..", import.meta.url).pathname);

// One hotspot of the active scene, in a spread of forms and directions.
function activeHotspot(i) {
  const yaw = ((i * 137.5) % 360) - 180;
  const pitch = ((i * 29) % 70) - 35;
  const base = { id: `h-0-${i}`, label: `Point ${i + 1}`, position: { yaw: Math.round(yaw * 10) / 10, pitch } };
  switch (i % 10) {
    case 0:
      return { ...base, type: "info", callout: { subtitle: "Landmark" } };
    case 1:
      return { ...base, type: "text", text: `Sign ${i}`, textSize: 40, tilt: (i % 5) * 10 };
    case 2:
      return { ...base, type: "navigation", targetSceneId: "scene-1", navigationStyle: i % 20 === 2 ? "arrow" : "move", position: { yaw: base.position.yaw, pitch: -30 } };
    case 3:
      return {
        ...base,
        type: "info",
        polygon: [
          { yaw: yaw - 4, pitch: pitch + 3 },
          { yaw: yaw + 4, pitch: pitch + 3 },
          { yaw: yaw + 4, pitch: pitch - 3 },
          { yaw: yaw - 4, pitch: pitch - 3 },
        ].map((c) => ({ yaw: Math.max(-180, Math.min(180, c.yaw)), pitch: c.pitch })),
      };
    default:
      return { ...base, type: i % 2 ? "info" : "image", labelMode: i % 3 ? "hover" : "always", pulse: i % 7 === 0 };
  }
}

function project(activeCount) {
  const scenes = [];
  let total = 0;
  for (let s = 0; s < 500; s++) {
    let hotspots;
    if (s === 0) hotspots = Array.from({ length: activeCount }, (_, i) => activeHotspot(i));
    else {
      // The other 4,900 spread over the other scenes.
      const count = Math.floor((4900 * (s + 1)) / 499) - Math.floor((4900 * s) / 499);
      hotspots = Array.from({ length: count }, (_, i) => ({ id: `h-${s}-${i}`, type: "info", label: `Point ${i}`, position: { yaw: (i * 40) % 360 - 180, pitch: 0 } }));
    }
    total += hotspots.length;
    scenes.push({ id: `scene-${s}`, name: `Room ${s + 1}`, panoramaAssetId: "", initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots });
  }
  return {
    total,
    text: JSON.stringify({ schemaVersion: 1, id: "project-bench", name: "Bench", createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z", scenes, assets: [], floorplans: [], settings: { startSceneId: "scene-0" } }),
  };
}

async function open(browser, url, text) {
  // PANORAMA_REDUCED_MOTION=1: the page asks for reduced motion (no pulses), to tell the cost of
  // the display's own frames from the editor's.
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, reducedMotion: process.env.PANORAMA_REDUCED_MOTION ? "reduce" : "no-preference" });
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(() => {
    localStorage.setItem("lumora-editor-explorer-collapsed", "true");
    localStorage.setItem("lumora-editor-properties-collapsed", "false");
  });
  await page.reload();
  await page.waitForSelector(".app-shell");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open", exact: true }).click();
  await (await chooser).setFiles({ name: "bench.json", mimeType: "application/json", buffer: Buffer.from(text) });
  await page.waitForSelector(".panorama-canvas canvas", { timeout: 120_000 });
  await page.waitForFunction(() => !document.querySelector(".panorama-load-state"), undefined, { timeout: 60_000 });
  await page.waitForTimeout(1500);
  // For each event of a kind: the main thread's work from the input to the end of the frame that
  // shows it - the input's own handling (React's commit included) plus that frame's rendering -
  // and, beside it, the same span with the wait for the display's next frame.
  // Chromium holds ordinary tasks back until the frame after an input is drawn, so the end of the
  // input's handling is taken after its last handler, and the frame from the first animation-frame
  // callback asked for at the input (it runs before the editor's own) up to the first task after it.
  await page.evaluate(() => {
    const w = window;
    w.__commits = [];
    // Chromium's own measure beside ours: Event Timing gives each discrete input's time from the
    // input to the next frame presented after its handling (what INP reports); it leaves out
    // continuous inputs such as pointer moves, and entries under its 16 ms floor.
    w.__events = [];
    new PerformanceObserver((list) => {
      if (!w.__measure) return;
      for (const entry of list.getEntries()) w.__events.push({ name: entry.name, duration: entry.duration, interaction: entry.interactionId, wait: entry.processingStart - entry.startTime, handling: entry.processingEnd - entry.processingStart });
    }).observe({ type: "event", durationThreshold: 16 });
    // The first task after the frame; at the highest priority, so the editor's own deferred work
    // queued before it (a transition, the 3D view's renderer) is not counted as the frame's.
    const afterTasks = () =>
      new Promise((done) => {
        if (globalThis.scheduler?.postTask) {
          globalThis.scheduler.postTask(done, { priority: "user-blocking" });
          return;
        }
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          channel.port1.close();
          done();
        };
        channel.port2.postMessage(0);
      });
    const watch = (type) => {
      let pending = null;
      window.addEventListener(
        type,
        (event) => {
          if (!w.__measure || (type === "pointermove" && event.buttons === 0)) return;
          const entry = { start: performance.now(), handled: 0 };
          pending = entry;
          requestAnimationFrame(async () => {
            const frameStart = performance.now();
            await afterTasks();
            const end = performance.now();
            const handled = entry.handled || frameStart;
            w.__commits.push({ kind: type, work: handled - entry.start + (end - frameStart), wall: end - entry.start, script: handled - entry.start });
          });
        },
        true,
      );
      // After every handler of the input (React's included) and the microtasks they queued: the
      // mouse event a pointer move brings comes next, in the same task (the view's drag listens on
      // the window, after this page's own listeners); an input's handlers are all below the window.
      const after = (mark) => () => {
        const entry = pending;
        if (!entry) return;
        pending = null;
        mark(entry);
      };
      if (type === "pointermove") window.addEventListener("mousemove", after((entry) => (entry.handled = performance.now())), true);
      // The text field lays the page out again right after its input event; that layout is done
      // here, inside the measured handling, rather than left uncounted between it and the frame.
      else
        window.addEventListener(
          type,
          after((entry) =>
            queueMicrotask(() =>
              queueMicrotask(() => {
                void document.body.offsetHeight;
                entry.handled = performance.now();
              }),
            ),
          ),
        );
    };
    watch("pointermove");
    watch("input");
  });
  return { context, page };
}

const percentile = (values, p) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

async function commitLatency(page) {
  // A hotspot in front of the camera: a marker at a known place.
  const marker = page.locator(".viewer-hotspot").filter({ has: page.locator(".viewer-hotspot-disc") });
  const count = await marker.count();
  let box = null;
  const canvas = (await page.locator(".panorama-canvas").boundingBox());
  for (let i = 0; i < count && !box; i++) {
    const candidate = await marker.nth(i).boundingBox();
    if (candidate && candidate.x > canvas.x + 150 && candidate.x < canvas.x + canvas.width - 150 && candidate.y > canvas.y + 80 && candidate.y < canvas.y + canvas.height - 80) box = candidate;
  }
  if (!box) throw new Error(`no hotspot in view to drag (${count} markers, canvas ${JSON.stringify(canvas)}, first ${JSON.stringify(await marker.first().boundingBox())})`);
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.evaluate(() => (window.__measure = true));
  await page.mouse.move(x, y);
  await page.mouse.down();
  // One input at a time, each measured to its frame before the next: a backlog would count the
  // inputs queued behind it.
  const measured = () => page.evaluate(() => window.__commits.length);
  const oneAtATime = async (input) => {
    const before = await measured();
    await input();
    await page.waitForFunction((n) => window.__commits.length > n, before, { timeout: 30_000 });
  };
  for (let step = 1; step <= 60; step++) await oneAtATime(() => page.mouse.move(x + Math.sin(step / 6) * 120, y + Math.cos(step / 9) * 40));
  await page.mouse.up();
  // The dragged hotspot is selected; its label typed in the panel.
  const label = page.getByLabel("Hotspot label");
  await label.click();
  await label.press("End");
  for (let i = 0; i < 40; i++) await oneAtATime(() => page.keyboard.type(i % 2 ? "a" : "b"));
  await page.waitForTimeout(300);
  await page.evaluate(() => (window.__measure = false));
  const commits = await page.evaluate(() => window.__commits);
  const events = await page.evaluate(() => window.__events);
  const of = (kind) => commits.filter((c) => c.kind === kind);
  return { drag: of("pointermove"), rename: of("input"), events, keys: 41 };
}

async function frameTimes(page) {
  await page.evaluate(() => {
    window.__frames = [];
    window.__framing = true;
    const loop = (frameStart) => {
      if (!window.__framing) return;
      setTimeout(() => window.__frames.push(performance.now() - frameStart), 0);
      requestAnimationFrame(loop);
    };
    requestAnimationFrame(loop);
  });
  const canvas = await page.locator(".panorama-canvas").boundingBox();
  // Look around: drag the panorama back and forth for a few seconds, from an empty spot.
  const x = canvas.x + 40;
  const y = canvas.y + canvas.height - 40;
  await page.mouse.move(x, y);
  await page.mouse.down();
  const until = Date.now() + 4000;
  let t = 0;
  while (Date.now() < until) {
    t += 1;
    await page.mouse.move(x + 300 + Math.sin(t / 10) * 280, y - 100 + Math.cos(t / 14) * 60);
  }
  await page.mouse.up();
  await page.evaluate(() => (window.__framing = false));
  const frames = await page.evaluate(() => window.__frames);
  // The first frames after the press warm up; the rest are the looking around.
  return frames.slice(10);
}

const server = await serveFolder(process.env.PANORAMA_WEB ?? join(root, "build/web"));
try {
  const url = server.url;
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
  const full = project(100);
  const empty = project(0);

  const withHotspots = await open(browser, url, full.text);
  // PANORAMA_PROFILE=file.cpuprofile: a CPU profile of the commits, for the DevTools profiler.
  const profilePath = process.env.PANORAMA_PROFILE;
  const cdp = profilePath ? await withHotspots.context.newCDPSession(withHotspots.page) : null;
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    await cdp.send("Profiler.start");
  }
  // PANORAMA_TRACE=file.json: a performance trace of the commits (style, layout, paint and script).
  const tracePath = process.env.PANORAMA_TRACE;
  // PANORAMA_TRACE_CATEGORIES=a,b: other trace categories (say, the invalidation tracking ones).
  const traceCategories = process.env.PANORAMA_TRACE_CATEGORIES?.split(",") ?? ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink.user_timing"];
  if (tracePath) await browser.startTracing(withHotspots.page, { path: tracePath, categories: traceCategories });
  const commits = await commitLatency(withHotspots.page);
  if (tracePath) await browser.stopTracing();
  if (cdp) {
    const { profile } = await cdp.send("Profiler.stop");
    (await import("node:fs")).writeFileSync(profilePath, JSON.stringify(profile));
  }
  // PANORAMA_FRAME_TRACE=file.json: a performance trace of the looking around (the first round of
  // each view). The two views take turns, PANORAMA_ROUNDS times (3 unless set), each opened afresh,
  // so a change in the machine's load weighs on both alike.
  const frameTracePath = process.env.PANORAMA_FRAME_TRACE;
  const rounds = Math.max(1, Number(process.env.PANORAMA_ROUNDS ?? 3));
  const busyFrames = [];
  const emptyFrames = [];
  const drawn = await withHotspots.page.locator(".viewer-anchor").count();
  for (let round = 0; round < rounds; round++) {
    const busy = round === 0 ? withHotspots : await open(browser, url, full.text);
    if (frameTracePath && round === 0) await browser.startTracing(busy.page, { path: frameTracePath, categories: traceCategories });
    busyFrames.push(...(await frameTimes(busy.page)));
    if (frameTracePath && round === 0) await browser.stopTracing();
    await busy.context.close();
    const calm = await open(browser, url, empty.text);
    if (frameTracePath && round === 0) await browser.startTracing(calm.page, { path: frameTracePath.replace(/(\.json)?$/, "-empty.json"), categories: traceCategories });
    emptyFrames.push(...(await frameTimes(calm.page)));
    if (frameTracePath && round === 0) await browser.stopTracing();
    await calm.context.close();
  }
  await browser.close();

  const ms = (v) => `${v.toFixed(1)} ms`;
  const line = (label, list) =>
    `${label} (${list.length} commits): p50 ${ms(percentile(list.map((c) => c.work), 50))}, p95 ${ms(percentile(list.map((c) => c.work), 95))}` +
    ` (with the wait for the display: p50 ${ms(percentile(list.map((c) => c.wall), 50))}, p95 ${ms(percentile(list.map((c) => c.wall), 95))})`;
  console.log(`project: 500 scenes, ${full.total} hotspots, ${drawn} elements drawn in the active scene`);
  console.log(line("drag a hotspot in the view", commits.drag));
  console.log(line("type its label", commits.rename));
  const scripts = (list) => `p50 ${ms(percentile(list.map((c) => c.script), 50))}, p95 ${ms(percentile(list.map((c) => c.script), 95))}`;
  console.log(`of which the editor's own work before the frame: drag ${scripts(commits.drag)}; label ${scripts(commits.rename)}`);
  // Each key press is one interaction (its keydown, input and keyup); its time is its longest entry.
  // The key presses: End, then the 40 characters typed.
  const slow = new Map();
  for (const entry of commits.events) if (entry.interaction && /^key|^input|^beforeinput/.test(entry.name)) slow.set(entry.interaction, Math.max(slow.get(entry.interaction) ?? 0, entry.duration));
  const slowKeys = [...slow.values()].sort((a, b) => a - b);
  const allowed = Math.floor(commits.keys * 0.05);
  console.log(
    `Event Timing (Chromium, input to next presented frame), label: ${slowKeys.length} of ${commits.keys} key presses at 16 ms or more` +
      (slowKeys.length ? ` (${slowKeys.map((d) => d.toFixed(0)).join(", ")} ms)` : "") +
      `, so p95 ${slowKeys.length <= allowed ? "under" : "at or over"} 16 ms; pointer moves are not covered by Event Timing`,
  );
  if (process.env.PANORAMA_EVENTS) for (const entry of commits.events) console.log(`  ${entry.name} ${entry.interaction} duration ${entry.duration} wait ${entry.wait.toFixed(1)} handling ${entry.handling.toFixed(1)}`);
  const p95 = Math.max(percentile(commits.drag.map((c) => c.work), 95), percentile(commits.rename.map((c) => c.work), 95));
  console.log(`commit p95 ${ms(p95)} against the 16 ms goal: ${p95 < 16 ? "met" : "NOT met"}`);
  const busy = percentile(busyFrames, 50);
  const calm = percentile(emptyFrames, 50);
  console.log(`view frame while looking around: 100 hotspots p50 ${ms(busy)} p95 ${ms(percentile(busyFrames, 95))} (${busyFrames.length} frames); no hotspots (reference) p50 ${ms(calm)} p95 ${ms(percentile(emptyFrames, 95))} (${emptyFrames.length} frames)`);
  const ratio = busy / Math.max(0.1, calm);
  console.log(`100 hotspots / none: ${ratio.toFixed(2)}x against the 1.3x goal: ${ratio <= 1.3 ? "met" : "NOT met"}`);
} finally {
  server.close();
}
