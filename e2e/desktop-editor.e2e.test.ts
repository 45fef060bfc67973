// The editor shell in the real desktop window: saving, recovery snapshots, resuming, and the
// close request, through the real host and its files on disk.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { homeEnv, startDesktopApp, type DesktopApp } from "./support/desktop";
import { requestWindowClose, windowOpen, chooseInFileDialog } from "./support/x11";

// One home folder that outlives a window, so that a second start finds what the first left.
function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "orbisk-editor-home-"));
  const env = homeEnv(home);
  return { home, env, projectsRoot: join(home, "Documents", "Orbisk Studio", "Projects") };
}

const homes: string[] = [];
let app: DesktopApp | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});
afterAll(async () => {
  // A window that closed itself may still be finishing its web process's cache writes.
  await new Promise((r) => setTimeout(r, 1000));
  for (const home of homes) rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
});

async function start(env: Record<string, string>): Promise<DesktopApp> {
  app = await startDesktopApp({ env });
  return app;
}

const title = (a: DesktopApp) => a.text(".project-title-text");
const toasts = (a: DesktopApp) =>
  a.page.execute<string[]>("return [...document.querySelectorAll('.toast .toast-message')].map((e) => e.textContent);");

async function untilTitle(a: DesktopApp, expected: string) {
  await expect.poll(() => title(a), { timeout: 15_000 }).toBe(expected);
}

async function rename(a: DesktopApp, name: string) {
  await a.page.click(await a.page.findElement(".project-title"));
  await a.waitFor('input[aria-label="Rename project"]');
  const field = await a.page.findElement('input[aria-label="Rename project"]');
  // The field starts with the old name selected: typing replaces it, Enter renames.
  await a.page.sendKeys(field, `${name}\uE007`);
  await untilTitle(a, `${name} *`);
}

// The main window once the editor has named it ("<project> - Orbisk Studio"), as the X server sees it.
function namedWindow(): string {
  const search = spawnSync("xdotool", ["search", "--onlyvisible", "--name", " - Orbisk Studio$"], { encoding: "utf8" });
  return search.status === 0 ? search.stdout.trim().split("\n")[0] : "";
}

function windowTitle(): string {
  const id = namedWindow();
  return id ? execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).trim() : "";
}

function windowSize(): string {
  const info = execFileSync("xwininfo", ["-id", namedWindow()], { encoding: "utf8" });
  return `${/Width: (\d+)/.exec(info)?.[1]}x${/Height: (\d+)/.exec(info)?.[1]}`;
}

function writeProject(projectsRoot: string, folder: string, document: Record<string, unknown>, snapshot?: Record<string, unknown>) {
  const dir = join(projectsRoot, folder);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, "project.json"), JSON.stringify(document, null, 2));
  if (snapshot) writeFileSync(join(dir, "project.recovery.json"), JSON.stringify(snapshot, null, 2));
  return join(dir, "project.json");
}

