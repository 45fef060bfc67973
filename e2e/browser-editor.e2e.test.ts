// The editor in browser mode: headless Chromium against the built editor, one fresh browser
// profile (empty local storage) per test.
import { readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, describe, expect, it } from "vitest";
import { editorBrowser, openEditor, toasts, type EditorPage } from "./support/browser";

const web = editorBrowser();
const open: EditorPage[] = [];

async function editor(options: Parameters<typeof openEditor>[2] = {}): Promise<Page> {
  const opened = await openEditor(web.browser, web.server.url, options);
  open.push(opened);
  return opened.page;
}

const title = (page: Page) => page.locator(".project-title-text").innerText();
const storageItem = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

async function rename(page: Page, name: string) {
  await page.click(".project-title");
  await page.fill('input[aria-label="Rename project"]', name);
  await page.keyboard.press("Enter");
}

async function chooseProjectFile(page: Page, name: string, contents: string, { guarded = false } = {}) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open", exact: true }).click();
  if (guarded) await page.getByRole("button", { name: "Continue" }).click();
  await (await chooser).setFiles({ name, mimeType: "application/json", buffer: Buffer.from(contents) });
}

// Without a save picker the browser downloads the file.
const withoutSavePicker = (page: Page) =>
  page.evaluate(() => {
    const w = window as { showSaveFilePicker?: unknown };
    delete w.showSaveFilePicker;
    w.showSaveFilePicker = undefined;
  });

function tourFile(name: string, updatedAt = "2026-01-01T00:00:00.000Z") {
  return JSON.stringify({
    schemaVersion: 1,
    id: "project-lobby",
    name,
    createdAt: updatedAt,
    updatedAt,
    scenes: [{ id: "scene-a", name: "Atrium", panoramaAssetId: "asset-a", hotspots: [] }],
    assets: [{ id: "asset-a", name: "a.png", kind: "panorama", relativePath: "assets/a.png", dataUrl: "data:image/png;base64,iVBORw0KGgo=" }],
    floorplans: [],
    settings: {},
    theme: { primaryColor: "#0f766e", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
    futureField: { kept: true },
  });
}

describe("browser mode: layout", () => {
  it("shows the sample in the full layout, in both themes, and keeps the view preferences", async () => {
    for (const theme of ["dark", "light"] as const) {
      const page = await editor({ colorScheme: theme });
      await page.evaluate(() => {
        localStorage.setItem("lumora-editor-explorer-collapsed", "false");
        localStorage.setItem("lumora-editor-properties-collapsed", "false");
        localStorage.setItem("lumora-editor-nav-collapsed", "false");
      });
      await page.reload();
      await page.waitForSelector(".scenes-grid:not(.explorer-collapsed):not(.properties-collapsed)");
      expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      expect(await title(page)).toBe("Orbisk Studio Showcase");
      expect(await page.locator(".brand-runtime").innerText()).toBe("Browser runtime");
      expect(await page.locator(".sidebar .nav-list .nav-item").allInnerTexts()).toEqual([
        "Projects", "Scenes", "Assets", "Maps", "Export", "Settings",
      ]);
      expect(await page.locator(".sidebar .nav-item.active").innerText()).toBe("Scenes");
      expect(await page.locator(".scene-card-name").allInnerTexts()).toEqual(["Welcome Lobby", "Production Floor"]);
      await page.screenshot({ path: `/tmp/editor-${theme}.png` });
    }

    const page = await editor({ colorScheme: "dark" });
    // Panes start collapsed; opening one is remembered.
    await page.waitForSelector(".app-shell.nav-collapsed .scenes-grid.explorer-collapsed.properties-collapsed");
    await page.click('button[aria-label="Expand navigation"]');
    await page.click('button[title="Open project explorer"]');
    await page.getByRole("button", { name: "Switch to light theme" }).click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("light");
    expect(await storageItem(page, "lumora-editor-theme")).toBe("light");

    const handle = page.locator(".resize-handle").first();
    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + 3, box.y + 200);
    await page.mouse.down();
    expect(await page.evaluate(() => document.body.classList.contains("is-resizing-panel"))).toBe(true);
    await page.mouse.move(box.x + 63, box.y + 200, { steps: 4 });
    await page.mouse.up();
    expect(await storageItem(page, "lumora-editor-explorer-width")).toBe("340");
    expect(await page.locator(".scenes-grid").evaluate((el) => (el as HTMLElement).style.getPropertyValue("--explorer-width"))).toBe("340px");
    const moved = (await handle.boundingBox())!;
    expect(Math.round(moved.x - box.x)).toBe(60);
    await page.mouse.move(moved.x + 3, moved.y + 200);
    await page.mouse.down();
    await page.mouse.move(moved.x + 400, moved.y + 200, { steps: 4 });
    await page.mouse.up();
    expect(await storageItem(page, "lumora-editor-explorer-width")).toBe("420");
    await handle.dblclick();
    expect(await storageItem(page, "lumora-editor-explorer-width")).toBe("280");

    await page.reload();
    await page.waitForSelector(".app-shell:not(.nav-collapsed) .scenes-grid:not(.explorer-collapsed).properties-collapsed");
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("light");

    // "?" opens the shortcuts panel; Escape closes it.
    await page.keyboard.press("Shift+?");
    await page.waitForSelector("#shortcuts-title");
    expect(await page.locator(".shortcut-list li").count()).toBe(6);
    expect(await page.locator(".shortcut-list li").first().innerText()).toContain("Ctrl");
    await page.keyboard.press("Escape");
    await page.waitForSelector("#shortcuts-title", { state: "detached" });
  });
});

