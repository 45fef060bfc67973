// The package-tour command on the built-in sample project with real panoramas: the written folder plays
// from disk in Chromium.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, toStoredForm } from "../model";
import { bandCentreYaw, colourAt, colourDistance, PALETTE_A, PALETTE_B, writePanorama } from "./fixtures/panoramas";
import { colourLookingAt, FILE_ACCESS_ARG, launchChromium, openPlayer, waitForPanorama } from "./fixtures/playerBrowser";

const tool = resolve("build/tools/package-tour.mjs");
let work: string;

beforeAll(() => {
  if (!existsSync(tool)) execFileSync("node", ["scripts/build-tools.mjs"], { stdio: "inherit" });
  work = mkdtempSync(join(tmpdir(), "orbisk-cli-"));
  const folder = join(work, "Sample Tour");
  mkdirSync(join(folder, "assets"), { recursive: true });
  writePanorama(join(folder, "assets", "Lobby #1.jpg"), 8192, 4096, PALETTE_A, 85);
  writePanorama(join(folder, "assets", "floor 100%.jpg"), 4096, 2048, PALETTE_B, 85);

  const project = createSampleProject();
  project.assets.push(
    { id: "asset-panorama-lobby", name: "Lobby #1.jpg", kind: "panorama", relativePath: "assets/Lobby #1.jpg", mimeType: "image/jpeg" },
    { id: "asset-panorama-floor", name: "floor 100%.jpg", kind: "panorama", relativePath: "assets/floor 100%.jpg", mimeType: "image/jpeg" },
  );
  project.scenes[0].panoramaAssetId = "asset-panorama-lobby";
  project.scenes[1].panoramaAssetId = "asset-panorama-floor";
  project.aiBot = { ...project.aiBot, apiKey: "never-in-the-page" };
  // Stored form: the sample's model travels as a file of its own, written from its data.
  const stored = toStoredForm(project);
  const model = project.assets.find((a) => a.id === "asset-qled-tv-model")!;
  mkdirSync(join(folder, "assets", "models"), { recursive: true });
  writeFileSync(join(folder, "assets", "qled.glb"), Buffer.from(model.dataUrl!.slice(model.dataUrl!.indexOf(",") + 1), "base64"));
  stored.assets = stored.assets.map((a) => (a.id === model.id ? { ...a, relativePath: "assets/qled.glb" } : a));
  writeFileSync(join(folder, "project.json"), JSON.stringify(stored, null, 2));
});

afterAll(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("package-tour", () => {
  it("writes the page and the used asset files under their package names", () => {
    const out = join(work, "out");
    const run = spawnSync("node", [tool, join(work, "Sample Tour", "project.json"), out], { encoding: "utf8" });
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    expect(run.stdout).toContain("and 3 asset files");
    expect(readdirSync(join(out, "assets")).sort()).toEqual([
      "asset-panorama-floor-floor 100%.jpg",
      "asset-panorama-lobby-Lobby #1.jpg",
      "asset-qled-tv-model-QLED TV (exploded reference model).glb",
    ]);
  });

  it("fails clearly on a missing project file and on wrong arguments", () => {
    const missing = spawnSync("node", [tool, join(work, "none.json"), join(work, "x")], { encoding: "utf8" });
    expect(missing.status).toBe(1);
    expect(missing.stderr).toContain("Could not read the project file");
    const usage = spawnSync("node", [tool, "only-one"], { encoding: "utf8" });
    expect(usage.status).toBe(2);
    expect(usage.stderr).toContain("Usage: package-tour");
  });

  it("plays the sample tour from disk with an 8192 x 4096 panorama", async () => {
    const out = join(work, "out");
    const browser = await launchChromium([FILE_ACCESS_ARG]);
    try {
      const { page, errors } = await openPlayer(browser, pathToFileURL(join(out, "index.html")).href);
      await waitForPanorama(page, 90_000);
      expect(await page.textContent("#title")).toBe("Orbisk Studio Showcase");
      expect(await page.textContent("#sceneName")).toBe("Welcome Lobby");
      for (const [yaw, pitch] of [[bandCentreYaw(6), 0], [bandCentreYaw(2), 20], [0, 70]]) {
        expect(colourDistance(await colourLookingAt(page, yaw, pitch, 75), colourAt(PALETTE_A, yaw, pitch))).toBeLessThanOrEqual(40);
      }
      await colourLookingAt(page, -20, 5, 75);
      await page.screenshot({ path: "/tmp/player-shot.png" });
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor"));
      await waitForPanorama(page);
      expect(colourDistance(await colourLookingAt(page, bandCentreYaw(4), 0), colourAt(PALETTE_B, bandCentreYaw(4), 0))).toBeLessThanOrEqual(40);
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
    }
  });
});
