// The package-tour command on the built-in sample project, with real panoramas and as saved with none:
// the written folder plays from disk in Chromium. Also what it refuses: writes outside the package,
// files from outside the project, and a start scene the page could not show.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, statSync, symlinkSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, toStoredForm, type Asset, type TourProject } from "../model";
import { bandCentreYaw, colourAt, colourDistance, hexToRgb, PALETTE_A, PALETTE_B, plainPalette, writePanorama } from "./fixtures/panoramas";
import {
  colourLookingAt, FILE_ACCESS_ARG, launchChromium, openPlayer, recordTwoColourWebm, sampleView, waitForPanorama,
} from "./fixtures/playerBrowser";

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
  it("prepares the media as the editor's export does and writes them under their package names", async () => {
    const out = join(work, "out");
    const run = spawnSync("node", [tool, join(work, "Sample Tour", "project.json"), out], { encoding: "utf8" });
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    expect(run.stdout).toContain("and 6 asset files");
    // 8192 wide: a 6144 full version in place of the original, a 4096 light one and a 1024 preview;
    // 4096 wide and small: only a preview.
    const assets = join(out, "assets");
    expect(readdirSync(assets).sort()).toEqual([
      "asset-panorama-floor-floor 100%.jpg",
      "asset-panorama-floor-preview-floor 100%-preview.jpg",
      "asset-panorama-lobby-Lobby #1.jpg",
      "asset-panorama-lobby-light-Lobby #1-light.jpg",
      "asset-panorama-lobby-preview-Lobby #1-preview.jpg",
      "asset-qled-tv-model-QLED TV (exploded reference model).glb",
    ]);
    const size = (name: string) => execFileSync("identify", ["-format", "%w %h %Q", join(assets, name)], { encoding: "utf8" });
    expect(size("asset-panorama-lobby-Lobby #1.jpg")).toBe("6144 3072 85");
    expect(size("asset-panorama-lobby-light-Lobby #1-light.jpg")).toBe("4096 2048 80");
    expect(size("asset-panorama-lobby-preview-Lobby #1-preview.jpg")).toBe("1024 512 60");
    expect(size("asset-panorama-floor-preview-floor 100%-preview.jpg")).toBe("1024 512 60");
    // The page names the versions and carries a 320 x 180 thumbnail of each scene, facing its view.
    const html = readFileSync(join(out, "index.html"), "utf8");
    expect(html).toContain('"asset-panorama-lobby":{"light":"asset-panorama-lobby-light","preview":"asset-panorama-lobby-preview"}');
    const thumbnails = /const sceneThumbnails = (\{.*?\});/.exec(html)![1];
    const lobbyThumbnail = JSON.parse(thumbnails)["scene-lobby"] as string;
    writeFileSync(join(work, "thumb.jpg"), Buffer.from(lobbyThumbnail.slice(lobbyThumbnail.indexOf(",") + 1), "base64"));
    expect(execFileSync("identify", ["-format", "%w %h %Q", join(work, "thumb.jpg")], { encoding: "utf8" })).toBe("320 180 72");
  }, 180_000);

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

/** A project folder holding the sample with the given changes, written in its stored form. */
function projectFolder(name: string, change: (project: TourProject) => void = () => {}): string {
  const folder = join(work, name);
  mkdirSync(join(folder, "assets"), { recursive: true });
  const project = createSampleProject();
  change(project);
  writeFileSync(join(folder, "project.json"), JSON.stringify(project, null, 2));
  return folder;
}

function packageTour(folder: string, out: string) {
  return spawnSync("node", [tool, join(folder, "project.json"), out], { encoding: "utf8" });
}

function panorama(id: string, relativePath: string, extra: Partial<Asset> = {}): Asset {
  return { id, name: `${id}.jpg`, kind: "panorama", relativePath, mimeType: "image/jpeg", ...extra };
}

