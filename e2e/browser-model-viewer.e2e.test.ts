// The 3D model viewer in headless Chromium (software WebGL): the sample tour's layered model in
// the asset library and full screen, exploded and inspected part by part; a broken model file
// that stays inside its own view; accessibility of the viewer in both looks.
import { readFileSync, mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import type { Browser, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium } from "playwright-core";
import { launchChromium, openEditor, serveWeb, type EditorPage, type WebServer } from "./support/browser";

let server: WebServer;
let browser: Browser;
const opened: EditorPage[] = [];
const shots = process.env.ORBISK_SCREENSHOTS;
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// Software WebGL on a shared machine draws slowly; each test gets room beyond the default.
const SLOW = 300_000;
const SAMPLE_MODEL = "QLED TV (exploded reference model)";
const SAMPLE_LABELS = ["Front Glass", "LCD Panel", "Quantum Dot Film", "Light Guide Plate", "LED Backlight", "Logic & Power Boards", "Chassis Frame", "Rear Cover"];

beforeAll(async () => {
  server = await serveWeb();
  browser = await launchChromium();
  if (shots) mkdirSync(shots, { recursive: true });
});
afterAll(async () => {
  for (const { context } of opened) await context.close().catch(() => undefined);
  await browser?.close();
  server?.close();
});

async function assets(colorScheme: "dark" | "light" = "dark"): Promise<EditorPage> {
  const editor = await openEditor(browser, server.url, { colorScheme });
  opened.push(editor);
  await editor.page.getByRole("button", { name: "Assets" }).first().click();
  await editor.page.waitForSelector(".asset-library");
  return editor;
}

const ready = (view: Locator) => expect.poll(() => view.getAttribute("data-state"), { timeout: 30_000 }).toBe("ready");

type Placed = { label: string; layer: number; x: number; y: number; z: number };
async function settledParts(view: Locator, state: "assembled" | "exploded"): Promise<Placed[]> {
  await expect.poll(() => view.getAttribute("data-explosion"), { timeout: 30_000 }).toBe(state);
  return JSON.parse((await view.getAttribute("data-part-positions")) ?? "[]");
}

async function seriousViolations(page: Page, selector: string): Promise<string[]> {
  await page.addScriptTag({ content: axeSource });
  return page.evaluate(async (context) => {
    const axe = (window as unknown as { axe: { run(c: string): Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }).axe;
    const result = await axe.run(context);
    return result.violations.filter((v) => v.impact === "critical" || v.impact === "serious").map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  }, selector);
}

// The share of a view's pixels that differ from its #111827 background: the model drawn in it.
async function drawnShare(page: Page, view: Locator): Promise<number> {
  const png = (await view.locator("canvas").screenshot()).toString("base64");
  return page.evaluate(async (data) => {
    const picture = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext("2d")!;
    context.drawImage(picture, 0, 0);
    const pixels = context.getImageData(0, 0, picture.width, picture.height).data;
    let drawn = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (Math.abs(pixels[i] - 0x11) + Math.abs(pixels[i + 1] - 0x18) + Math.abs(pixels[i + 2] - 0x27) > 24) drawn += 1;
    }
    return drawn / (pixels.length / 4);
  }, png);
}

// Sweeps the pointer over the view until a part's name shows; returns the names seen.
async function hoverUntilNamed(page: Page, view: Locator): Promise<string> {
  const box = (await view.boundingBox())!;
  const tooltip = page.locator(".model-viewer-part-tooltip");
  for (const [fx, fy] of [[0.5, 0.5], [0.45, 0.5], [0.55, 0.45], [0.5, 0.4], [0.4, 0.55], [0.6, 0.6], [0.35, 0.45], [0.65, 0.4]]) {
    await page.mouse.move(box.x + box.width * fx, box.y + box.height * fy, { steps: 4 });
    try {
      await tooltip.waitFor({ state: "visible", timeout: 2500 });
      return (await tooltip.innerText()).trim();
    } catch {
      /* nothing under this point; try the next one */
    }
  }
  throw new Error("no part name showed anywhere over the model");
}

describe("3D model viewer", () => {
  it("shows the sample's layered model, explodes it along one axis and names the part under the pointer", async () => {
    const { page, errors } = await assets("dark");
    const card = page.locator(".asset-card", { has: page.locator(`input[value="${SAMPLE_MODEL}"]`) });
    const compact = card.getByRole("group", { name: `3D model viewer for ${SAMPLE_MODEL}` });
    await ready(compact);
    expect(await compact.locator("canvas").count()).toBe(1);
    // The television fills a good part of the small view, and not all of it.
    await expect.poll(() => drawnShare(page, compact), { timeout: 20_000 }).toBeGreaterThan(0.08);
    expect(await drawnShare(page, compact)).toBeLessThan(0.8);
    // The compact view keeps turning and offers no explode toggle or hints.
    expect(await compact.getByRole("button", { name: "Show exploded view" }).count()).toBe(0);
    expect(await compact.locator(".model-viewer-hint").count()).toBe(0);
    if (shots) await page.screenshot({ path: `${shots}/model-viewer-assets-dark.png` });

    await compact.getByRole("button", { name: "Full screen" }).click();
    const dialog = page.getByRole("dialog", { name: `Fullscreen 3D model viewer for ${SAMPLE_MODEL}` });
    await dialog.waitFor();
    expect(await dialog.getByRole("heading", { name: SAMPLE_MODEL }).count()).toBe(1);
    const view = dialog.getByRole("group", { name: `3D model viewer for ${SAMPLE_MODEL}` });
    await ready(view);
    await expect.poll(() => view.locator(".model-viewer-hint").innerText()).toBe("Drag to rotate, scroll to zoom");

    const assembled = await settledParts(view, "assembled");
    expect(assembled.map((part) => part.label)).toEqual(SAMPLE_LABELS);

    await view.getByRole("button", { name: "Show exploded view" }).click();
    const exploded = await settledParts(view, "exploded");
    await expect.poll(() => view.locator(".model-viewer-hint").innerText()).toBe("Hover over a part to see its name");
    // Every layer moved along z only, in layer order, by whole steps around the mean layer.
    const moves = exploded.map((part, index) => ({ dx: part.x - assembled[index].x, dy: part.y - assembled[index].y, dz: part.z - assembled[index].z }));
    for (const move of moves) {
      expect(Math.abs(move.dx)).toBeLessThan(1e-3);
      expect(Math.abs(move.dy)).toBeLessThan(1e-3);
    }
    const step = (moves[moves.length - 1].dz - moves[0].dz) / (exploded[exploded.length - 1].layer - exploded[0].layer);
    expect(Math.abs(step)).toBeGreaterThan(0.05);
    const mean = exploded.reduce((sum, part) => sum + part.layer, 0) / exploded.length;
    moves.forEach((move, index) => expect(move.dz).toBeCloseTo((exploded[index].layer - mean) * step, 3));

    const name = await hoverUntilNamed(page, view);
    expect(SAMPLE_LABELS).toContain(name);
    if (shots) await page.screenshot({ path: `${shots}/model-viewer-fullscreen-dark.png` });
    expect(await seriousViolations(page, ".model-fullscreen-backdrop")).toEqual([]);

    // Assembling again brings the parts home and stops reporting names.
    await view.getByRole("button", { name: "Show assembled view" }).click();
    const back = await settledParts(view, "assembled");
    back.forEach((part, index) => expect(Math.abs(part.z - assembled[index].z)).toBeLessThan(1e-3));
    await expect.poll(() => page.locator(".model-viewer-part-tooltip").count()).toBe(0);

    await page.keyboard.press("Escape");
    await expect.poll(() => dialog.count()).toBe(0);
    expect(errors).toEqual([]);
  }, SLOW);

  it("keeps a broken model file inside its own view while the rest of the editor works", async () => {
    const { page, errors } = await assets("light");
    await page.locator('input[data-input="media"]').setInputFiles([
      { name: "broken.glb", mimeType: "model/gltf-binary", buffer: Buffer.from("glTF\u0002\u0000\u0000\u0000 not really a model") },
    ]);
    const broken = page.locator(".asset-card", { has: page.locator('input[value="broken"], input[value="broken.glb"]') });
    await expect.poll(() => broken.count(), { timeout: 15_000 }).toBe(1);
    await expect.poll(() => broken.locator(".editor-media-empty").innerText(), { timeout: 30_000 }).toBe("3D model is not available.");
    expect(await broken.locator("canvas").count()).toBe(0);

    // The sample's model beside it still shows, and the editor carries on.
    const sample = page.getByRole("group", { name: `3D model viewer for ${SAMPLE_MODEL}` });
    await ready(sample);
    const name = page.getByRole("textbox", { name: /^Asset name for broken/ });
    await name.fill("Broken model");
    await name.press("Enter");
    await expect.poll(() => broken.count()).toBe(0);
    expect(await page.locator('.asset-card input[value="Broken model"]').count()).toBe(1);
    // The editor's shortcuts wait while the full-screen dialog is up: no undo behind it.
    const cards = page.locator(".asset-card");
    await page.getByRole("button", { name: "Delete Broken model" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => cards.count()).toBe(2);
    await page.getByRole("button", { name: "Full screen" }).first().click();
    const dialog = page.getByRole("dialog", { name: `Fullscreen 3D model viewer for ${SAMPLE_MODEL}` });
    await dialog.waitFor();
    await page.keyboard.press("Control+z");
    await dialog.getByRole("button", { name: "Close" }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await cards.count()).toBe(2);
    await page.keyboard.press("Control+z");
    await expect.poll(() => page.locator('.asset-card input[value="Broken model"]').count()).toBe(1);

    await page.getByRole("button", { name: "Scenes" }).first().click();
    await page.waitForSelector(".panorama-canvas canvas");
    await page.getByRole("button", { name: "Assets" }).first().click();
    await expect.poll(() => page.locator(".asset-card .editor-media-empty").innerText(), { timeout: 30_000 }).toBe("3D model is not available.");
    if (shots) await page.screenshot({ path: `${shots}/model-viewer-broken-light.png` });
    expect(errors).toEqual([]);
  }, SLOW);

  it("stays inside its own view when the browser cannot draw 3D at all", async () => {
    // No WebGL: the view's graphics context cannot be made, which its error boundary catches.
    const plain = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--disable-webgl", "--disable-3d-apis"] });
    try {
      const { page, errors } = await openEditor(plain, server.url);
      await page.getByRole("button", { name: "Assets" }).first().click();
      await page.waitForSelector(".asset-library");
      const card = page.locator(".asset-card", { has: page.locator(`input[value="${SAMPLE_MODEL}"]`) });
      await expect.poll(() => card.locator(".editor-media-empty").innerText(), { timeout: 30_000 }).toBe("3D model is not available.");
      // The rest of the library still answers.
      await page.getByRole("radio", { name: /3D models/ }).click();
      await expect.poll(() => page.locator(".asset-card").count()).toBe(1);
      expect(await page.getByRole("heading", { name: "Asset library" }).count()).toBe(1);
      expect(errors).toEqual([]);
    } finally {
      await plain.close();
    }
  }, SLOW);

  it("keeps turning in the compact view, and holds still for someone who asked for reduced motion", async () => {
    const still = async (canvas: Locator) => {
      const first = await canvas.screenshot();
      await new Promise((resolve) => setTimeout(resolve, 1200));
      return first.equals(await canvas.screenshot());
    };
    const { page } = await assets("dark");
    const moving = page.getByRole("group", { name: `3D model viewer for ${SAMPLE_MODEL}` });
    await ready(moving);
    await expect.poll(() => still(moving.locator("canvas")), { timeout: 20_000 }).toBe(false);

    const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, reducedMotion: "reduce" });
    try {
      const calm = await context.newPage();
      await calm.goto(server.url);
      await calm.getByRole("button", { name: "Assets" }).first().click();
      const view = calm.getByRole("group", { name: `3D model viewer for ${SAMPLE_MODEL}` });
      await ready(view);
      await expect.poll(() => still(view.locator("canvas")), { timeout: 20_000 }).toBe(true);
    } finally {
      await context.close();
    }
  }, SLOW);

  it.each(["dark", "light"] as const)("has no serious accessibility findings on the viewer (%s)", async (scheme) => {
    const { page, errors } = await assets(scheme);
    const compact = page.getByRole("group", { name: `3D model viewer for ${SAMPLE_MODEL}` });
    await ready(compact);
    expect(await seriousViolations(page, ".asset-library .model-viewer")).toEqual([]);
    await compact.getByRole("button", { name: "Full screen" }).click();
    const dialog = page.getByRole("dialog", { name: `Fullscreen 3D model viewer for ${SAMPLE_MODEL}` });
    const view = dialog.getByRole("group");
    await ready(view);
    await view.getByRole("button", { name: "Show exploded view" }).click();
    await settledParts(view, "exploded");
    await hoverUntilNamed(page, view);
    expect(await seriousViolations(page, ".model-fullscreen-backdrop")).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/model-viewer-fullscreen-${scheme}.png` });
    // Focus is inside the dialog; the view itself takes the keyboard: arrows turn the model.
    expect(await page.evaluate(() => document.activeElement?.closest(".model-fullscreen-dialog") !== null)).toBe(true);
    await view.focus();
    const canvas = view.locator("canvas");
    const before = await canvas.screenshot();
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await expect.poll(async () => (await canvas.screenshot()).equals(before), { timeout: 10_000 }).toBe(false);
    await dialog.getByRole("button", { name: "Close" }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(errors).toEqual([]);
  }, SLOW);
});
