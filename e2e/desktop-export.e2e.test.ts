// Export and preview from the Export workspace of the real desktop window: a project with a real
// imported panorama (the other scenes get the stand-in room) written to a folder and to a zip,
// previewed through the host's preview server, and the exported folder played in Chromium over http.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject } from "../model";
import { bandCentreYaw, colourAt, colourDistance, PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { colourLookingAt, launchChromium, openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer } from "./fixtures/staticServer";
import { homeEnv, startDesktopApp, type DesktopApp } from "./support/desktop";

const work = mkdtempSync(join(tmpdir(), "orbisk-export-e2e-"));
const home = join(work, "home");
const projectsRoot = join(home, "Documents", "Orbisk Studio", "Projects");
const openedLog = join(work, "opened.txt");
let app: DesktopApp;
let projectId = "";
let browser: Browser | undefined;

const toasts = () => app.page.execute<string[]>("return [...document.querySelectorAll('.toast .toast-message')].map((e) => e.textContent);");

async function clickButton(label: string) {
  const clicked = await app.page.execute<boolean>(
    `const b = [...document.querySelectorAll('.workspace-actions button')].find((e) => e.textContent.trim() === arguments[0]);
     const enabled = !!b && !b.disabled;
     if (enabled) b.click();
     return enabled;`,
    [label],
  );
  if (!clicked) throw new Error(`no enabled button ${label}`);
}

// The chooser opens in the folder this project was last exported to (seeded here); Select takes it.
async function chooseFolder() {
  let id = "";
  await expect
    .poll(() => {
      try {
        id = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Choose export folder$"], { encoding: "utf8" }).trim().split("\n")[0];
      } catch {
        id = "";
      }
      return id;
    }, { timeout: 15_000 })
    .not.toBe("");
  for (let tries = 0; tries < 5 && dialogOpen(); tries++) {
    await new Promise((r) => setTimeout(r, 700));
    try {
      execFileSync("xdotool", ["windowfocus", "--sync", id], { stdio: "ignore" });
      execFileSync("xdotool", ["key", "--clearmodifiers", "alt+s"], { stdio: "ignore" });
    } catch {
      // The dialog closed meanwhile.
    }
  }
}

// Width and height from a JPEG's frame header.
function jpegSize(bytes: Buffer): { width: number; height: number } {
  for (let at = 2; at + 9 < bytes.length; ) {
    const marker = bytes[at + 1];
    const length = bytes.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    }
    at += 2 + length;
  }
  throw new Error("no frame header");
}

function dialogOpen(): boolean {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Choose export folder$"], { encoding: "utf8" }).trim() !== "";
  } catch {
    return false;
  }
}

async function exportTo(folder: string): Promise<string> {
  mkdirSync(folder, { recursive: true });
  // Told apart by id: an export of the same package repeats the earlier export's text word for word.
  const entries = () => app.page.execute<Array<[string, string]>>("return [...document.querySelectorAll('.toast')].map((e) => [e.id, e.querySelector('.toast-message')?.textContent ?? '']);");
  const before = new Set((await entries()).map(([id]) => id));
  await app.page.execute(`localStorage.setItem("lumora-editor-export-folder:" + arguments[0], arguments[1]);`, [projectId, folder]);
  await clickButton("Build export");
  await chooseFolder();
  let message = "";
  for (let waited = 0; !message && waited < 90_000; waited += 100) {
    message = (await entries()).filter(([id]) => !before.has(id)).map(([, text]) => text).find((t) => /^Saved package|failed|cancelled/.test(t)) ?? "";
    if (!message) await new Promise((r) => setTimeout(r, 100));
  }
  if (!message) throw new Error(`no export message; the folder dialog is ${dialogOpen() ? "still open" : "closed"}; toasts: ${JSON.stringify(await toasts())}`);
  await expect.poll(() => app.page.execute<boolean>("return !document.querySelector('.workspace-actions .spin');"), { timeout: 30_000 }).toBe(true);
  return message;
}

