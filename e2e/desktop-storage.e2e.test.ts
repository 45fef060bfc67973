import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "./support/desktop";
import { loadPicture, pngRow } from "./support/pageMedia";

type ProjectFile = { path: string; contents: string };

describe("desktop window: project files and recovery snapshots", () => {
  let app: DesktopApp;

  beforeAll(async () => {
    app = await startDesktopApp();
  });
  afterAll(async () => {
    // The window's processes may still be writing their caches into the home folder as it goes.
    await app?.close().catch(() => rmSync(app.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }));
  });

  it("saves and loads a document byte for byte", async () => {
    const path = await app.invokeOk<string>("create_project_folder", { name: "Storage Tour" });
    const contents = JSON.stringify({ name: "Café Ü-Bahn 日本 🌍", scenes: [{ id: "scene-1" }] }, null, 2);

    const saved = await app.invokeOk<ProjectFile>("save_project_file", { request: { path, contents } });
    expect(saved).toEqual({ path, contents });
    expect(readFileSync(path).equals(Buffer.from(contents, "utf8"))).toBe(true);
    // The document is replaced through a temporary file; none is left beside it.
    expect(readdirSync(dirname(path))).toEqual(["project.json"]);

    expect(await app.invokeOk<ProjectFile>("load_project_file", { path })).toEqual({ path, contents });
    const newer = contents.replace("scene-1", "scene-2");
    await app.invokeOk("save_project_file", { request: { path, contents: newer } });
    expect(readFileSync(path, "utf8")).toBe(newer);
  });

  it("writes and removes recovery snapshots, and nothing else", async () => {
    const folder = join(app.projectsRoot, "snapshots");
    const project = join(folder, "project.json");
    const snapshot = join(folder, "project.recovery.json");
    await app.invokeOk("save_project_file", { request: { path: project, contents: "{}" } });
    await app.invokeOk("save_project_file", { request: { path: snapshot, contents: '{"unsaved":true}' } });

    expect(await app.invoke("delete_recovery_file", { path: snapshot })).toEqual({ ok: true, value: null });
    expect(existsSync(snapshot)).toBe(false);
    expect(await app.invoke("delete_recovery_file", { path: snapshot })).toEqual({ ok: true, value: null });

    expect(await app.invoke("delete_recovery_file", { path: project })).toEqual({
      ok: false,
      isString: true,
      error: "Filesystem error: Only recovery snapshots (*.recovery.json) can be deleted this way",
    });
    expect(existsSync(project)).toBe(true);
    expect(await app.invoke("delete_recovery_file", { path: join(folder, "project.recovery.txt") })).toMatchObject({
      ok: false,
      error: "Project file must use a .json extension during the MVP",
    });
  });

  it("reports bad paths and unreadable files as plain strings", async () => {
    const broken = join(app.projectsRoot, "broken", "project.json");
    mkdirSync(dirname(broken), { recursive: true });
    writeFileSync(broken, Buffer.from([0x7b, 0x22, 0xc3, 0x28, 0x22, 0x7d]));

    const cases: [string, Record<string, unknown>, string][] = [
      ["load_project_file", { path: "   " }, "Project path is empty"],
      ["load_project_file", { path: join(app.home, "notes.txt") }, "Project file must use a .json extension during the MVP"],
      ["load_project_file", { path: broken }, "Filesystem error: stream did not contain valid UTF-8"],
      [
        "load_project_file",
        { path: join(app.projectsRoot, "missing", "project.json") },
        "Filesystem error: No such file or directory (os error 2)",
      ],
    ];
    for (const [command, args, error] of cases) {
      expect(await app.invoke(command, args), JSON.stringify(args)).toEqual({ ok: false, isString: true, error });
    }

    // A request without its contents never reaches the host: nothing is written.
    const untouched = join(app.projectsRoot, "untouched", "project.json");
    const refused = await app.invoke("save_project_file", { request: { path: untouched } });
    expect(refused).toMatchObject({ ok: false, isString: true });
    expect(existsSync(dirname(untouched))).toBe(false);
  });

  it("opens a saved project's folder to the page, wherever it lies", async () => {
    // Saved as a copy outside the projects folder, into folders that do not exist yet.
    const project = join(app.home, "Desktop", "copies", "tour", "project.json");
    await app.invokeOk("save_project_file", { request: { path: project, contents: "{}" } });
    const picture = join(dirname(project), "assets", "floor.png");
    mkdirSync(dirname(picture), { recursive: true });
    writeFileSync(picture, pngRow([[1, 2, 3]]));
    expect(await loadPicture(app, picture)).toEqual({ ok: true, width: 1, height: 1, pixels: [1, 2, 3, 255] });
    // Its neighbour was never opened.
    const neighbour = join(app.home, "Desktop", "copies", "other.png");
    writeFileSync(neighbour, pngRow([[1, 2, 3]]));
    expect(await loadPicture(app, neighbour)).toMatchObject({ ok: false });
  });
});
