// Files dragged from another application onto the real window: the host learns their paths from the
// drop and copies them from disk, so the page sends none of their bytes.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { PALETTE_B, writePanorama } from "./fixtures/panoramas";
import { startDesktopApp, type DesktopApp } from "./support/desktop";
import { mainWindows } from "./support/x11";

const home = mkdtempSync(join(tmpdir(), "orbisk-drop-home-"));
const env = {
  HOME: home,
  XDG_CONFIG_HOME: join(home, ".config"),
  XDG_CACHE_HOME: join(home, ".cache"),
  XDG_DATA_HOME: join(home, ".local/share"),
};
const projectFolder = join(home, "Documents", "Orbisk Studio", "Projects", "orbisk-studio-showcase");
const dragSource = resolve("build/host/orbisk_drag_source");
let app: DesktopApp | undefined;
let source: ChildProcess | undefined;

afterEach(async () => {
  source?.kill();
  source = undefined;
  await app?.close();
  app = undefined;
});
afterAll(() => rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 }));

const text = (a: DesktopApp, css: string) =>
  a.page.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null;", [css]);

function findWindow(name: string): string {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name], { encoding: "utf8" }).trim().split("\n")[0];
  } catch {
    return "";
  }
}

function windowOrigin(id: string): { x: number; y: number } {
  const shown = execFileSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(shown)?.[1] ?? 0);
  return { x: value("X"), y: value("Y") };
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Presses on the drag source, moves over the target point in small steps (the way a hand does, so
// both sides see the drag begin, enter and move) and lets go there.
async function dragTo(from: { x: number; y: number }, to: { x: number; y: number }) {
  execFileSync("xdotool", ["mousemove", "--sync", String(from.x), String(from.y)]);
  await pause(200);
  execFileSync("xdotool", ["mousedown", "1"]);
  const steps = 24;
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    execFileSync("xdotool", ["mousemove", String(x), String(y)]);
    await pause(40);
  }
  await pause(400);
  execFileSync("xdotool", ["mousemove", String(to.x + 2), String(to.y + 2)]);
  await pause(400);
  execFileSync("xdotool", ["mouseup", "1"]);
}

describe("desktop window: files dropped from another application", () => {
  it("copies a dropped panorama from its path and makes its scene, posting no bytes", async () => {
    const pictures = join(home, "Pictures");
    execFileSync("mkdir", ["-p", pictures]);
    const picture = join(pictures, "Dropped courtyard.jpg");
    writePanorama(picture, 4096, 2048, PALETTE_B);

    const a = (app = await startDesktopApp({ env }));
    await expect.poll(() => text(a, ".project-title-text"), { timeout: 15_000 }).toBe("Orbisk Studio Showcase");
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
       };`,
    );

    source = spawn(dragSource, ["1720", "40", picture], { stdio: "ignore" });
    let sourceWindow = "";
    await expect.poll(() => (sourceWindow = findWindow("^Orbisk drag source$")), { timeout: 15_000 }).not.toBe("");
    await pause(500);
    const origin = windowOrigin(sourceWindow);
    const main = mainWindows()[0];
    const target = windowOrigin(main);
    const zone = await a.page.execute<{ x: number; y: number }>(
      `const box = document.querySelector("section.area-group").getBoundingClientRect();
       return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + Math.min(40, box.height / 2)) };`,
    );
    await dragTo({ x: origin.x + 80, y: origin.y + 80 }, { x: target.x + zone.x, y: target.y + zone.y });

    await expect.poll(() => text(a, ".scene-card.active .scene-card-name"), { timeout: 30_000 }).toBe("Dropped courtyard");
    const copied = readdirSync(join(projectFolder, "assets")).find((name) => /^asset-panorama-.+-Dropped_courtyard\.jpg$/.test(name));
    expect(copied).toBeDefined();
    expect(readFileSync(join(projectFolder, "assets", copied!)).equals(readFileSync(picture))).toBe(true);
    expect(await a.page.execute<string[]>("return window.importPosts")).toEqual([]);
  });
});