describe("package-tour on the sample as saved, with no photos", () => {
  it("makes a stand-in room for each scene and the page plays it", async () => {
    // The saved form carries no data: the sample's model has no file and only warns.
    const folder = join(work, "Bare Sample");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "project.json"), JSON.stringify(toStoredForm(createSampleProject()), null, 2));
    const out = join(work, "bare-out");
    const run = packageTour(folder, out);
    expect(run.status).toBe(0);
    expect(readdirSync(join(out, "assets")).sort()).toEqual([
      "asset-panorama-generated-scene-lobby-Welcome Lobby (generated).jpg",
      "asset-panorama-generated-scene-lobby-preview-Welcome Lobby (generated)-preview.jpg",
      "asset-panorama-generated-scene-plant-floor-Production Floor (generated).jpg",
      "asset-panorama-generated-scene-plant-floor-preview-Production Floor (generated)-preview.jpg",
    ]);

    const browser = await launchChromium([FILE_ACCESS_ARG]);
    try {
      const { page, errors } = await openPlayer(browser, pathToFileURL(join(out, "index.html")).href);
      await waitForPanorama(page, 90_000);
      expect(await page.textContent("#sceneName")).toBe("Welcome Lobby");
      // At eye level the room's wall is near its horizon colour; straight down is the dark floor.
      expect(colourDistance(await colourLookingAt(page, 20, 0, 40), hexToRgb("#d3ded4"))).toBeLessThanOrEqual(40);
      expect(colourDistance(await colourLookingAt(page, 20, -80, 40), hexToRgb("#252e28"))).toBeLessThanOrEqual(40);
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
    }
  });
});

describe("package-tour keeps to its folders", () => {
  it("writes an asset whose id climbs folders inside assets/ and copies no stored filePath", () => {
    const secret = join(work, "secret.txt");
    writeFileSync(secret, "not for the package");
    const folder = projectFolder("Hostile", (project) => {
      project.assets.push(
        panorama("../../../pwned", "assets/pwned.jpg"),
        // A path and an address in the file: both run-time fields, so neither may pick the bytes.
        panorama("asset-smuggled", "assets/real.jpg", { filePath: secret, objectUrl: pathToFileURL(secret).href }),
      );
      project.scenes[0].panoramaAssetId = "../../../pwned";
      project.scenes[1].panoramaAssetId = "asset-smuggled";
    });
    writePanorama(join(folder, "assets", "pwned.jpg"), 512, 256, PALETTE_A);
    writePanorama(join(folder, "assets", "real.jpg"), 512, 256, PALETTE_B);
    const out = join(work, "deep", "hostile-out");
    const run = packageTour(folder, out);
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    expect(readdirSync(join(out, "assets")).sort()).toEqual([
      "._._._pwned-.-.-.-pwned.jpg",
      "asset-qled-tv-model-QLED TV (exploded reference model).glb",
      "asset-smuggled-asset-smuggled.jpg",
    ]);
    expect(readdirSync(join(work, "deep"))).toEqual(["hostile-out"]);
    expect(readdirSync(out).sort()).toEqual(["assets", "index.html"]);
    expect(readFileSync(join(out, "assets", "asset-smuggled-asset-smuggled.jpg"))).toEqual(readFileSync(join(folder, "assets", "real.jpg")));
  });

  it("refuses a link in assets/ that points out of the project", () => {
    const secret = join(work, "secret.jpg");
    writePanorama(secret, 512, 256, plainPalette("#123456"));
    const folder = projectFolder("Linked", (project) => {
      project.assets.push(panorama("asset-linked", "assets/linked.jpg"));
      project.scenes[1].panoramaAssetId = "asset-linked";
    });
    symlinkSync(secret, join(folder, "assets", "linked.jpg"));
    const out = join(work, "linked-out");
    const run = packageTour(folder, out);
    expect(run.status).toBe(1);
    expect(run.stderr).toContain("The file of asset asset-linked lies outside the project folder");
    expect(existsSync(join(out, "assets")) ? readdirSync(join(out, "assets")) : []).toEqual([]);
  });
});