describe("browser mode: project lifecycle", () => {
  it("creates a new project through the prompt, guarded while changes are unsaved", async () => {
    const page = await editor();
    await rename(page, "Draft tour");
    expect(await title(page)).toBe("Draft tour *");

    // Cancelling the guard keeps everything.
    await page.getByRole("button", { name: "New", exact: true }).click();
    await page.waitForSelector('.dialog:has-text("Unsaved changes")');
    expect(await page.locator(".dialog p").innerText()).toBe(
      "You have unsaved changes. Create a new project and discard changes?",
    );
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Cancel");
    await page.keyboard.press("Escape");
    expect(await title(page)).toBe("Draft tour *");

    await page.getByRole("button", { name: "New", exact: true }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    const field = page.locator('input[aria-label="Project name"]');
    await field.waitFor();
    expect(await field.inputValue()).toBe("Untitled VR Tour");
    // The default is selected, so typing replaces it.
    await page.keyboard.type("Harbour Walk");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".viewer-empty");
    expect(await title(page)).toBe("Harbour Walk");
    expect(await toasts(page)).toContain("New project created");

    // Escape on the prompt creates nothing; a blank answer takes the default name.
    await page.getByRole("button", { name: "New", exact: true }).click();
    await field.waitFor();
    await page.keyboard.press("Escape");
    expect(await title(page)).toBe("Harbour Walk");
    await page.getByRole("button", { name: "New", exact: true }).click();
    await field.fill("   ");
    await page.getByRole("button", { name: "Create" }).click();
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Untitled VR Tour");

    // The empty scene view loads the demo.
    await page.getByRole("button", { name: "Load demo scenes" }).click();
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Orbisk Studio Showcase");
    expect(await toasts(page)).toContain("Demo project loaded");
  });

  it("saves as a download named after the project, keeps a browser copy, and marks saved", async () => {
    const page = await editor();
    await withoutSavePicker(page);
    await rename(page, "My Tour!");
    const download = page.waitForEvent("download");
    await page.keyboard.press("Control+s");
    const file = await download;
    expect(file.suggestedFilename()).toBe("my-tour.json");
    const saved = JSON.parse(readFileSync((await file.path())!, "utf8"));
    expect(saved.name).toBe("My Tour!");
    expect(saved.areas).toEqual([{ id: "area-example", name: "Example Tour", description: expect.any(String) }]);
    // The browser form keeps the media inline.
    expect(saved.assets.find((a: { id: string }) => a.id === "asset-qled-tv-model").dataUrl).toMatch(/^data:model\/gltf-binary;base64,/);
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "My Tour!");
    expect(await toasts(page)).toContain("Saved local file my-tour.json");
    expect(JSON.parse((await storageItem(page, "lumora.browser-project"))!).name).toBe("My Tour!");

    // The project browser offers it back.
    await page.click('.sidebar .nav-item:has-text("Projects")');
    expect(await page.locator(".library-card .current-name").innerText()).toBe("My Tour!");
    await rename(page, "Changed");
    await page.getByRole("button", { name: "Open saved" }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "My Tour!");
    expect(await toasts(page)).toContain("Opened browser-saved project");
  });

  it("comes back after a reload to the project kept in this browser, offering its unsaved changes", async () => {
    const page = await editor();
    await withoutSavePicker(page);
    await rename(page, "Harbour Walk");
    const download = page.waitForEvent("download");
    await page.keyboard.press("Control+s");
    await download;
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Harbour Walk");
    await rename(page, "Harbour Walk, edited");
    await expect.poll(() => storageItem(page, "lumora-editor-recovery:harbour-walk.json"), { timeout: 8_000 }).not.toBeNull();

    // The page's own leave prompt is answered yes, as an author reloading on purpose would.
    page.on("dialog", (dialog) => void dialog.accept());
    await page.reload();
    await page.waitForSelector("#confirm-title");
    expect(await page.locator("#confirm-title").innerText()).toBe("Recover unsaved changes?");
    expect(await title(page)).toBe("Harbour Walk");
    expect(await toasts(page)).toContain("Resumed Harbour Walk");
    await page.getByRole("button", { name: "Restore changes" }).click();
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Harbour Walk, edited *");
    await page.click('.sidebar .nav-item:has-text("Projects")');
    expect(await page.locator(".library-card .current-name").innerText()).toBe("Harbour Walk");
  });

  // Tone and visibility come from the action, never from words in a name the author typed.
  it("keeps the save and rename toasts plain and visible whatever the project is called", async () => {
    const page = await editor();
    await withoutSavePicker(page);
    for (const [name, file] of [["Error Room", "error-room.json"], ["Failover...", "failover.json"]]) {
      await rename(page, name);
      await page.waitForFunction((text) => [...document.querySelectorAll(".toast-message")].some((t) => t.textContent === text), `Renamed project to ${name}`);
      const download = page.waitForEvent("download");
      await page.keyboard.press("Control+s");
      expect((await download).suggestedFilename()).toBe(file);
      await page.waitForFunction((text) => [...document.querySelectorAll(".toast-message")].some((t) => t.textContent === text), `Saved local file ${file}`);
    }
    expect(await page.locator(".toast-danger").count()).toBe(0);

    // The project browser counts in the singular for one.
    await chooseProjectFile(page, "lobby.json", tourFile("Lobby"));
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Lobby");
    await page.click('.sidebar .nav-item:has-text("Projects")');
    expect(await page.locator(".current-card .stat").allInnerTexts()).toEqual(["1 scene", "1 asset"]);
    expect(await page.locator(".library-card .stat").allInnerTexts()).toEqual(["1 scene", "1 asset"]);
  });

  it("treats a cancelled save picker as a change of mind, not an error, and stays unsaved", async () => {
    const page = await editor();
    // The native picker cannot be shown headless; this one answers like a cancelled one.
    await page.evaluate(() => {
      (window as unknown as { showSaveFilePicker: () => Promise<never> }).showSaveFilePicker = () =>
        Promise.reject(new DOMException("Failed to execute 'showSaveFilePicker' on 'Window': The user aborted a request.", "AbortError"));
    });
    await rename(page, "Picker tour");
    await page.getByRole("button", { name: "Save project" }).click();
    await expect.poll(() => toasts(page)).toContain("Save cancelled: no file was written");
    expect(await page.locator(".toast-danger").count()).toBe(0);
    expect(await title(page)).toBe("Picker tour *");
    expect(JSON.parse((await storageItem(page, "lumora.browser-project"))!).name).toBe("Picker tour");
  });

  it("tells the author when browser storage is full", async () => {
    const page = await editor();
    await withoutSavePicker(page);
    await page.evaluate(() => {
      Storage.prototype.setItem = function () {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      };
    });
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "Save project" }).click();
    await download;
    await page.waitForSelector(".toast-danger");
    expect(await page.locator(".toast-danger .toast-message").allInnerTexts()).toContain(
      "Browser storage is full: could not keep a copy of the project in this browser",
    );
    // The file was still saved.
    expect(await toasts(page)).toContain("Saved local file orbisk-studio-showcase.json");
  });

  it("opens a chosen project file, normalised and with unknown fields kept, and refuses one that is not a project", async () => {
    const page = await editor();
    await chooseProjectFile(page, "lobby.json", tourFile("Lobby"));
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Lobby");
    expect(await toasts(page)).toContain("Opened lobby.json");
    const kept = JSON.parse((await storageItem(page, "lumora.browser-project"))!);
    expect(kept.futureField).toEqual({ kept: true });
    expect(kept.areas).toEqual([{ id: "area-general", name: "General" }]);
    expect(await page.locator(".app-shell").evaluate((el) => (el as HTMLElement).style.getPropertyValue("--project-primary"))).toBe("#0f766e");

    await chooseProjectFile(page, "broken.json", "{ not json");
    await page.waitForSelector(".toast-danger");
    expect(await page.locator(".toast-danger .toast-message").innerText()).toBe("Could not open project file: it is not valid JSON");
    expect(await title(page)).toBe("Lobby");

    // The same file can be chosen again right away.
    await chooseProjectFile(page, "lobby.json", tourFile("Lobby again"));
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Lobby again");
  });

  it("undoes and redoes from the keyboard, but not while typing or while a dialog is open", async () => {
    const page = await editor();
    await rename(page, "First");
    await rename(page, "Second");
    await page.keyboard.press("Control+z");
    expect(await title(page)).toBe("First *");
    expect(await toasts(page)).toContain("Undid last change");
    await page.keyboard.press("Control+Shift+Z");
    expect(await title(page)).toBe("Second *");
    await page.getByRole("button", { name: "Undo" }).click();
    await page.keyboard.press("Control+y");
    expect(await title(page)).toBe("Second *");

    await page.getByRole("button", { name: "New", exact: true }).click();
    await page.waitForSelector(".dialog");
    await page.keyboard.press("Control+z");
    expect(await title(page)).toBe("Second *");
    await page.keyboard.press("Escape");

    await page.click(".project-title");
    await page.keyboard.press("Control+z");
    await page.keyboard.press("Escape");
    expect(await title(page)).toBe("Second *");
  });
});

