import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "./support/desktop";

describe("desktop window: host spine", () => {
  let app: DesktopApp;

  beforeAll(async () => {
    app = await startDesktopApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it("opens one main window titled Orbisk Studio at its configured size", () => {
    const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
    const line = tree.split("\n").find((l) => l.includes('"Orbisk Studio"'));
    expect(line).toBeDefined();
    expect(line).toMatch(/1440x900/);
  });

  it("answers get_app_info through the bridge", async () => {
    const info = await app.invoke("get_app_info");
    expect(info).toEqual({ ok: true, value: { name: "Orbisk Studio", version: "1.3.4", platform: "linux" } });
    // Key order is checked inside the page: WebDriver's own serialisation does not keep it.
    const keys = await app.page.executeAsync<string[]>(
      "const done = arguments[0]; window.__SHELL__.invoke('get_app_info').then((v) => done(Object.keys(v)));",
    );
    expect(keys).toEqual(["name", "version", "platform"]);
  });

  it("rejects with plain strings: unknown commands, bad arguments, host errors", async () => {
    const unknown = await app.invoke("no_such_command");
    expect(unknown).toMatchObject({ ok: false, isString: true });

    const missingKey = await app.invoke("create_project_folder", {});
    expect(missingKey).toMatchObject({ ok: false, isString: true });
    expect(String((missingKey as { error: string }).error)).toContain("name");

    const wrongType = await app.invoke("create_project_folder", { name: 5 });
    expect(wrongType).toMatchObject({ ok: false, isString: true });

    const refused = await app.invoke("delete_project_folder", { path: "/etc/project.json" });
    expect(refused).toEqual({
      ok: false,
      isString: true,
      error: "Filesystem error: Refusing to delete a project outside the managed Projects folder",
    });
  });

  it("refuses over-deep messages with a plain string and keeps answering", async () => {
    // Through invoke: the page script or the host refuses; either way a plain string comes back.
    const deep = await app.page.executeAsync<{ isString: boolean; error: string }>(
      `const done = arguments[0];
       let name = "x";
       for (let i = 0; i < 50000; i += 1) name = [name];
       window.__SHELL__.invoke("create_project_folder", { name }).then(
         () => done({ isString: false, error: "resolved" }),
         (error) => done({ isString: typeof error === "string", error: String(error) }));`,
    );
    expect(deep.isString).toBe(true);
    expect(deep.error).not.toBe("");
    // The raw channel, so the host's own limit is what answers.
    const raw = await app.page.executeAsync<string>(
      `const done = arguments[0];
       const args = "[".repeat(50000) + "]".repeat(50000);
       window.webkit.messageHandlers.orbiskShell
         .postMessage('{"kind":"invoke","command":"get_app_info","args":' + args + "}")
         .then(done, (error) => done("rejected: " + String(error)));`,
    );
    expect(JSON.parse(raw)).toEqual({
      ok: false,
      error: "the bridge refused this call: its arguments are nested more than 128 levels deep",
    });
    expect(await app.invoke("get_app_info")).toMatchObject({ ok: true, value: { name: "Orbisk Studio" } });
  });

  it("cancels calls by id and routes progress to its call", async () => {
    const outcome = await app.page.executeAsync<{ aborted: string; unknown: boolean; after: string; seen: number[] }>(
      `const done = arguments[0];
       (async () => {
         const signal = AbortSignal.abort();
         const aborted = await window.__SHELL__.invoke("get_app_info", undefined, { signal }).then(() => "resolved", (e) => e);
         const unknown = await window.__SHELL__.cancel("no-such-call");
         // Progress events reach the call whose id they carry, and only while it is open.
         const seen = [];
         const call = window.__SHELL__.invoke("get_app_info", undefined, { onProgress: (p) => seen.push(p.done) });
         const report = (id, done) =>
           window.dispatchEvent(new CustomEvent("orbisk-command-progress", { detail: { id, command: "get_app_info", done, total: 2 } }));
         report(call.commandId, 1);
         report("another-call", 5);
         const after = typeof call.commandId === "string" ? (await call).name : "no id";
         report(call.commandId, 2);
         done({ aborted, unknown, after, seen });
       })();`,
    );
    expect(outcome).toEqual({ aborted: "Cancelled", unknown: false, after: "Orbisk Studio", seen: [1] });
  });

  it("creates, lists and deletes a project through the page", async () => {
    // A project saved earlier shows up with its name and scene count.
    const earlier = join(app.projectsRoot, "harbour-walk");
    mkdirSync(earlier, { recursive: true });
    writeFileSync(join(earlier, "project.json"), JSON.stringify({ name: "Harbour walk", scenes: [{}, {}] }));

    await app.page.execute("location.reload();");
    await app.waitFor(".app-shell");
    // The project browser is the first workspace of the navigation.
    await app.page.click(await app.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await app.waitFor('.project-row[data-path$="harbour-walk/project.json"]');
    const meta = await app.page.execute<string>(
      "return document.querySelector('.project-row .project-meta').textContent;",
    );
    expect(meta).toContain("2 scenes");

    // "New" asks for the name; the new project gets its own folder with its project file.
    await app.page.click(await app.page.findElement(".new-project-button"));
    await app.waitFor('input[aria-label="Project name"]');
    const input = await app.page.findElement('input[aria-label="Project name"]');
    await app.page.sendKeys(input, "Museum Wing");
    await app.page.click(await app.page.findElement(".prompt-form button[type=submit]"));
    const folder = join(app.projectsRoot, "museum-wing");
    await expect.poll(() => existsSync(join(folder, "project.json")), { timeout: 10_000 }).toBe(true);

    // Deleting asks first; only "Delete" removes the folder.
    await app.page.click(await app.page.findElement(".sidebar .nav-list .nav-item:first-child"));
    await app.waitFor('.project-row[data-path$="museum-wing/project.json"]');
    await app.page.click(await app.page.findElement('button[aria-label="Delete Harbour walk"]'));
    await app.waitFor(".dialog");
    await app.page.click(await app.page.findElement(".dialog .danger-solid"));
    await expect.poll(() => existsSync(earlier), { timeout: 10_000 }).toBe(false);
    await expect
      .poll(() => app.page.execute<number>("return document.querySelectorAll('.project-row').length;"), { timeout: 10_000 })
      .toBe(1);
    expect(existsSync(folder)).toBe(true);

    writeFileSync("/tmp/orbisk-desktop-projects.png", await app.page.screenshotPng());
  });
});