describe("package-tour checks the start scene", () => {
  it.each([
    [
      "a panorama file cut short",
      (project: TourProject) => {
        project.assets.push(panorama("asset-cut", "assets/cut.jpg"));
        project.scenes[0].panoramaAssetId = "asset-cut";
      },
      'The panorama of the start scene "Welcome Lobby" (asset-cut-asset-cut.jpg) cannot be shown: the JPEG data is cut short.',
    ],
    [
      "no scenes",
      (project: TourProject) => {
        project.scenes = [];
      },
      "The project has no scenes",
    ],
  ])("exits 1 on %s", (what, change, message) => {
    const folder = projectFolder(`Start ${what}`, change);
    const cut = join(folder, "assets", "cut.jpg");
    writePanorama(cut, 1024, 512, PALETTE_A);
    truncateSync(cut, statSync(cut).size >> 1);
    const run = packageTour(folder, join(work, `start-out ${what}`));
    expect(run.stderr).toContain(message);
    expect(run.status).toBe(1);
  });

  it("gives a scene whose panorama has no file in the project the stand-in room, as the editor's export does", () => {
    const folder = projectFolder("Start elsewhere", (project) => {
      project.assets.push(panorama("asset-elsewhere", "photos/lobby.jpg", { sizeBytes: 1000 }));
      project.scenes[0].panoramaAssetId = "asset-elsewhere";
    });
    const out = join(work, "start-out elsewhere");
    const run = packageTour(folder, out);
    expect(run.status).toBe(0);
    expect(readdirSync(join(out, "assets"))).toContain("asset-panorama-generated-scene-lobby-Welcome Lobby (generated).jpg");
    expect(readdirSync(join(out, "assets")).some((name) => name.includes("elsewhere"))).toBe(false);
  });
});