describe("browser mode: recovery snapshots", () => {
  const KEY = "lumora-editor-recovery:lobby.json";

  it("writes a snapshot two seconds after a change and offers it back the next time", async () => {
    const first = await editor();
    await chooseProjectFile(first, "lobby.json", tourFile("Lobby"));
    await first.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Lobby");
    await rename(first, "Lobby renamed");
    expect(await storageItem(first, KEY)).toBeNull();
    await first.waitForFunction((key) => localStorage.getItem(key) !== null, KEY, { timeout: 5000 });
    expect(JSON.parse((await storageItem(first, KEY))!).name).toBe("Lobby renamed");

    // Leaving the page with unsaved changes asks first.
    const asked = new Promise<string>((resolve) => first.once("dialog", (dialog) => {
      resolve(dialog.type());
      void dialog.accept();
    }));
    await first.close({ runBeforeUnload: true });
    expect(await asked).toBe("beforeunload");

    // A new page of the same browser comes back to the project kept in it, and offers the snapshot.
    const context = open[open.length - 1].context;
    const second = await context.newPage();
    await second.goto(web.server.url);
    await second.waitForSelector('.dialog:has-text("Recover unsaved changes?")');
    expect(await toasts(second)).toContain("Resumed Lobby");
    expect(await second.locator(".dialog p").innerText()).toMatch(
      /^Orbisk Studio closed before your latest changes to "Lobby" were saved \(last edited .+\)\. Restore them\?$/,
    );
    await second.getByRole("button", { name: "Restore changes" }).click();
    await second.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Lobby renamed *");
    expect(await toasts(second)).toContain("Restored unsaved changes - save to keep them");

    // Opening another file discards the restored changes, and with them the snapshot.
    await chooseProjectFile(second, "other.json", tourFile("Other"), { guarded: true });
    await second.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Other");
    await second.waitForFunction((key) => localStorage.getItem(key) === null, KEY);
  });

  it("removes a declined snapshot", async () => {
    const page = await editor();
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [KEY, tourFile("Newer", "2026-02-01T00:00:00.000Z")]);
    await chooseProjectFile(page, "lobby.json", tourFile("Lobby", "2026-01-01T00:00:00.000Z"));
    await page.getByRole("button", { name: "Discard" }).click();
    await page.waitForFunction((key) => localStorage.getItem(key) === null, KEY);
    expect(await title(page)).toBe("Lobby");
  });

  it("drops a snapshot that is not newer without asking", async () => {
    const page = await editor();
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [KEY, tourFile("Old snapshot", "2026-01-01T00:00:00.000Z")]);
    await chooseProjectFile(page, "lobby.json", tourFile("Lobby", "2026-01-01T00:00:00.000Z"));
    await page.waitForFunction((key) => localStorage.getItem(key) === null, KEY);
    expect(await page.locator(".dialog").count()).toBe(0);
    expect(await title(page)).toBe("Lobby");
  });

  it("keeps the snapshot when the guarded open is abandoned, and drops it once another project is open", async () => {
    const page = await editor();
    await chooseProjectFile(page, "lobby.json", tourFile("Lobby"));
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Lobby");
    await rename(page, "Lobby edited");
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, KEY, { timeout: 5000 });

    // "Continue", then the file chooser is closed without a choice.
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open", exact: true }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await chooser;
    await page.waitForTimeout(300);
    expect(await storageItem(page, KEY)).not.toBeNull();
    expect(await title(page)).toBe("Lobby edited *");

    const next = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open", exact: true }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await (await next).setFiles({ name: "other.json", mimeType: "application/json", buffer: Buffer.from(tourFile("Other")) });
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Other");
    await page.waitForFunction((key) => localStorage.getItem(key) === null, KEY);
  });
});

afterAll(async () => {
  for (const { context } of open) await context.close().catch(() => undefined);
});
