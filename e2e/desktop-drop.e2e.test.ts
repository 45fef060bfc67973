// Files dragged from another application onto the real window: the host learns their paths from the
// drop and copies them from disk, so the page sends none of their bytes.
import { execFileSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { PALETTE_B, writePanorama } from "./fixtures/panoramas";
import { homeEnv, startDesktopApp, type DesktopApp } from "./support/desktop";
import { dragWithMouse, mainWindows, startDragSource, windowOrigin } from "./support/x11";

const home = mkdtempSync(join(tmpdir(), "orbisk-drop-home-"));
const env = homeEnv(home);
const projectFolder = join(home, "Documents", "Orbisk Studio", "Projects", "orbisk-studio-showcase");
let app: DesktopApp | undefined;
let source: ChildProcess | undefined;

afterEach(async () => {
  source?.kill();
  source = undefined;
  await app?.close();
  app = undefined;
});
afterAll(() => rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 }));

describe("desktop window: files dropped from another application", () => {
  it("copies a dropped panorama from its path and makes its scene, posting no bytes", async () => {
    const pictures = join(home, "Pictures");
    execFileSync("mkdir", ["-p", pictures]);
    const picture = join(pictures, "Dropped courtyard.jpg");
    writePanorama(picture, 4096, 2048, PALETTE_B);

    const a = (app = await startDesktopApp({ env }));
    await expect.poll(() => a.text(".project-title-text"), { timeout: 15_000 }).toBe("Orbisk Studio Showcase");
    await a.page.click(await a.page.findElement('button[title="Open project explorer"]'));
    await a.waitFor("section.area-group");
    // A project folder to copy into.
    await a.page.click(await a.page.findElement('button[aria-label="Save project"]'));
    await expect.poll(() => statSync(join(projectFolder, "project.json"), { throwIfNoEntry: false })?.isFile() ?? false, { timeout: 15_000 }).toBe(true);
    await a.page.execute(
      `window.importPosts = [];
       const send = window.fetch;
       window.fetch = function (input, init) {
         if (String(input).startsWith("orbisk-import:")) window.importPosts.push(String(input));
         return send.apply(this, arguments);
       };
       window.dragIsOverArea = false;
       document.addEventListener("dragover", (event) => {
         if (event.target instanceof Element && event.target.closest("section.area-group")) window.dragIsOverArea = true;
       }, true);`,
    );

    const drag = await startDragSource([picture]);
    source = drag.process;
    const main = mainWindows()[0];
    const target = windowOrigin(main);
    const zone = await a.page.execute<{ x: number; y: number }>(
      `const box = document.querySelector("section.area-group").getBoundingClientRect();
       return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + Math.min(40, box.height / 2)) };`,
    );
    await dragWithMouse(drag.grip, { x: target.x + zone.x, y: target.y + zone.y }, () => a.page.execute<boolean>("return window.dragIsOverArea === true;"));

    await expect.poll(() => a.text(".scene-card.active .scene-card-name"), { timeout: 30_000 }).toBe("Dropped courtyard");
    const copied = readdirSync(join(projectFolder, "assets")).find((name) => /^asset-panorama-.+-Dropped_courtyard\.jpg$/.test(name));
    expect(copied).toBeDefined();
    expect(readFileSync(join(projectFolder, "assets", copied!)).equals(readFileSync(picture))).toBe(true);
    expect(await a.page.execute<string[]>("return window.importPosts")).toEqual([]);
  });
});