describe("package-tour --open-from-disk", () => {
  it("gives a panorama whose name ends in a dot a file name without one, and its script", () => {
    const folder = projectFolder("Dotted", (project) => {
      project.assets.push(panorama("asset-dotted", "assets/atrium", { name: "Atrium.", mimeType: "application/octet-stream" }));
      project.scenes[1].panoramaAssetId = "asset-dotted";
    });
    writePanorama(join(folder, "assets", "atrium.jpg"), 1024, 512, PALETTE_B, 85);
    renameSync(join(folder, "assets", "atrium.jpg"), join(folder, "assets", "atrium"));
    const out = join(work, "dotted-out");
    const run = spawnSync("node", [tool, join(folder, "project.json"), out, "--open-from-disk"], { encoding: "utf8" });
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    const files = readdirSync(join(out, "assets"));
    expect(files).toEqual(expect.arrayContaining(["asset-dotted-Atrium", "asset-dotted-Atrium.js"]));
    expect(files.filter((name) => name.includes(".."))).toEqual([]);
  });

  it("plays from a double-clicked index.html in a browser with no file access: panorama, scene change, picture panel, video", async () => {
    const browser = await launchChromium();
    const video = await recordTwoColourWebm(browser, ["#ff0000", "#0000ff"]);
    const folder = projectFolder("Disk Tour", (project) => {
      // The sample opens with a welcome page; this visit starts in the tour itself.
      project.welcomePage = { ...project.welcomePage, enabled: false };
      project.assets.push(
        panorama("asset-panorama-lobby", "assets/Lobby #1.jpg", { name: "Lobby #1.jpg" }),
        panorama("asset-panorama-floor", "assets/floor 100%.jpg"),
        { id: "asset-image-plan", name: "plan.jpg", kind: "image", relativePath: "assets/plan.jpg", mimeType: "image/jpeg" },
      );
      project.scenes[0].panoramaAssetId = "asset-panorama-lobby";
      project.scenes[0].initialView = { yaw: bandCentreYaw(6), pitch: 0, fov: 75 };
      project.scenes[0].hotspots.push({
        id: "hotspot-plan", type: "info", label: "Site plan", title: "Site plan", position: { yaw: bandCentreYaw(6), pitch: -10 },
        imageAssetId: "asset-image-plan",
      } as TourProject["scenes"][number]["hotspots"][number]);
      project.scenes[1].panoramaAssetId = "asset-panorama-floor";
      project.assets.push({ id: "asset-panorama-spin", name: "spin.webm", kind: "panorama", relativePath: "assets/spin.webm", mimeType: "video/webm" });
      project.scenes.push({ id: "scene-spin", name: "Video room", panoramaAssetId: "asset-panorama-spin", hotspots: [] });
    });
    writeFileSync(join(folder, "assets", "spin.webm"), video);
    writePanorama(join(folder, "assets", "Lobby #1.jpg"), 4096, 2048, PALETTE_A, 85);
    writePanorama(join(folder, "assets", "floor 100%.jpg"), 2048, 1024, PALETTE_B, 85);
    writePanorama(join(folder, "assets", "plan.jpg"), 640, 320, plainPalette("#3366cc"), 85);
    const plain = join(work, "disk-plain");
    const disk = join(work, "disk-scripts");
    expect(packageTour(folder, plain).status).toBe(0);
    const run = spawnSync("node", [tool, join(folder, "project.json"), disk, "--open-from-disk"], { encoding: "utf8" });
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    // Scripts beside the panoramas, the picture (the VR panel draws it into a texture) and the sample's
    // 3D model; none without the option.
    const scripts = readdirSync(join(disk, "assets")).filter((name) => name.endsWith(".js")).sort();
    expect(scripts).toEqual([
      "asset-image-plan-plan.jpg.js",
      "asset-panorama-floor-asset-panorama-floor.jpg.js",
      "asset-panorama-floor-preview-asset-panorama-floor-preview.jpg.js",
      "asset-panorama-lobby-Lobby #1.jpg.js",
      "asset-panorama-lobby-preview-Lobby #1-preview.jpg.js",
      "asset-panorama-spin-spin.webm.js",
      "asset-qled-tv-model-QLED TV (exploded reference model).glb.js",
    ]);
    expect(readdirSync(join(plain, "assets")).some((name) => name.endsWith(".js"))).toBe(false);

    // A browser as a visitor has it: file: pages get no access to the files beside them.
    try {
      const without = await openPlayer(browser, pathToFileURL(join(plain, "index.html")).href);
      await without.page.waitForFunction(() => document.getElementById("error")?.hidden === false, null, { timeout: 60_000 });
      await without.page.close();

      const { page, errors } = await openPlayer(browser, pathToFileURL(join(disk, "index.html")).href);
      await waitForPanorama(page, 90_000);
      expect(await page.isHidden("#error")).toBe(true);
      for (const [yaw, pitch] of [[bandCentreYaw(6), 0], [bandCentreYaw(2), 20], [0, 70]]) {
        expect(colourDistance(await colourLookingAt(page, yaw, pitch, 75), colourAt(PALETTE_A, yaw, pitch))).toBeLessThanOrEqual(40);
      }
      await colourLookingAt(page, bandCentreYaw(6), 0, 75);
      await page.screenshot({ path: "/tmp/open-from-disk-lobby.png" });
      await page.click('button[data-hotspot-id="hotspot-plan"]');
      await page.waitForFunction(
        () => {
          const picture = document.querySelector<HTMLImageElement>("#message img");
          return Boolean(picture && picture.complete && picture.naturalWidth === 640);
        },
        null,
        { timeout: 30_000 },
      );
      expect(await page.textContent("#message")).toContain("Site plan");
      await page.screenshot({ path: "/tmp/open-from-disk-panel.png" });
      await page.keyboard.press("Escape");
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor"));
      await waitForPanorama(page);
      expect(await page.textContent("#sceneName")).toBe("Production Floor");
      expect(colourDistance(await colourLookingAt(page, bandCentreYaw(4), 0), colourAt(PALETTE_B, bandCentreYaw(4), 0))).toBeLessThanOrEqual(40);
      // The video panorama plays into the view (its frames reach WebGL from the script's bytes).
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-spin"));
      await waitForPanorama(page);
      const seen = new Set<string>();
      for (const until = Date.now() + 15_000; Date.now() < until && seen.size < 2; ) {
        const colour = (await sampleView(page, [[0.5, 0.5]]))[0];
        if (colourDistance(colour, hexToRgb("#ff0000")) < 60) seen.add("first");
        if (colourDistance(colour, hexToRgb("#0000ff")) < 60) seen.add("second");
        await page.waitForTimeout(120);
      }
      expect([...seen].sort()).toEqual(["first", "second"]);
      expect(await page.isHidden("#error")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
    }
  }, 240_000);
});