beforeAll(async () => {
  const project = createSampleProject();
  const first = project.scenes[0];
  projectId = project.id;
  const folder = join(projectsRoot, "showcase");
  mkdirSync(join(folder, "assets"), { recursive: true });
  writePanorama(join(folder, "assets", "lobby #1.jpg"), 8192, 4096, PALETTE_A);
  const size = readFileSync(join(folder, "assets", "lobby #1.jpg")).length;
  project.assets.push({ id: "asset-lobby", name: "lobby #1.jpg", kind: "panorama", relativePath: "assets/lobby #1.jpg", mimeType: "image/jpeg", sizeBytes: size });
  first.panoramaAssetId = "asset-lobby";
  writeFileSync(join(folder, "project.json"), JSON.stringify(project, null, 2));
  const opener = join(work, "opener.sh");
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLog}'\n`);
  chmodSync(opener, 0o755);
  app = await startDesktopApp({
    env: { ...homeEnv(home), ORBISK_BROWSER_OPENER: opener },
  });
  await app.waitFor(".project-title-text");
  for (let tries = 0; tries < 200 && !(await toasts()).includes("Resumed Orbisk Studio Showcase"); tries++) await new Promise((r) => setTimeout(r, 100));
  await app.page.execute(`document.querySelector('.nav-item[title="Export"]').click();`);
  await app.waitFor('section[aria-label="Export tour"]');
});

