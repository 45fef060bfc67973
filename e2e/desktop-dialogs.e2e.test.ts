import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "./support/desktop";
import { sendCloseRequest } from "./support/x11";

// The native dialogs of the real window, answered from the keyboard the way an author would.
describe("desktop window: native dialogs", () => {
  let app: DesktopApp;

  beforeAll(async () => {
    app = await startDesktopApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  const windowTree = () => execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });

  // Opens a dialog from the page without waiting for it; the answer lands in window.__answer.
  async function openDialog(call: string) {
    await app.page.execute(
      `window.__answer = undefined;
       ${call}.then((v) => { window.__answer = { value: v }; }, (e) => { window.__answer = { error: String(e) }; });`,
    );
  }

  async function answer(): Promise<{ value?: unknown; error?: string }> {
    await expect
      .poll(() => app.page.execute<unknown>("return window.__answer ?? null;"), { timeout: 15_000 })
      .not.toBeNull();
    return app.page.execute("return window.__answer;");
  }

  // The main window's title: "Orbisk Studio", then "<project> - Orbisk Studio" once the editor names it.
  const MAIN_WINDOW = "(.* - )?Orbisk Studio";
  const windowIds = (title: string) => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" }).trim().split("\n");
    } catch {
      return [];
    }
  };

  // Focuses the dialog window titled title and presses key there; returns the dialog's window id.
  async function pressIn(title: string, key: string): Promise<string> {
    let id = "";
    await expect
      .poll(
        () => {
          id = windowIds(title)[0] ?? "";
          return id;
        },
        { timeout: 15_000 },
      )
      .not.toBe("");
    // GTK maps the dialog before it can take focus; give it its first frame.
    await new Promise((r) => setTimeout(r, 500));
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    const transientFor = execFileSync("xprop", ["-id", id, "WM_TRANSIENT_FOR"], { encoding: "utf8" });
    execFileSync("xdotool", ["key", "--clearmodifiers", key]);
    return transientFor;
  }

  it("asks over the main window and answers yes, no or nothing from the keyboard", async () => {
    await openDialog(`window.__SHELL__.dialog.confirm({ message: "Replace the existing export folder?", title: "Replace export" })`);
    await expect.poll(() => windowTree().includes('"Replace export"'), { timeout: 15_000 }).toBe(true);
    // The main loop keeps running while the dialog waits: commands still answer.
    expect(await app.invoke("get_app_info")).toMatchObject({ ok: true });
    const parent = await pressIn("Replace export", "Return");
    expect(await answer()).toEqual({ value: true });
    // Parented to the main window.
    const main = windowIds(MAIN_WINDOW).map((id) => Number(id));
    expect(main.length).toBeGreaterThan(0);
    expect(main).toContain(Number.parseInt(parent.split("#")[1].trim(), 16));
    await expect.poll(() => windowTree().includes('"Replace export"'), { timeout: 10_000 }).toBe(false);

    await openDialog(`window.__SHELL__.dialog.ask("Keep the imported panorama?", "Keep panorama")`);
    await pressIn("Keep panorama", "Escape");
    expect(await answer()).toEqual({ value: false });

    await openDialog(`window.__SHELL__.dialog.message({ message: "Export finished", title: "Export done", kind: "info" })`);
    await pressIn("Export done", "Return");
    expect(await answer()).toEqual({ value: null });

    await openDialog(`window.__SHELL__.dialog.confirm({ title: "No message" })`);
    expect((await answer()).error).toMatch(/message/);
  });

  it("returns the chosen file from the open and save dialogs, and null when cancelled", async () => {
    const folder = join(app.documents, "Tours");
    mkdirSync(folder, { recursive: true });
    const existing = join(folder, "harbour walk.json");
    writeFileSync(existing, "{}");

    await openDialog(
      `window.__SHELL__.dialog.open({ title: "Open tour", defaultPath: ${JSON.stringify(existing)},
         filters: [{ name: "VR Tour project", extensions: ["json"] }] })`,
    );
    await pressIn("Open tour", "Return");
    expect(await answer()).toEqual({ value: existing });

    const proposed = join(folder, "museum-wing.json");
    await openDialog(`window.__SHELL__.dialog.save({ title: "Save tour", defaultPath: ${JSON.stringify(proposed)} })`);
    await pressIn("Save tour", "Return");
    expect(await answer()).toEqual({ value: proposed });

    await openDialog(`window.__SHELL__.dialog.open({ title: "Choose folder", directory: true, multiple: true })`);
    await pressIn("Choose folder", "Escape");
    expect(await answer()).toEqual({ value: null });
  });

  // Last: it ends the application.
  it("lets the page's close handler keep the window, and closes it only on its yes", async () => {
    const [main] = windowIds(MAIN_WINDOW);
    await app.page.execute(
      `window.__closeCalls = 0;
       window.__SHELL__.onCloseRequested(() => {
         window.__closeCalls++;
         return new Promise((resolve) => { window.__release = resolve; });
       });`,
    );
    const calls = () => app.page.execute<number>("return window.__closeCalls;");
    // Bridge messages are handled in order: once a later call answers, the host knows the handler.
    const settled = () => app.invokeOk("get_app_info");
    await settled();
    sendCloseRequest(main);
    sendCloseRequest(main);  // a second click while the page is asking is not asked again
    await expect.poll(calls, { timeout: 10_000 }).toBe(1);
    await new Promise((r) => setTimeout(r, 500));
    expect(await calls()).toBe(1);
    await app.page.execute("window.__release(false);");
    await new Promise((r) => setTimeout(r, 500));
    expect(windowIds(MAIN_WINDOW)).toContain(main);

    // A failing handler keeps the window too: nothing unsaved is dropped by accident.
    await app.page.execute(`window.__SHELL__.onCloseRequested(() => { window.__closeCalls++; throw new Error("busy"); });`);
    await settled();
    sendCloseRequest(main);
    await expect.poll(calls, { timeout: 10_000 }).toBe(2);
    await new Promise((r) => setTimeout(r, 500));
    expect(windowIds(MAIN_WINDOW)).toContain(main);

    await app.page.execute(
      `window.__SHELL__.onCloseRequested(() => { window.__closeCalls++; return new Promise((r) => { window.__release = r; }); });`,
    );
    await settled();
    sendCloseRequest(main);
    await expect.poll(calls, { timeout: 10_000 }).toBe(3);
    // Answered after this call returns: the window goes away with its answer.
    await app.page.execute("setTimeout(() => window.__release(true), 200);");
    await expect.poll(() => windowIds(MAIN_WINDOW).includes(main), { timeout: 10_000 }).toBe(false);
  });
});
