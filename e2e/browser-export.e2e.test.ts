// The Export workspace in browser mode (headless Chromium against the built editor): its
// accessibility in both themes, the package written through folder access, the project file alone
// where there is none, and the canvas picture path on synthetic panoramas.
import { buildSync } from "esbuild";
import { resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, openEditor, serveWeb, type EditorPage, type WebServer } from "./support/browser";

let server: WebServer;
let browser: Browser;
const open: EditorPage[] = [];

beforeAll(async () => {
  server = await serveWeb();
  browser = await launchChromium();
});
afterAll(async () => {
  for (const page of open) await page.context.close();
  await browser?.close();
  server?.close();
});

async function exportWorkspace(options: Parameters<typeof openEditor>[2] = {}): Promise<EditorPage> {
  const opened = await openEditor(browser, server.url, options);
  open.push(opened);
  await opened.page.click('.nav-item[title="Export"]');
  await opened.page.waitForSelector('section[aria-label="Export tour"]');
  return opened;
}

const toasts = (page: Page) => page.locator(".toast .toast-message").allInnerTexts();

describe("browser mode: the Export workspace", () => {
  it.each(["dark", "light"] as const)("has no accessibility violations in the %s theme", async (colorScheme) => {
    const { page, errors } = await exportWorkspace({ colorScheme });
    await page.click(".export-serving summary");
    await page.addScriptTag({ path: resolve("node_modules/axe-core/axe.min.js") });
    const violations = await page.evaluate(async () => {
      // The primary button's colours are the shell's own, shared by every workspace (checked there).
      const result = await (window as any).axe.run({ include: ['section[aria-label="Export tour"]'], exclude: [".workspace-actions > .button.primary"] });
      return result.violations.map((v: any) => `${v.id}: ${v.nodes.map((n: any) => n.target.join(" ")).join(", ")}`);
    });
    expect(violations).toEqual([]);
    await page.screenshot({ path: `/tmp/export-workspace-${colorScheme}.png`, fullPage: true });
    await page.setViewportSize({ width: 375, height: 800 });
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(375);
    expect(errors).toEqual([]);
  });

  it("writes the package into the chosen folder and the summary counts what it carries", async () => {
    const { page } = await exportWorkspace();
    // The folder the author would pick: the page's own private folder, a real directory handle.
    await page.evaluate(() => {
      (window as any).showDirectoryPicker = () => navigator.storage.getDirectory();
    });
    expect(await page.locator(".export-summary").innerText()).toMatch(/Scenes\s+\d+/);
    await page.getByRole("button", { name: "Build export" }).click();
    await expect.poll(() => toasts(page), { timeout: 60_000 }).toContainEqual(expect.stringMatching(/^Saved package orbisk-studio-showcase\.json with \d+ asset files?$/));
    const written = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const text = async (folder: FileSystemDirectoryHandle, name: string) => (await (await folder.getFileHandle(name)).getFile()).text();
      const assets: string[] = [];
      for await (const name of (await root.getDirectoryHandle("assets")).keys()) assets.push(name);
      return { html: await text(root, "index.html"), project: await text(root, "orbisk-studio-showcase.json"), assets };
    });
    expect(written.html).toContain("<html");
    expect(written.project).not.toMatch(/"dataUrl"|"ownerKey"/);
    const form = JSON.parse(written.project);
    for (const asset of form.assets) if (asset.relativePath.startsWith("assets/")) expect(written.assets).toContain(asset.relativePath.slice(7));
    expect(written.assets.some((name) => name.endsWith("(generated).jpg"))).toBe(true);
    expect(await page.locator(".project-title-text").innerText()).not.toMatch(/\*$/);
  });

  it("without folder access saves only the package form of the project file and says so", async () => {
    const { page } = await exportWorkspace();
    await page.evaluate(() => {
      delete (window as any).showDirectoryPicker;
      delete (window as any).showSaveFilePicker;
    });
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "Build export" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe("orbisk-studio-showcase.json");
    const text = await new Response(await file.createReadStream() as any).text();
    expect(text).not.toMatch(/"dataUrl"|"apiKey": "[^"]|"ownerKey"/);
    await expect.poll(() => toasts(page)).toContainEqual(expect.stringMatching(/^This browser cannot write a folder/));
    expect((await toasts(page)).some((t) => t.startsWith("Saved package"))).toBe(false);
  });
});

describe("browser mode: the canvas picture path", () => {
  it("makes the smaller versions and a thumbnail joined across the seam", async () => {
    const bundle = buildSync({
      entryPoints: [resolve("editor/src/export/canvasPictures.ts")],
      bundle: true,
      format: "iife",
      globalName: "exportPictures",
      write: false,
    }).outputFiles[0].text;
    const page = await browser.newPage();
    try {
      await page.goto(server.url);
      await page.addScriptTag({ content: bundle });
      const outcome = await page.evaluate(async () => {
        const tools = (window as any).exportPictures;
        // Left half red, right half blue: a thumbnail facing the seam shows blue then red.
        const canvas = document.createElement("canvas");
        canvas.width = 8000;
        canvas.height = 4000;
        const context = canvas.getContext("2d")!;
        context.fillStyle = "#ff0000";
        context.fillRect(0, 0, 4000, 4000);
        context.fillStyle = "#0000ff";
        context.fillRect(4000, 0, 4000, 4000);
        const picture = await tools.decodePicture(canvas.toDataURL("image/png"));
        const light = await tools.decodePicture(tools.resizedJpeg(picture, 4096, 2048, 0.8));
        const thumbnail = await tools.decodePicture(tools.panoramaThumbnail(picture, 90, 0));
        const probe = document.createElement("canvas");
        probe.width = 320;
        probe.height = 180;
        const probeContext = probe.getContext("2d")!;
        probeContext.drawImage(thumbnail.source, 0, 0);
        const at = (x: number) => Array.from(probeContext.getImageData(x, 90, 1, 1).data.slice(0, 3));
        return { size: [picture.width, picture.height], light: [light.width, light.height], thumb: [thumbnail.width, thumbnail.height], left: at(40), right: at(280) };
      });
      expect(outcome.size).toEqual([8000, 4000]);
      expect(outcome.light).toEqual([4096, 2048]);
      expect(outcome.thumb).toEqual([320, 180]);
      expect(outcome.left[2]).toBeGreaterThan(200);
      expect(outcome.left[0]).toBeLessThan(60);
      expect(outcome.right[0]).toBeGreaterThan(200);
      expect(outcome.right[2]).toBeLessThan(60);
    } finally {
      await page.close();
    }
  });
});