afterAll(async () => {
  await browser?.close();
  await app?.close();
  rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

describe("desktop window: export and preview", () => {
  it("writes the package folder, then the zip beside it, and the folder plays over http", async () => {
    const out = join(work, "out", "site");
    await app.page.execute(`window.__pictureReports = [];
      window.addEventListener("orbisk-command-progress", (e) => window.__pictureReports.push(e.detail.command + " " + e.detail.done + "/" + e.detail.total));`);
    const message = await exportTo(out);
    // The versions came from the host's picture work: it reported the one panorama on disk as done.
    expect(await app.page.execute<string[]>("return window.__pictureReports;")).toContain("make_panorama_pictures 1/1");
    // The stand-in rooms of the other scenes were drawn by the host too.
    expect(await app.page.execute<string[]>("return window.__pictureReports;")).toContain("make_placeholder_panoramas 1/1");
    expect(message).toMatch(/^Saved package orbisk-studio-showcase\.json with \d+ asset files$/);
    const files = readdirSync(join(out, "assets"));
    expect(files).toContain("asset-lobby-lobby #1.jpg");
    // The host makes these from the file on disk, at the sizes and under the names the page would.
    const versions: Array<[string, number, number]> = [
      ["asset-lobby-lobby #1.jpg", 6144, 3072],
      ["asset-lobby-light-lobby #1-light.jpg", 4096, 2048],
      ["asset-lobby-preview-lobby #1-preview.jpg", 1024, 512],
    ];
    for (const [name, width, height] of versions) expect({ name, ...jpegSize(readFileSync(join(out, "assets", name))) }).toEqual({ name, width, height });
    expect(files.some((f) => f.includes("(generated).jpg"))).toBe(true);
    const form = JSON.parse(readFileSync(join(out, "orbisk-studio-showcase.json"), "utf8"));
    expect(JSON.stringify(form)).not.toMatch(/dataUrl|filePath|objectUrl/);
    expect(Number(message.match(/with (\d+)/)![1])).toBe(files.length);

    await app.page.execute(`document.getElementById("export-zip").click();`);
    const zipped = join(work, "zipped", "site");
    const zipMessage = await exportTo(zipped);
    expect(zipMessage).toMatch(/ and \/.+\.zip$/);
    const zipPath = zipMessage.replace(/^.* and /, "");
    expect(existsSync(zipPath)).toBe(true);
    execFileSync("unzip", ["-t", zipPath], { encoding: "utf8" });
    await app.page.execute(`document.getElementById("export-zip").click();`);

    const server = await startStaticServer(out);
    try {
      browser = await launchChromium();
      const { page, errors } = await openPlayer(browser, server.url);
      await waitForPanorama(page);
      expect(errors).toEqual([]);
      await page.close();
    } finally {
      await server.close();
    }
  });

  it("with \"Open from disk\", the exported folder plays from its index.html in a browser without file access", async () => {
    await app.page.execute(`document.getElementById("export-open-from-disk").click();`);
    const out = join(work, "disk", "site");
    try {
      expect(await exportTo(out)).toMatch(/^Saved package orbisk-studio-showcase\.json with \d+ asset files$/);
    } finally {
      await app.page.execute(`document.getElementById("export-open-from-disk").click();`);
    }
    const files = readdirSync(join(out, "assets"));
    // The imported picture is copied by the host from its file; its script is read from that file too.
    expect(files).toContain("asset-lobby-lobby #1.jpg.js");
    // Every panorama (the imported one, its preview, the stand-in rooms) has one, and so has the 3D model.
    const pictures = files.filter((f) => f.endsWith(".jpg"));
    expect(pictures.length).toBeGreaterThan(2);
    expect(pictures.filter((f) => !files.includes(`${f}.js`))).toEqual([]);
    expect(files.filter((f) => f.endsWith(".glb.js"))).toHaveLength(1);
    const fileBrowser = await launchChromium();
    try {
      const { page, errors } = await openPlayer(fileBrowser, pathToFileURL(join(out, "index.html")).href);
      await waitForPanorama(page, 90_000);
      for (const [yaw, pitch] of [[bandCentreYaw(1), 0], [bandCentreYaw(5), 20]]) {
        expect(colourDistance(await colourLookingAt(page, yaw, pitch), colourAt(PALETTE_A, yaw, pitch))).toBeLessThanOrEqual(40);
      }
      // The next scene's stand-in room arrives the same way.
      await page.evaluate(() => (window as any).__tourPlayer.openScene("scene-plant-floor"));
      await waitForPanorama(page);
      expect(await page.isHidden("#error")).toBe(true);
      // The information point's layered model is parsed from its script: its exploded view is offered.
      await colourLookingAt(page, 80, 0, 75);
      await page.locator('button[data-hotspot-id="hotspot-plant-prototype"]').dispatchEvent("click");
      await page.waitForSelector(".model-explode:not([hidden])", { timeout: 60_000 });
      expect(errors).toEqual([]);
    } finally {
      await fileBrowser.close();
    }
  });

  it("the window's host makes the panorama versions from the file on disk and refuses paths outside the project", async () => {
    const projectPath = join(projectsRoot, "showcase", "project.json");
    type Made = { outputDir: string; pictures: Array<Record<string, { path: string; width: number; height: number } | string | number>> };
    const made = await app.invokeOk<Made>("make_panorama_pictures", {
      request: { projectPath, pictures: [{ relativePath: "assets/lobby #1.jpg", yaw: 90, pitch: 0 }] },
    });
    const picture = made.pictures[0];
    expect(picture.error).toBeUndefined();
    for (const [key, width, height] of [["full", 6144, 3072], ["light", 4096, 2048], ["preview", 1024, 512]] as const) {
      const version = picture[key] as { path: string; width: number; height: number };
      expect(jpegSize(readFileSync(version.path))).toEqual({ width, height });
    }
    expect(String(picture.thumbnail)).toMatch(/^data:image\/jpeg;base64,/);
    await app.invokeOk("discard_panorama_pictures", { request: { outputDir: made.outputDir } });
    expect(existsSync(made.outputDir)).toBe(false);
    const outside = await app.invoke("make_panorama_pictures", { request: { projectPath, pictures: [{ relativePath: "../showcase/assets/lobby #1.jpg" }] } });
    expect(outside.ok).toBe(false);
  });

  it("previews through the preview server, which answers the page and its assets", async () => {
    await clickButton("Preview in browser");
    await expect.poll(() => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").trim() : ""), { timeout: 90_000 }).toMatch(/^http:\/\/127\.0\.0\.1:\d+\//);
    const url = readFileSync(openedLog, "utf8").trim().split("\n").pop()!;
    expect(await toasts()).toContain("Opened the tour preview in your browser");
    const page = await fetch(url);
    expect(page.status).toBe(200);
    const html = await page.text();
    expect(html).toContain("<html");
    const asset = await fetch(new URL(`assets/${encodeURIComponent("asset-lobby-lobby #1.jpg")}`, url));
    expect(asset.status).toBe(200);
    expect((await asset.arrayBuffer()).byteLength).toBeGreaterThan(1000);
  });
});
