// The Export workspace in browser mode (headless Chromium against the built editor): its
// accessibility in both themes, the package written through folder access, the project file alone
// where there is none, and the canvas picture path on synthetic panoramas.
import { build, buildSync } from "esbuild";
import { readFileSync } from "node:fs";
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
    const violations = () =>
      page.evaluate(async () => {
        // The primary button's colours are the shell's own, shared by every workspace (checked there).
        const result = await (window as any).axe.run({ include: ['section[aria-label="Export tour"]'], exclude: [".workspace-actions > .button.primary"] });
        return result.violations.map((v: any) => `${v.id}: ${v.nodes.map((n: any) => n.target.join(" ")).join(", ")}`);
      });
    expect(await violations()).toEqual([]);
    await page.screenshot({ path: `/tmp/export-workspace-${colorScheme}.png`, fullPage: true });
    // Opening from disk: off by default; on, the summary shows its cost and the call-out changes.
    const fromDisk = page.getByLabel("Open from disk (double-click index.html)");
    expect(await fromDisk.isChecked()).toBe(false);
    await fromDisk.focus();
    await page.keyboard.press("Space");
    expect(await fromDisk.isChecked()).toBe(true);
    await expect.poll(() => page.locator(".export-summary").innerText()).toMatch(/Open from disk\s+\+ (< 1 KB|[\d.]+ (KB|MB))/);
    expect(await page.locator(".export-serving summary").innerText()).toBe("This folder opens by double-click: index.html plays straight from disk.");
    // Opened (the same element may still be open from above), so its body is checked and shown too.
    await page.evaluate(() => ((document.querySelector(".export-serving") as HTMLDetailsElement).open = true));
    expect(await violations()).toEqual([]);
    await page.setViewportSize({ width: 375, height: 800 });
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(375);
    await page.locator("#export-open-from-disk").scrollIntoViewIfNeeded();
    await page.screenshot({ path: `/tmp/export-workspace-disk-${colorScheme}-375.png` });
    await page.locator(".export-serving").scrollIntoViewIfNeeded();
    await page.screenshot({ path: `/tmp/export-workspace-disk-callout-${colorScheme}-375.png` });
    expect(errors).toEqual([]);
  });

  it("writes the package into the chosen folder and the summary counts what it carries", async () => {
    const { page } = await exportWorkspace();
    // The folder the author would pick: the page's own private folder, a real directory handle.
    await page.evaluate(() => {
      (window as any).showDirectoryPicker = () => navigator.storage.getDirectory();
    });
    expect(await page.locator(".export-summary").innerText()).toMatch(/Scenes\s+\d+/);
    await page.getByLabel("Open from disk (double-click index.html)").check();
    await page.getByRole("button", { name: "Build export" }).click();
    await expect.poll(() => toasts(page), { timeout: 60_000 }).toContainEqual(expect.stringMatching(/^Saved package orbisk-studio-showcase\.json with \d+ asset files?$/));
    const written = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const text = async (folder: FileSystemDirectoryHandle, name: string) => (await (await folder.getFileHandle(name)).getFile()).text();
      const assets: string[] = [];
      for await (const name of ((await root.getDirectoryHandle("assets")) as any).keys()) assets.push(name as string);
      return { html: await text(root, "index.html"), project: await text(root, "orbisk-studio-showcase.json"), assets };
    });
    expect(written.html).toContain("<html");
    expect(written.project).not.toMatch(/"dataUrl"|"ownerKey"/);
    const form = JSON.parse(written.project);
    for (const asset of form.assets) if (asset.relativePath.startsWith("assets/")) expect(written.assets).toContain(asset.relativePath.slice(7));
    // Each panorama and the sample's 3D model have their disk script beside them; nothing else has one.
    const scripts = written.assets.filter((name) => name.endsWith(".js"));
    const needing = form.assets.filter((a: any) => a.kind === "panorama" || a.kind === "object").map((a: any) => `${a.relativePath.slice(7)}.js`);
    expect(needing.some((name: string) => name.endsWith(".glb.js"))).toBe(true);
    expect(scripts.sort()).toEqual(needing.sort());
    expect(scripts.length).toBeGreaterThan(0);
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

