// Panoramas imported in the real window: through the native file dialog the host copies them from
// their paths, a dropped file goes in raw chunks over the import scheme; the explorer shows the
// picture's card, and the scenes survive a save and a new start.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { chooseInFileDialog } from "./support/x11";
import { homeEnv, startDesktopApp, type DesktopApp } from "./support/desktop";

const home = mkdtempSync(join(tmpdir(), "orbisk-explorer-home-"));
const env = homeEnv(home);
const projectFolder = join(home, "Documents", "Orbisk Studio", "Projects", "orbisk-studio-showcase");
let app: DesktopApp | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});
afterAll(async () => {
  await new Promise((r) => setTimeout(r, 1000));
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
});

const cardNames = (a: DesktopApp) =>
  a.page.execute<string[]>("return [...document.querySelectorAll('.scene-card .scene-card-name')].map((e) => e.textContent);");
const toasts = (a: DesktopApp) =>
  a.page.execute<string[]>("return [...document.querySelectorAll('.toast .toast-message')].map((e) => e.textContent);");

// The card's picture once it is drawn: its natural width, or 0.
const cardPictureWidth = (a: DesktopApp, name: string) =>
  a.page.execute<number>(
    `const card = [...document.querySelectorAll('.scene-card')].find((c) => c.querySelector('.scene-card-name').textContent === arguments[0]);
     const img = card && card.querySelector('.scene-thumb img');
     return img && img.complete ? img.naturalWidth : 0;`,
    [name],
  );

async function importThroughDialog(a: DesktopApp, path: string) {
  await a.clickButton("Add scene");
  await a.waitFor(".context-menu");
  await a.clickButton("Upload 360 photo");
  await chooseInFileDialog("Choose 360 photos or videos", path);
}

function makeVideo(path: string) {
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x2060e0:s=640x320:r=10:d=1"],
    ...["-c:v", "libvpx", "-b:v", "1M", path],
  ]);
}

