// Firefox ESR plays a package made with --open-from-disk, from a double-clicked index.html (file:)
// and over http: the view shows the panorama's colours, not the error overlay.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject } from "../model";
import { hasFirefox, launchFirefox, type Firefox } from "./fixtures/firefox";
import { bandCentreYaw, colourAt, colourDistance, PALETTE_A, writePanorama, type Rgb } from "./fixtures/panoramas";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const tool = resolve("build/tools/package-tour.mjs");
const present = hasFirefox();
if (!present) console.warn("Skipping the Firefox ESR check: /usr/bin/firefox-esr or Xvfb is not installed (scripts/bootstrap.sh installs both).");

const YAW = bandCentreYaw(6);
let work: string;
let out: string;
let server: StaticServer;
let firefox: Firefox;

describe.skipIf(!present)("Firefox ESR", () => {
  beforeAll(async () => {
    if (!existsSync(tool)) execFileSync("node", ["scripts/build-tools.mjs"], { stdio: "inherit" });
    work = mkdtempSync(join(tmpdir(), "orbisk-firefox-tour-"));
    const folder = join(work, "Tour");
    mkdirSync(join(folder, "assets"), { recursive: true });
    writePanorama(join(folder, "assets", "Lobby #1.jpg"), 2048, 1024, PALETTE_A, 85);
    const project = createSampleProject();
    project.welcomePage = { ...project.welcomePage, enabled: false };
    project.assets.push({ id: "asset-lobby", name: "Lobby #1.jpg", kind: "panorama", relativePath: "assets/Lobby #1.jpg", mimeType: "image/jpeg" });
    project.scenes = [project.scenes[0]];
    project.scenes[0].panoramaAssetId = "asset-lobby";
    project.scenes[0].initialView = { yaw: YAW, pitch: 0, fov: 75 };
    project.scenes[0].hotspots = [];
    delete project.guidedTour;
    writeFileSync(join(folder, "project.json"), JSON.stringify(project));
    out = join(work, "out");
    const run = spawnSync("node", [tool, join(folder, "project.json"), out, "--open-from-disk"], { encoding: "utf8" });
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    server = await startStaticServer(out);
    firefox = await launchFirefox();
  }, 180_000);

  afterAll(async () => {
    await firefox?.close();
    await server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  /** The colour of the screenshot's pixel at the given fraction of its size (ImageMagick reads the PNG). */
  function pixel(png: Buffer, fx: number, fy: number): Rgb {
    const size = execFileSync("identify", ["-format", "%w %h", "png:-"], { input: png, encoding: "utf8" }).split(" ").map(Number);
    const crop = `1x1+${Math.floor(fx * size[0])}+${Math.floor(fy * size[1])}`;
    const rgb = execFileSync("convert", ["png:-", "-crop", crop, "-depth", "8", "rgb:-"], { input: png });
    return [rgb[0], rgb[1], rgb[2]];
  }

  // From disk the pictures come through the scripts beside them; over http the scripts are never loaded.
  it.each([
    ["from disk", () => pathToFileURL(join(out, "index.html")).href, true],
    ["over http", () => `${server.url}index.html`, false],
  ])("shows the panorama %s", async (where, address, throughScripts) => {
    await firefox.navigate(address());
    // The panorama is up once the loading cover and the early view are gone; the error overlay must stay hidden.
    const state = async () =>
      firefox.evaluate<string>(`
        const error = document.getElementById("error");
        if (error && !error.hidden) return "error: " + error.textContent;
        const up = document.getElementById("loading")?.hidden === true && document.querySelector(".early-view") === null;
        return up ? "shown" : "loading";`);
    await expect.poll(state, { timeout: 90_000, interval: 200 }).toBe("shown");
    const shot = await firefox.screenshot();
    writeFileSync(`/tmp/firefox-${where.replace(" ", "-")}.png`, shot);
    // Above and below the middle of the view (the hint to drag sits in the middle): the band the view faces.
    for (const fy of [0.3, 0.75]) {
      expect(colourDistance(pixel(shot, 0.5, fy), colourAt(PALETTE_A, YAW, 0))).toBeLessThanOrEqual(40);
    }
    expect(await state()).toBe("shown");
    expect(await firefox.evaluate<boolean>("return Array.isArray(window.orbiskDiskMedia);")).toBe(throughScripts);
  }, 120_000);
});