function tour(name: string, updatedAt: string) {
  return {
    schemaVersion: 1,
    id: "project-harbour",
    name,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt,
    scenes: [{ id: "scene-quay", name: "Quay", panoramaAssetId: "asset-quay", hotspots: [] }],
    assets: [{ id: "asset-quay", name: "quay.jpg", kind: "panorama", relativePath: "assets/quay.jpg", sizeBytes: 4 }],
    floorplans: [],
    settings: {},
    theme: { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
  };
}

describe("desktop window: saving and snapshots", () => {
  it("gives the sample a project folder on its first save, with its inline model written into assets", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    const a = await start(env);
    await untilTitle(a, "Orbisk Studio Showcase");
    expect(await a.text(".brand-runtime")).toBe("Desktop runtime");
    await a.page.click(await a.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await a.waitFor(".recent-card .empty-state");
    expect(await a.text(".recent-card .empty-title")).toBe("No projects yet");

    await a.clickButton("Save project");
    const projectFile = join(projectsRoot, "orbisk-studio-showcase", "project.json");
    await expect.poll(() => existsSync(projectFile), { timeout: 15_000 }).toBe(true);
    await untilTitle(a, "Orbisk Studio Showcase");
    await expect.poll(() => toasts(a), { timeout: 10_000 }).toContain(`Saved to ${projectFile}`);

    const stored = JSON.parse(readFileSync(projectFile, "utf8"));
    const model = stored.assets.find((asset: { id: string }) => asset.id === "asset-qled-tv-model");
    expect(model.relativePath).toBe("assets/asset-qled-tv-model-qled-tv-exploded.glb");
    expect(model.dataUrl).toBeUndefined();
    expect(model.filePath).toBeUndefined();
    const glb = readFileSync(join(projectsRoot, "orbisk-studio-showcase", model.relativePath));
    expect(glb.subarray(0, 4).toString("latin1")).toBe("glTF");
    expect(model.sizeBytes).toBe(glb.length);
    // The placeholder panorama never had a file and keeps its path.
    expect(stored.assets.find((asset: { id: string }) => asset.id === "asset-panorama-placeholder").relativePath).toBe(
      "images/placeholder.jpg",
    );
    // Nothing was written under the sample path, in any form.
    expect(readdirSync(process.cwd()).filter((name) => name.includes("OrbiskStudio"))).toEqual([]);
    expect(readdirSync(join(projectsRoot, "orbisk-studio-showcase")).sort()).toEqual(["assets", "project.json"]);

    // The project is listed, and is the open one.
    await a.page.click(await a.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await a.waitFor(`.project-row.current[data-path="${projectFile}"]`);

    // A change is kept as a snapshot two seconds later; saving removes it.
    const snapshot = join(projectsRoot, "orbisk-studio-showcase", "project.recovery.json");
    await rename(a, "Showcase, edited");
    await expect.poll(() => existsSync(snapshot), { timeout: 8_000 }).toBe(true);
    const kept = JSON.parse(readFileSync(snapshot, "utf8"));
    expect(kept.name).toBe("Showcase, edited");
    expect(kept.assets.some((asset: { dataUrl?: string }) => asset.dataUrl)).toBe(false);

    const before = statSync(projectFile).mtimeMs;
    await a.clickButton("Save project");
    await untilTitle(a, "Showcase, edited");
    await expect.poll(() => existsSync(snapshot), { timeout: 10_000 }).toBe(false);
    expect(JSON.parse(readFileSync(projectFile, "utf8")).name).toBe("Showcase, edited");
    expect(statSync(projectFile).mtimeMs).toBeGreaterThanOrEqual(before);
    writeFileSync("/tmp/orbisk-desktop-editor.png", await a.page.screenshotPng());
  });

  it("resumes the newest project at start-up and offers back the snapshot an earlier run left", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    writeProject(projectsRoot, "older", tour("Older tour", "2026-01-01T00:00:00.000Z"));
    await new Promise((r) => setTimeout(r, 1100));
    const harbour = writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"));

    // First run: an unsaved change, written as a snapshot, then the window goes away unsaved.
    let a = await start(env);
    await untilTitle(a, "Harbour");
    await expect.poll(() => toasts(a), { timeout: 10_000 }).toContain("Resumed Harbour");
    await rename(a, "Harbour, unsaved");
    const snapshot = join(projectsRoot, "harbour", "project.recovery.json");
    await expect.poll(() => existsSync(snapshot), { timeout: 8_000 }).toBe(true);
    await a.close();
    app = undefined;

    // Second run: the snapshot is newer than the project and is offered.
    a = await start(env);
    await a.waitFor("#confirm-title");
    expect(await a.text("#confirm-title")).toBe("Recover unsaved changes?");
    expect(await a.text("#confirm-message")).toMatch(
      /^Orbisk Studio closed before your latest changes to "Harbour" were saved \(last edited .+\)\. Restore them\?$/,
    );
    await a.clickButton("Restore changes");
    await untilTitle(a, "Harbour, unsaved *");
    expect(await toasts(a)).toContain("Restored unsaved changes - save to keep them");
    // Restoring does not save: the project file is as it was.
    expect(JSON.parse(readFileSync(harbour, "utf8")).name).toBe("Harbour");

    // Opening another managed project asks first; continuing drops the snapshot.
    await a.page.click(await a.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await a.waitFor('.project-row[data-path$="older/project.json"]');
    await a.page.click(await a.page.findElement('.project-row[data-path$="older/project.json"] .project-open'));
    await a.waitFor("#confirm-title");
    expect(await a.text("#confirm-message")).toBe("You have unsaved changes. Open a project and discard changes?");
    await a.clickButton("Continue");
    await untilTitle(a, "Older tour");
    await expect.poll(() => existsSync(snapshot), { timeout: 10_000 }).toBe(false);
  });

  it("drops a snapshot that is not newer than its project without asking", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"), tour("Stale", "2026-03-01T00:00:00.000Z"));
    const a = await start(env);
    await untilTitle(a, "Harbour");
    const snapshot = join(projectsRoot, "harbour", "project.recovery.json");
    await expect.poll(() => existsSync(snapshot), { timeout: 10_000 }).toBe(false);
    expect(await a.page.execute<boolean>("return !!document.querySelector('.dialog');")).toBe(false);
  });
});

describe("desktop window: new and deleted projects", () => {
  it("suggests a free name, refuses a taken one, and replaces a deleted open project with a new one", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    writeProject(projectsRoot, "untitled", tour("Untitled VR Tour", "2026-01-01T00:00:00.000Z"));
    const harbour = writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"));
    const a = await start(env);
    await expect.poll(async () => (await toasts(a)).some((t) => t.startsWith("Resumed ")), { timeout: 15_000 }).toBe(true);

    await a.page.click(await a.page.findElement(".new-project-button"));
    await a.waitFor('input[aria-label="Project name"]');
    const field = 'input[aria-label="Project name"]';
    expect(await a.page.execute<string>("return document.querySelector(arguments[0]).value;", [field])).toBe("Untitled VR Tour 2");
    await a.page.sendKeys(await a.page.findElement(field), "Harbour");
    await a.waitFor("#prompt-problem");
    expect(await a.text("#prompt-problem")).toBe("A project with this name already exists");
    expect(await a.page.execute<boolean>("return document.querySelector('.prompt-form button[type=submit]').disabled;")).toBe(true);
    await a.page.sendKeys(await a.page.findElement(field), " Lights\uE007");
    await untilTitle(a, "Harbour Lights");
    const created = join(projectsRoot, "harbour-lights", "project.json");
    expect(JSON.parse(readFileSync(created, "utf8")).name).toBe("Harbour Lights");

    // Deleting the open project leaves a new, unsaved-to-disk project open.
    await a.page.click(await a.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await a.waitFor(`.project-row.current[data-path="${created}"]`);
    await a.page.click(await a.page.findElement('button[aria-label="Delete Harbour Lights"]'));
    await a.waitFor("#confirm-title");
    expect(await a.text("#confirm-message")).toBe(
      'Delete "Harbour Lights" and all its 0 scenes? This removes the project folder from disk and cannot be undone.',
    );
    await a.page.click(await a.page.findElement(".dialog .danger-solid"));
    await untilTitle(a, "Untitled VR Tour");
    await expect.poll(() => toasts(a), { timeout: 10_000 }).toContain("Deleted Harbour Lights");
    expect(existsSync(join(projectsRoot, "harbour-lights"))).toBe(false);
    expect(existsSync(harbour)).toBe(true);
  });
});

describe("desktop window: opening a project file", () => {
  it("opens a file chosen in the open dialog, with its media reachable from the page", async () => {
    const { home, env } = makeHome();
    homes.push(home);
    const folder = join(home, "Tours", "lobby");
    mkdirSync(join(folder, "assets"), { recursive: true });
    // A 1 x 1 PNG as the scene's panorama.
    const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");
    writeFileSync(join(folder, "assets", "quay.png"), png);
    const document = { ...tour("Lobby walk", "2026-03-01T00:00:00.000Z"), futureField: [1, 2] };
    document.assets = [{ id: "asset-quay", name: "quay.png", kind: "panorama", relativePath: "assets/quay.png", sizeBytes: png.length }];
    writeFileSync(join(folder, "project.json"), JSON.stringify(document, null, 2));

    const a = await start(env);
    await untilTitle(a, "Orbisk Studio Showcase");
    await a.page.click(await a.page.findElement(".open-project-button"));
    await chooseInFileDialog("Open project", join(folder, "project.json"));
    await untilTitle(a, "Lobby walk");
    await expect.poll(() => toasts(a), { timeout: 10_000 }).toContain("Opened Lobby walk");

    const loaded = await a.page.executeAsync<{ width: number } | { error: string }>(
      `const [file, done] = arguments;
       const image = new Image();
       image.onload = () => done({ width: image.naturalWidth });
       image.onerror = () => done({ error: "not loadable" });
       image.src = window.__SHELL__.convertFileSrc(file);`,
      [join(folder, "assets", "quay.png")],
    );
    expect(loaded).toMatchObject({ width: 1 });

    // Saving writes the stored form back: unknown fields kept, run-time fields left out.
    await rename(a, "Lobby walk 2");
    await a.clickButton("Save project");
    await untilTitle(a, "Lobby walk 2");
    const saved = JSON.parse(readFileSync(join(folder, "project.json"), "utf8"));
    expect(saved.futureField).toEqual([1, 2]);
    expect(saved.assets[0]).toEqual({ id: "asset-quay", name: "quay.png", kind: "panorama", relativePath: "assets/quay.png", sizeBytes: png.length });
  });
});

describe("desktop window: closing with unsaved changes", () => {
  it("asks before closing: Cancel keeps the window, a failed save keeps it too, Don't save closes", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    const harbour = writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"));
    const a = await start(env);
    await untilTitle(a, "Harbour");

    // Nothing unsaved yet is not asked about; so make a change first.
    await rename(a, "Harbour, edited");
    const snapshot = join(projectsRoot, "harbour", "project.recovery.json");
    await expect.poll(() => existsSync(snapshot), { timeout: 8_000 }).toBe(true);

    requestWindowClose();
    await a.waitFor("#close-title");
    expect(await a.text("#close-title")).toBe("Save changes before closing?");
    expect(await a.text("#close-message")).toBe("You have unsaved changes. If you close now without saving, they'll be lost.");
    await a.clickButton("Cancel");
    await expect.poll(() => a.page.execute<boolean>("return !document.querySelector('#close-title');")).toBe(true);
    expect(windowOpen()).toBe(true);
    expect(await title(a)).toBe("Harbour, edited *");

    // The project file cannot be written (a folder took its name): the window stays with the error.
    rmSync(harbour);
    mkdirSync(harbour);
    requestWindowClose();
    await a.waitFor("#close-title");
    await a.clickButton("Save and close");
    await expect.poll(() => toasts(a), { timeout: 10_000 }).toContain("Save failed");
    expect(windowOpen()).toBe(true);
    expect(await title(a)).toBe("Harbour, edited *");
    expect(existsSync(snapshot)).toBe(true);

    requestWindowClose();
    await a.waitFor("#close-title");
    await a.clickButton("Don't save");
    await expect.poll(() => windowOpen(), { timeout: 15_000 }).toBe(false);
    expect(existsSync(snapshot)).toBe(false);
  });

  it("saves and closes", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    const harbour = writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"));
    const a = await start(env);
    await untilTitle(a, "Harbour");
    await rename(a, "Harbour, saved on close");
    requestWindowClose();
    await a.waitFor("#close-title");
    await a.clickButton("Save and close");
    await expect.poll(() => windowOpen(), { timeout: 15_000 }).toBe(false);
    expect(JSON.parse(readFileSync(harbour, "utf8")).name).toBe("Harbour, saved on close");
  });
});

