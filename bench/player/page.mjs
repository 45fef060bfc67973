// What the player benchmark drivers share: the exported page they build, the server that serves it on
// 127.0.0.1, the browser they measure in, and the figures they print.
import { execFileSync } from "node:child_process";
import { createReadStream, mkdirSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { chromium } from "playwright-core";

export const root = resolve(new URL("../..", import.meta.url).pathname);

const KINDS = ["marker", "landmark", "highlight", "text", "pointer", "arrow", "ring", "pulse", "info", "tag"];

/** The i-th of 100 hotspots spread around the view, ten kinds in turn; navigation ones lead to `target`. */
export function mixedHotspot(i, target) {
  const yaw = -180 + (i * 360) / 100;
  const pitch = ((i * 37) % 50) - 25;
  const base = { id: `hotspot-${i}`, type: "info", label: `Spot ${i}`, position: { yaw, pitch }, description: "Text" };
  switch (KINDS[i % KINDS.length]) {
    case "marker": return { ...base, type: "navigation", targetSceneId: target };
    case "landmark": return { ...base, callout: { subtitle: "5 min walk" } };
    case "highlight": return { ...base, type: "image", polygon: [{ yaw, pitch }, { yaw: yaw + 4, pitch }, { yaw: yaw + 4, pitch: pitch - 4 }, { yaw, pitch: pitch - 4 }] };
    case "text": return { ...base, type: "text", text: `Room ${i}`, textBackground: "#111827" };
    case "pointer": return { ...base, type: "navigation", navigationStyle: "pointer", targetSceneId: target };
    case "arrow": return { ...base, type: "navigation", navigationStyle: "arrow", targetSceneId: target };
    case "ring": return { ...base, type: "navigation", navigationStyle: "move", targetSceneId: target };
    case "pulse": return { ...base, type: "video", pulse: true, pulseStyle: "ripple", markerShape: "diamond" };
    case "tag": return { ...base, type: "audio", labelMode: "tag", markerShape: "square" };
    default: return { ...base, labelMode: "always" };
  }
}

/** A scene on the benchmark's one panorama, looking straight ahead. */
export const benchScene = (id, hotspots) => ({ id, name: id, panoramaAssetId: "asset-panorama", initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots });

/** The tour document around `fields` (id, name, scenes, assets, settings ...), in the default look. */
export function benchProject(fields) {
  return {
    schemaVersion: 1, id: fields.id, name: fields.name, createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z",
    areas: [{ id: "area-general", name: "General" }],
    scenes: fields.scenes,
    assets: fields.assets,
    floorplans: [],
    theme: { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
    settings: fields.settings,
    ...(fields.viewer ? { viewer: fields.viewer } : {}),
  };
}

/**
 * Packages `project` with the named pictures (file name in assets/ to its path) into work/<name> and
 * returns that folder; `args` go to the packaging tool after the output folder.
 */
export function packagePage(work, project, pictures, name, args = [], tool = join(root, "build/tools/package-tour.mjs")) {
  const source = join(work, `project-${name}`);
  mkdirSync(join(source, "assets"), { recursive: true });
  for (const [file, path] of Object.entries(pictures)) execFileSync("cp", [path, join(source, "assets", file)]);
  writeFileSync(join(source, "project.json"), JSON.stringify(project));
  const out = join(work, name);
  execFileSync("node", [tool, join(source, "project.json"), out, ...args], { stdio: ["ignore", "ignore", "inherit"] });
  return out;
}

/**
 * One scene on the full.jpg, light.jpg and preview.jpg in `folder`, the last two as the first's light and
 * preview versions, packaged into work/<name> (by `tool`, another build's packaging tool, when given).
 */
export function variantsPage(work, folder, name, tool) {
  const project = benchProject({
    id: "project-bench",
    name: "Benchmark",
    scenes: [{ id: "scene-bench", name: "Bench", panoramaAssetId: "asset-panorama-full", initialView: { yaw: 22.5, pitch: 0, fov: 75 }, hotspots: [] }],
    assets: [
      { id: "asset-panorama-full", name: "full.jpg", kind: "panorama", relativePath: "assets/full.jpg", mimeType: "image/jpeg" },
      { id: "asset-panorama-full-light", name: "light.jpg", kind: "panorama", relativePath: "assets/light.jpg", mimeType: "image/jpeg" },
      { id: "asset-panorama-full-preview", name: "preview.jpg", kind: "panorama", relativePath: "assets/preview.jpg", mimeType: "image/jpeg" },
    ],
    settings: { startSceneId: "scene-bench" },
  });
  const variants = join(work, "variants.json");
  writeFileSync(variants, JSON.stringify({ "asset-panorama-full": { light: "asset-panorama-full-light", preview: "asset-panorama-full-preview" } }));
  const pictures = Object.fromEntries(["full.jpg", "light.jpg", "preview.jpg"].map((file) => [file, join(folder, file)]));
  return packagePage(work, project, pictures, name, ["--panorama-variants", variants], tool);
}

/** A page of `scenes` on one 2048 x 1024 gradient panorama, packaged into work/page. */
export function gradientPage(work, { id, name, scenes, startSceneId }) {
  const picture = join(work, "pano.jpg");
  execFileSync("convert", ["-size", "2048x1024", "gradient:#1e88e5-#d81b60", "-quality", "85", picture]);
  const project = benchProject({
    id,
    name,
    scenes,
    assets: [{ id: "asset-panorama", name: "pano.jpg", kind: "panorama", relativePath: "assets/pano.jpg", mimeType: "image/jpeg" }],
    settings: { startSceneId },
    viewer: { hotspotEntrance: "off" },
  });
  return packagePage(work, project, { "pano.jpg": picture }, "page");
}

const TYPES = { ".html": "text/html; charset=utf-8", ".jpg": "image/jpeg" };

/**
 * Serves files on 127.0.0.1 at a free port. `locate` maps a request's path to the folder it is in and
 * the path inside it ("" for the folder's index.html), or null; nothing outside that folder is served.
 */
export function serve(locate, headers = {}) {
  const server = createServer((req, res) => {
    const found = locate(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname));
    const file = found ? normalize(join(found[0], found[1] || "index.html")) : "";
    let isFile = false;
    try {
      isFile = Boolean(found) && file.startsWith(found[0] + sep) && statSync(file).isFile();
    } catch {
      isFile = false;
    }
    if (!isFile) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream", ...headers });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

/** Each of `folders` under its own name: /<name>/... */
export function serveSites(folders) {
  return serve(
    (path) => {
      const [, site, ...rest] = path.split("/");
      return Object.hasOwn(folders, site) ? [folders[site], rest.join("/")] : null;
    },
    { "Cache-Control": "no-store" },
  );
}

/** Serves one folder at the server's root. */
export const serveFolder = (folder) => serve((path) => [folder, path.slice(1)]);

/** Headless Chromium drawing WebGL with SwiftShader. */
export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
}

/** A new 1280 x 720 page of `browser` with `scripts` run before its own, at `url`, once `global` is set. */
export async function openTourPage(browser, url, scripts, global) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
  for (const script of scripts) await page.addInitScript(script);
  await page.goto(url);
  await page.waitForFunction((name) => document.getElementById("loading")?.hidden === true && window[name], global, { timeout: 120_000 });
  return page;
}

/** The value at fraction `q` (0 to 1) of `values` in order. */
export function percentile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
}

export const median = (values) => percentile(values, 0.5);