// The preparation and the request as the editor runs them, bundled for the page (library sources
// read as text, as the editor's build does).
async function preparationBundle(): Promise<string> {
  const result = await build({
    stdin: {
      contents: `export { prepareOutput } from "./editor/src/export/prepare"; export { buildExportRequest } from "./editor/src/export/request"; export { createSampleProject } from "./model";`,
      resolveDir: resolve("."),
      loader: "ts",
    },
    bundle: true,
    format: "iife",
    globalName: "exportPreparation",
    write: false,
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
  return result.outputFiles[0].text;
}

describe("browser mode: preparing a package", () => {
  it("makes full, light and preview versions of a large panorama, each its own file, and the same bytes twice", async () => {
    const page = await browser.newPage();
    try {
      await page.goto(server.url);
      await page.addScriptTag({ content: await preparationBundle() });
      const outcome = await page.evaluate(async () => {
        const { prepareOutput, buildExportRequest, createSampleProject } = (window as any).exportPreparation;
        const canvas = document.createElement("canvas");
        canvas.width = 8000;
        canvas.height = 4000;
        const context = canvas.getContext("2d")!;
        for (let i = 0; i < 8; i++) {
          context.fillStyle = `hsl(${i * 45}, 80%, 50%)`;
          context.fillRect(i * 1000, 0, 1000, 4000);
        }
        const dataUrl = canvas.toDataURL("image/jpeg", 0.9);
        const project = createSampleProject();
        project.assets.push({ id: "asset-big", name: "big.png", kind: "panorama", relativePath: "assets/big.png", dataUrl, filePath: "/nowhere/big.png", objectUrl: "blob:x" });
        project.scenes[0].panoramaAssetId = "asset-big";
        project.assets.push({ id: "asset-unused", name: "unused.jpg", kind: "image", relativePath: "assets/unused.jpg", dataUrl: "data:image/jpeg;base64,AAAA" });
        const progress: string[] = [];
        const run = async () => {
          const prepared = await prepareOutput(project, { optimiseImages: true, onProgress: (d: number, t: number) => progress.push(`${d}/${t}`) });
          return { prepared, request: buildExportRequest(prepared, "/out", { includeVrSync: false, removeBranding: false, createZip: false }) };
        };
        const first = await run();
        const second = await run();
        const widths: Record<string, number[]> = {};
        for (const asset of first.prepared.project.assets) {
          if (!asset.id.startsWith("asset-big")) continue;
          const image = new Image();
          image.src = asset.dataUrl;
          await image.decode();
          widths[asset.id] = [image.naturalWidth, image.naturalHeight, asset.sizeBytes, asset.filePath ?? null, asset.objectUrl ?? null, Math.round(((asset.dataUrl.length - asset.dataUrl.indexOf(",") - 1) * 3) / 4)];
        }
        return {
          widths,
          variants: first.prepared.panoramaVariants,
          thumbnails: Object.keys(first.prepared.sceneThumbnails).length,
          assetNames: first.request.assets.map((a: any) => a.fileName),
          same: JSON.stringify(first.request) === JSON.stringify(second.request),
          progress,
          scenes: first.prepared.project.scenes.length,
        };
      });
      expect(outcome.variants["asset-big"]).toEqual({ light: "asset-big-light", preview: "asset-big-preview" });
      const [full, light, preview] = ["asset-big", "asset-big-light", "asset-big-preview"].map((id) => outcome.widths[id]);
      expect(full.slice(0, 2)).toEqual([6144, 3072]);
      expect(light.slice(0, 2)).toEqual([4096, 2048]);
      expect(preview.slice(0, 2)).toEqual([1024, 512]);
      for (const version of [full, light, preview]) {
        expect(version[2]).toBe(version[5]);
        expect(version.slice(3, 5)).toEqual([null, null]);
      }
      expect(outcome.assetNames).toContain("asset-big-big.jpg");
      expect(outcome.assetNames.some((n: string) => n.includes("unused"))).toBe(false);
      expect(outcome.assetNames.filter((n: string) => n.endsWith("(generated).jpg"))).toHaveLength(outcome.scenes - 1);
      expect(outcome.thumbnails).toBe(outcome.scenes);
      const total = outcome.scenes;
      expect(outcome.progress.slice(0, total + 1)).toEqual([...Array.from({ length: total }, (_, i) => `${i}/${total}`), `${total}/${total}`]);
      expect(outcome.same).toBe(true);
    } finally {
      await page.close();
    }
  });
});
