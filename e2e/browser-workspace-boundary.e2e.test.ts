// A workspace that fails to draw shows what failed and the way back to Projects, inside the
// window that keeps working, never a blank page. Headless Chromium on the real shell, bundled
// with one workspace that throws.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "esbuild";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, openEditor, serveWeb, type WebServer } from "./support/browser";

let folder: string;
let failing: WebServer;
let editor: WebServer;
let browser: Browser;

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "orbisk-boundary-"));
  await build({
    entryPoints: [resolve("e2e/fixtures/failingWorkspace.entry.tsx")],
    bundle: true,
    format: "esm",
    jsx: "automatic",
    outdir: folder,
    entryNames: "page",
    define: { "process.env.NODE_ENV": '"development"' },
    logLevel: "error",
    // The page builder the Export workspace loads reads library sources as text, as the editor's build does.
    plugins: [
      {
        name: "raw",
        setup(b) {
          b.onResolve({ filter: /\?raw$/ }, (args) => ({ path: resolve(args.resolveDir, args.path.replace(/\?raw$/, "")), namespace: "raw" }));
          b.onLoad({ filter: /.*/, namespace: "raw" }, (args) => ({ contents: readFileSync(args.path, "utf8"), loader: "text" }));
        },
      },
    ],
  });
  writeFileSync(
    join(folder, "index.html"),
    '<!doctype html><html lang="en"><head><meta charset="UTF-8"><title>Orbisk Studio</title><link rel="stylesheet" href="/page.css"></head>' +
      '<body><div id="root"></div><script type="module" src="/page.js"></script></body></html>',
  );
  failing = await serveWeb(folder);
  editor = await serveWeb();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  failing?.close();
  editor?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

describe("workspace error boundary", () => {
  it("shows the failure with a way back to Projects, and the rest of the editor keeps working", async () => {
    const { page, context } = await openEditor(browser, failing.url);
    const boundary = page.getByRole("alert", { name: "Scenes could not be shown" });
    await boundary.waitFor();
    expect(await boundary.locator(".workspace-failed-reason").innerText()).toBe("scene.name.trim is not a function");
    // The shell around it is all there.
    expect(await page.locator(".sidebar .nav-item").count()).toBeGreaterThan(5);
    expect(await page.locator(".project-title-text").innerText()).toBe("Orbisk Studio Showcase");

    await boundary.getByRole("button", { name: "Back to Projects" }).click();
    await page.getByRole("region", { name: "Project browser" }).waitFor();
    expect(await page.locator(".workspace-failed").count()).toBe(0);
    // Coming back tries the workspace afresh (and here fails again, still inside its frame).
    await page.click('.sidebar .nav-item:has-text("Scenes")');
    await boundary.waitFor();
    await page.click('.sidebar .nav-item:has-text("Maps")');
    await page.getByRole("heading", { name: "Maps" }).waitFor();

    // A change to the document draws the workspace again: here it mends it, and undo breaks it again.
    await page.click('.sidebar .nav-item:has-text("Scenes")');
    await boundary.waitFor();
    await page.click(".project-title");
    await page.fill('input[aria-label="Rename project"]', "Mended");
    await page.keyboard.press("Enter");
    await page.locator(".scenes-grid").waitFor();
    expect(await page.locator(".workspace-failed").count()).toBe(0);
    await page.keyboard.press("Control+z");
    await boundary.waitFor();
    await context.close();
  });

  it("keeps the window usable when a project file holds values of the wrong kind", async () => {
    const { page, context } = await openEditor(browser, editor.url);
    const contents = JSON.stringify({
      schemaVersion: 1,
      id: "project-odd",
      name: 7,
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-01T00:00:00.000Z",
      scenes: [{ id: "scene-a", name: 42, description: { text: "x" }, panoramaAssetId: "", hotspots: [] }],
      areas: [{ id: "area-a", name: ["Hall"] }],
      assets: [],
      floorplans: [],
      settings: {},
    });
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open", exact: true }).click();
    await (await chooser).setFiles({ name: "odd.json", mimeType: "application/json", buffer: Buffer.from(contents) });
    await page.waitForFunction(() => [...document.querySelectorAll(".toast-message")].some((t) => t.textContent === "Opened odd.json"));
    // Whatever the Scenes workspace makes of it, the navigation and the project list still work.
    await page.click('.sidebar .nav-item:has-text("Projects")');
    await page.getByRole("region", { name: "Project browser" }).waitFor();
    expect(await page.locator(".current-card .stat").allInnerTexts()).toEqual(["1 scene", "0 assets"]);
    await context.close();
  });
});
