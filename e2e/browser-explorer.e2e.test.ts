// The scene explorer and the asset library in browser mode: pointer dragging, the context menu,
// the area delete questions, bulk imports and an accessibility check, in headless Chromium.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { editorBrowser, openEditor, toasts, type EditorPage } from "./support/browser";
import { PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { pngRow } from "./support/pageMedia";

const web = editorBrowser();
const open: EditorPage[] = [];
const shots = process.env.ORBISK_SHOTS_DIR;

beforeAll(() => {
  if (shots) mkdirSync(shots, { recursive: true });
});

async function editor(colorScheme: "dark" | "light" = "dark"): Promise<EditorPage> {
  const opened = await openEditor(web.browser, web.server.url, { colorScheme });
  open.push(opened);
  // Both side panels open, as an author who opened them once would have them.
  await opened.page.evaluate(() => {
    localStorage.setItem("lumora-editor-explorer-collapsed", "false");
    localStorage.setItem("lumora-editor-properties-collapsed", "false");
  });
  await opened.page.reload();
  await opened.page.waitForSelector(".scene-panel .scene-card");
  return opened;
}

const cards = (page: Page, area?: string) =>
  page.locator(area ? `section.area-group[aria-label="${area}"] .scene-card .scene-card-name` : ".scene-card .scene-card-name").allTextContents();
const activeName = (page: Page) => page.locator(".scene-card.active .scene-card-name").textContent();

async function dragCard(page: Page, name: string, to: { x: number; y: number }, steps = 8) {
  const box = (await page.locator(".scene-card", { hasText: name }).first().boundingBox())!;
  await page.mouse.move(box.x + 30, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

describe("browser mode: scene explorer", () => {
  it("moves scenes by dragging, and a short press is a click", async () => {
    const { page, errors } = await editor();
    await page.getByRole("button", { name: "Add area" }).click();
    await expect.poll(() => page.locator("section.area-group").count()).toBe(2);
    expect(await page.locator(".scene-panel-title").innerText()).toBe("2 areas");

    // Into the empty new area.
    const area = (await page.locator('section.area-group[aria-label="Area 2"]').boundingBox())!;
    await dragCard(page, "Production Floor", { x: area.x + area.width / 2, y: area.y + area.height / 2 });
    await expect.poll(() => cards(page, "Area 2")).toEqual(["Production Floor"]);
    expect(await cards(page, "Example Tour")).toEqual(["Welcome Lobby"]);
    // The click that ended the drag selected nothing.
    expect(await activeName(page)).toBe("Welcome Lobby");
    expect(await toasts(page)).toContain("Moved Production Floor");

    // Back, before the lobby's card (upper half).
    const lobby = (await page.locator(".scene-card", { hasText: "Welcome Lobby" }).boundingBox())!;
    await dragCard(page, "Production Floor", { x: lobby.x + 60, y: lobby.y + 4 });
    await expect.poll(() => cards(page, "Example Tour")).toEqual(["Production Floor", "Welcome Lobby"]);

    // Less than 6 px: no move, a selection.
    const floor = (await page.locator(".scene-card", { hasText: "Production Floor" }).boundingBox())!;
    await dragCard(page, "Production Floor", { x: floor.x + 33, y: floor.y + floor.height / 2 + 2 }, 2);
    await expect.poll(() => activeName(page)).toBe("Production Floor");
    expect(await cards(page, "Example Tour")).toEqual(["Production Floor", "Welcome Lobby"]);

    // One undo takes the last move back.
    await page.keyboard.press("Control+z");
    await expect.poll(() => cards(page, "Example Tour")).toEqual(["Welcome Lobby"]);
    expect(errors).toEqual([]);
  });

  it("keeps the context menu inside the window and runs its items", async () => {
    const { page } = await editor();
    const viewport = page.viewportSize()!;
    // Opened in the bottom-right corner.
    await page.locator(".scene-card", { hasText: "Welcome Lobby" }).evaluate((card, at) => {
      card.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: at.x, clientY: at.y }));
    }, { x: viewport.width - 2, y: viewport.height - 2 });
    const menu = page.getByRole("menu");
    await expect.poll(() => menu.evaluate((node) => getComputedStyle(node).visibility)).toBe("visible");
    const box = (await menu.boundingBox())!;
    expect(Math.round(box.x + box.width)).toBe(viewport.width - 8);
    expect(Math.round(box.y + box.height)).toBe(viewport.height - 8);
    expect(await menu.getByRole("menuitem").allInnerTexts()).toEqual(["Open scene", "Duplicate scene", "Delete scene"]);
    await page.keyboard.press("Escape");
    await expect.poll(() => menu.count()).toBe(0);

    await page.locator(".scene-card", { hasText: "Welcome Lobby" }).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Duplicate scene" }).click();
    await expect.poll(() => activeName(page)).toBe("Welcome Lobby Copy");
    expect(await cards(page)).toEqual(["Welcome Lobby", "Production Floor", "Welcome Lobby Copy"]);
  });

  it("asks twice before deleting an area with scenes, and Escape on the second keeps everything", async () => {
    const { page } = await editor();
    await page.getByRole("button", { name: "Add area" }).click();
    await page.getByRole("button", { name: "Delete area Example Tour" }).click();
    await page.getByRole("button", { name: "Delete area", exact: true }).click();
    const second = page.getByRole("alertdialog");
    await expect.poll(() => second.locator("p").innerText()).toBe(
      "\"Example Tour\" contains 2 scenes. Delete them permanently, or keep them (they'll move to \"Area 2\")?",
    );
    await page.keyboard.press("Escape");
    await expect.poll(() => second.count()).toBe(0);
    expect(await page.locator("section.area-group").count()).toBe(2);
    expect(await cards(page, "Example Tour")).toEqual(["Welcome Lobby", "Production Floor"]);

    await page.getByRole("button", { name: "Delete area Example Tour" }).click();
    await page.getByRole("button", { name: "Delete area", exact: true }).click();
    await page.getByRole("button", { name: "Keep scenes" }).click();
    await expect.poll(() => cards(page, "Area 2")).toEqual(["Welcome Lobby", "Production Floor"]);
  });

  it("searches names, tags and area names, and opens collapsed areas while searching", async () => {
    const { page } = await editor();
    await page.getByRole("button", { name: "Collapse Example Tour" }).click();
    expect(await cards(page)).toEqual([]);
    await page.getByLabel("Search scenes").fill("FLOOR");
    await expect.poll(() => cards(page)).toEqual(["Production Floor"]);
    await page.getByLabel("Search scenes").fill("example tour");
    await expect.poll(() => cards(page)).toEqual(["Welcome Lobby", "Production Floor"]);
    await page.getByLabel("Search scenes").fill("nothing like this");
    await expect.poll(() => page.locator("section.area-group").count()).toBe(0);
  });

  it("shows a scene whose area is gone as in a missing area, and keeps typed names until the field is left", async () => {
    const { page } = await editor();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open", exact: true }).click();
    const document = {
      schemaVersion: 1, id: "project-lost", name: "Lost", createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z",
      areas: [{ id: "area-a", name: "Yard" }],
      scenes: [{ id: "scene-x", name: "Shed", areaId: "area-gone", panoramaAssetId: "asset-x", hotspots: [] }],
      assets: [{ id: "asset-x", name: "x.jpg", kind: "panorama", relativePath: "images/x.jpg" }],
      floorplans: [], settings: {},
    };
    await (await chooser).setFiles({ name: "lost.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(document)) });
    await expect.poll(() => cards(page, "Yard")).toEqual(["Shed"]);
    const area = page.locator(".properties-panel label", { hasText: "Area" }).locator("select");
    expect(await area.evaluate((select: HTMLSelectElement) => select.selectedOptions[0].textContent)).toBe("Missing area");

    const name = page.getByRole("textbox", { name: "Area name Yard" });
    await name.fill("");
    expect(await page.locator("section.area-group input.area-name").inputValue()).toBe("");
    await page.getByLabel("Search scenes").click();
    await expect.poll(() => page.locator("section.area-group input.area-name").inputValue()).toBe("Untitled Area");
  });

  it("imports panoramas as scenes with small card pictures", async () => {
    const { page, errors } = await editor();
    const folder = mkdtempSync(join(tmpdir(), "orbisk-explorer-"));
    writePanorama(join(folder, "harbour.jpg"), 2048, 1024, PALETTE_A);
    const jpeg = readFileSync(join(folder, "harbour.jpg"));
    rmSync(folder, { recursive: true, force: true });
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Add scene", exact: true }).click();
    await page.getByRole("menuitem", { name: "Upload 360 photo" }).click();
    await (await chooser).setFiles([
      { name: "Harbour.jpg", mimeType: "image/jpeg", buffer: jpeg },
      { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("x") },
    ]);
    await expect.poll(() => activeName(page)).toBe("Harbour");
    expect(await toasts(page)).toContain("Imported 1 panorama");
    const picture = page.locator(".scene-card.active .scene-thumb img");
    await expect.poll(() => picture.count(), { timeout: 15_000 }).toBe(1);
    const size = await picture.evaluate((img: HTMLImageElement) => ({ width: img.naturalWidth, src: img.src }));
    expect(size.width).toBeLessThanOrEqual(320);
    expect(size.src.startsWith("blob:")).toBe(true);
    expect(errors).toEqual([]);
  });
});

describe("browser mode: asset library", () => {
  it("adds usable media in bulk and tells how many were skipped", async () => {
    const { page, errors } = await editor();
    await page.getByRole("button", { name: "Assets" }).first().click();
    await page.waitForSelector(".asset-library");
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Add media" }).click();
    const png = pngRow([[10, 200, 30], [250, 20, 120]]);
    await (await chooser).setFiles([
      { name: "one.png", mimeType: "image/png", buffer: png },
      { name: "two.png", mimeType: "image/png", buffer: png },
      { name: "brochure.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4\n%%EOF\n") },
      { name: "bundle.zip", mimeType: "application/zip", buffer: Buffer.from("PK") },
    ]);
    await expect.poll(() => toasts(page)).toContain("Added 3 files to the library (1 unsupported file skipped)");
    expect(await page.locator(".asset-card").count()).toBe(5);
    expect(await page.locator(".asset-count").innerText()).toBe("5 files in this project");
    await page.getByRole("radio", { name: /Images/ }).click();
    expect(await page.locator(".asset-card .asset-name").evaluateAll((inputs) => inputs.map((i) => (i as HTMLInputElement).value))).toEqual(["one.png", "two.png"]);

    // Deleting an unused picture and taking it back: its preview still works.
    await page.getByRole("button", { name: "Delete one.png" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => page.locator(".asset-card").count()).toBe(1);
    await page.keyboard.press("Control+z");
    await expect.poll(() => page.locator(".asset-card").count()).toBe(2);
    const preview = page.locator(".asset-card", { has: page.locator('input[value="one.png"]') }).locator(".asset-preview img");
    await expect.poll(() => preview.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth), { timeout: 15_000 }).toBeGreaterThan(0);
    expect(errors).toEqual([]);
  });
});

describe("a narrow window", () => {
  it("lays an open explorer or properties panel over the view as a drawer, one at a time", async () => {
    const opened = await editor("light");
    open.push(opened);
    const { page } = opened;
    await page.setViewportSize({ width: 375, height: 800 });
    const view = page.locator(".scenes-grid > .viewer-column");
    const width = async () => (await view.boundingBox())!.width;
    // Both were open: the one opened last (properties) stays, the view keeps the width between the rails.
    await page.waitForSelector(".scene-panel.collapsed");
    expect(await width()).toBeGreaterThanOrEqual(375 - 2 * 48 - 2);
    // Opening the explorer folds the properties; the drawer is on top and takes the click.
    await page.getByTitle("Open project explorer").click();
    await page.waitForSelector(".properties-panel.collapsed");
    const explorer = (await page.locator(".scenes-grid > .scene-panel").boundingBox())!;
    expect(explorer.x).toBe(0);
    expect(explorer.width).toBeLessThanOrEqual(340);
    expect(await width()).toBeGreaterThanOrEqual(375 - 2 * 48 - 2);
    await page.locator(".scene-panel .scene-card", { hasText: "Production Floor" }).click();
    expect(await activeName(page)).toBe("Production Floor");
    if (shots) await page.screenshot({ path: `${shots}/explorer-375.png` });
    // A wide window gets the side-by-side layout back.
    await page.setViewportSize({ width: 1440, height: 900 });
    expect(await width()).toBeLessThan(1440 - 300);
  });
});

describe("accessibility", () => {
  const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

  async function seriousViolations(page: Page, selector: string) {
    await page.addScriptTag({ content: axeSource });
    return page.evaluate(async (context) => {
      const axe = (window as unknown as { axe: { run(c: string): Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }).axe;
      const result = await axe.run(context);
      return result.violations
        .filter((v) => v.impact === "critical" || v.impact === "serious")
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
    }, selector);
  }

  it.each(["dark", "light"] as const)("explorer and asset library have no serious violations (%s)", async (scheme) => {
    const { page } = await editor(scheme);
    await page.getByRole("button", { name: "Overview map" }).click();
    await page.waitForSelector(".project-overview");
    if (shots) await page.screenshot({ path: `${shots}/explorer-${scheme}.png` });
    expect(await seriousViolations(page, ".scenes-grid")).toEqual([]);
    await page.getByRole("button", { name: "Assets" }).first().click();
    await page.waitForSelector(".asset-library");
    if (shots) await page.screenshot({ path: `${shots}/assets-${scheme}.png` });
    expect(await seriousViolations(page, ".asset-library")).toEqual([]);
  });
});