describe("desktop window: panoramas from the native file dialog", () => {
  it("copies a JPEG and a WebM by path and a dropped file in chunks, shows the picture's card, and keeps the scenes", async () => {
    const sources = join(home, "Pictures");
    execFileSync("mkdir", ["-p", sources]);
    const jpeg = join(sources, "Harbour view.jpg");
    writePanorama(jpeg, 4096, 2048, PALETTE_A);
    const webm = join(sources, "clip.webm");
    makeVideo(webm);

    const a = (app = await startDesktopApp({ env }));
    await expect.poll(() => a.text(".project-title-text"), { timeout: 15_000 }).toBe("Orbisk Studio Showcase");

    // A first start shows the explorer folded to its rail.
    await a.page.click(await a.page.findElement('button[title="Open project explorer"]'));
    await a.waitFor(".scene-panel .scene-card");
    // The sample has no project folder yet: importing saves it first, which gives it one.
    await importThroughDialog(a, jpeg);
    await expect.poll(() => a.text(".scene-card.active .scene-card-name"), { timeout: 20_000 }).toBe("Harbour view");
    expect(existsSync(join(projectFolder, "project.json"))).toBe(true);
    await expect.poll(() => toasts(a), { timeout: 10_000 }).toContain("Imported 1 panorama");
    // A small card picture, not the 4096 px panorama.
    await expect.poll(() => cardPictureWidth(a, "Harbour view"), { timeout: 20_000 }).toBe(320);

    await importThroughDialog(a, webm);
    await expect.poll(() => a.text(".scene-card.active .scene-card-name"), { timeout: 20_000 }).toBe("clip");

    // Both files were copied byte for byte under "<asset id>-<file name>".
    const stored = readdirSync(join(projectFolder, "assets"));
    const copiedJpeg = stored.find((name) => /^asset-panorama-.+-Harbour_view\.jpg$/.test(name));
    const copiedWebm = stored.find((name) => /^asset-panorama-.+-clip\.webm$/.test(name));
    expect(copiedJpeg && readFileSync(join(projectFolder, "assets", copiedJpeg)).equals(readFileSync(jpeg))).toBe(true);
    expect(copiedWebm && readFileSync(join(projectFolder, "assets", copiedWebm)).equals(readFileSync(webm))).toBe(true);

    // A file dropped on an area travels to the host in raw chunks posted to the import scheme (the
    // page holds it, not a path): 9 MB of picture bytes, so that it takes more than two chunks.
    const dropped = await a.page.executeAsync<string>(
      `const done = arguments[0];
       window.importPosts = [];
       const send = window.fetch;
       window.fetch = function (input, init) {
         if (String(input).startsWith("orbisk-import:")) window.importPosts.push(String(input).split("/").pop());
         return send.apply(this, arguments);
       };
       const canvas = document.createElement("canvas");
       canvas.width = 1024; canvas.height = 512;
       const context = canvas.getContext("2d");
       context.fillStyle = "#30a050"; context.fillRect(0, 0, 1024, 512);
       canvas.toBlob(async (blob) => {
         const filler = new Uint8Array(9 * 1024 * 1024);
         for (let i = 0; i < filler.length; i++) filler[i] = (i * 131) & 255;
         const file = new File([blob, filler], "Dropped yard.png", { type: "image/png" });
         const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await file.arrayBuffer()));
         const transfer = new DataTransfer();
         transfer.items.add(file);
         const zone = document.querySelector("section.area-group");
         zone.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }));
         done([...digest].map((b) => b.toString(16).padStart(2, "0")).join(""));
       }, "image/png");`,
    );
    await expect.poll(() => a.text(".scene-card.active .scene-card-name"), { timeout: 30_000 }).toBe("Dropped yard");
    const copiedDrop = readdirSync(join(projectFolder, "assets")).find((name) => /^asset-panorama-.+-Dropped_yard\.png$/.test(name));
    expect(copiedDrop).toBeDefined();
    expect(createHash("sha256").update(readFileSync(join(projectFolder, "assets", copiedDrop!))).digest("hex")).toBe(dropped);
    expect(await a.page.execute<string[]>("return window.importPosts")).toEqual(["0", "4194304", "8388608"]);

    // A body for an import the page never began is refused, and nothing is written.
    const before = readdirSync(join(projectFolder, "assets")).sort();
    const refusal = await a.page.executeAsync<number>(
      `const done = arguments[0];
       fetch("orbisk-import://localhost/import-0123456789abcdef0123456789abcdef/0", { method: "POST", body: new Uint8Array(64) })
         .then((response) => done(response.status), () => done(-1));`,
    );
    expect(refusal).toBe(409);
    expect(readdirSync(join(projectFolder, "assets")).sort()).toEqual(before);

    await a.clickButton("Save project");
    await expect
      .poll(() => JSON.parse(readFileSync(join(projectFolder, "project.json"), "utf8")).scenes.map((s: { name: string }) => s.name), { timeout: 15_000 })
      .toEqual(["Welcome Lobby", "Production Floor", "Harbour view", "clip", "Dropped yard"]);
    const saved = JSON.parse(readFileSync(join(projectFolder, "project.json"), "utf8"));
    const asset = saved.assets.find((entry: { name: string }) => entry.name === "Harbour view.jpg");
    expect(asset).toMatchObject({ kind: "panorama", relativePath: `assets/${copiedJpeg}`, mimeType: "image/jpeg" });
    expect(asset.filePath).toBeUndefined();
    await a.close();
    app = undefined;

    // A new start resumes the project with both scenes and the picture.
    const b = (app = await startDesktopApp({ env }));
    await expect.poll(() => cardNames(b), { timeout: 20_000 }).toEqual(["Welcome Lobby", "Production Floor", "Harbour view", "clip", "Dropped yard"]);
    await expect.poll(() => cardPictureWidth(b, "Harbour view"), { timeout: 20_000 }).toBe(320);
  });
});