describe("desktop window: title, size and unsaved work without a folder", () => {
  it("names the window after the project and its unsaved mark, clears the mark on undo, and keeps its size", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"));
    let a = await start(env);
    await untilTitle(a, "Harbour");
    await expect.poll(windowTitle, { timeout: 10_000 }).toBe("Harbour - Orbisk Studio");
    await rename(a, "My Tour");
    await expect.poll(windowTitle, { timeout: 10_000 }).toBe("My Tour * - Orbisk Studio");

    // Undoing back to the document as opened leaves nothing unsaved.
    await a.clickButton("Undo");
    await untilTitle(a, "Harbour");
    await expect.poll(windowTitle, { timeout: 10_000 }).toBe("Harbour - Orbisk Studio");

    // A resized window starts at that size next time.
    execFileSync("xdotool", ["windowsize", "--sync", namedWindow(), "1280", "800"]);
    await expect.poll(windowSize, { timeout: 10_000 }).toBe("1280x800");
    requestWindowClose();
    await expect.poll(() => windowOpen(), { timeout: 15_000 }).toBe(false);
    await a.close();
    app = undefined;
    a = await start(env);
    await untilTitle(a, "Harbour");
    expect(windowSize()).toBe("1280x800");
  });

  it("offers back, after a restart, the unsaved document of an open project that was deleted", async () => {
    const { home, env, projectsRoot } = makeHome();
    homes.push(home);
    writeProject(projectsRoot, "harbour", tour("Harbour", "2026-03-01T00:00:00.000Z"));
    let a = await start(env);
    await untilTitle(a, "Harbour");
    await a.page.click(await a.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await a.waitFor('button[aria-label="Delete Harbour"]');
    await a.page.click(await a.page.findElement('button[aria-label="Delete Harbour"]'));
    await a.waitFor("#confirm-title");
    await a.page.click(await a.page.findElement(".dialog .danger-solid"));
    await untilTitle(a, "Untitled VR Tour");

    // The new document has no folder: its snapshot goes to the application's data folder.
    await rename(a, "Draft tour");
    const snapshot = join(home, ".local", "share", "app.orbisk.studio", "recovery", "unsaved.recovery.json");
    await expect.poll(() => existsSync(snapshot), { timeout: 8_000 }).toBe(true);
    await a.close();
    app = undefined;

    a = await start(env);
    await a.waitFor("#confirm-title");
    expect(await a.text("#confirm-title")).toBe("Recover unsaved changes?");
    expect(await a.text("#confirm-message")).toMatch(/^Orbisk Studio closed before your latest changes to "Draft tour" were saved/);
    await a.clickButton("Restore changes");
    await untilTitle(a, "Draft tour *");

    // Its first save gives it a project folder and drops the snapshot.
    await a.clickButton("Save project");
    await untilTitle(a, "Draft tour");
    expect(JSON.parse(readFileSync(join(projectsRoot, "draft-tour", "project.json"), "utf8")).name).toBe("Draft tour");
    await expect.poll(() => existsSync(snapshot), { timeout: 10_000 }).toBe(false);
  });
});
