// The panorama view draws its markers' pictures in the 3D scene (headless Chromium, software WebGL);
// the page's own elements stay in the page unseen (checked) for the keyboard, the pointer and what
// is read out, so the pixels of the page's screenshot there are the 3D scene's.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { editorBrowser, openEditor } from "./support/browser";

const web = editorBrowser();

const hotspots = [
  { id: "h-red", type: "info", label: "Red", iconColor: "#dc2626", position: { yaw: -20, pitch: 0 }, labelMode: "hover" },
  { id: "h-blue", type: "info", label: "Blue", iconColor: "#2563eb", position: { yaw: 20, pitch: 4 }, labelMode: "always" },
];

function projectFile() {
  const at = "2026-01-01T00:00:00.000Z";
  return JSON.stringify({
    schemaVersion: 1,
    id: "project-pictures",
    name: "Pictures",
    createdAt: at,
    updatedAt: at,
    scenes: [{ id: "scene-hall", name: "Hall", panoramaAssetId: "", initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots }],
    assets: [],
    floorplans: [],
    settings: { startSceneId: "scene-hall" },
  });
}

async function editor(colorScheme: "light" | "dark" = "dark") {
  const opened = await openEditor(web.browser, web.server.url, { colorScheme, viewport: { width: 1440, height: 900 } });
  const { page } = opened;
  await page.evaluate(() => localStorage.setItem("lumora-editor-properties-collapsed", "false"));
  await page.reload();
  await page.waitForSelector(".app-shell");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open", exact: true }).click();
  await (await chooser).setFiles({ name: "pictures.json", mimeType: "application/json", buffer: Buffer.from(projectFile()) });
  await page.waitForSelector(".panorama-canvas canvas");
  await page.waitForFunction(() => !document.querySelector(".panorama-load-state"));
  await atRest(page);
  return opened;
}

// The view has stopped and placed its elements, and they stay where they are (the canvas takes its
// size a moment after the page is laid out).
const atRest = (page: Page) =>
  page.waitForFunction(() => {
    const overlay = document.querySelector(".panorama-overlay");
    const state = overlay && !overlay.hasAttribute("data-moving") ? [...overlay.querySelectorAll<HTMLElement>(".viewer-anchor")].map((element) => element.style.transform).join("|") : "";
    const w = window as unknown as { __lastPlaced?: string };
    const same = state !== "" && state.includes("translate(") && state === w.__lastPlaced;
    w.__lastPlaced = state;
    return same;
  }, undefined, { polling: 300 });

type Rgb = [number, number, number];

// Colours of the page as shown, at page points: its screenshot, decoded in the page.
async function shownPixels(page: Page, points: { x: number; y: number }[]): Promise<Rgb[]> {
  const shot = (await page.screenshot()).toString("base64");
  return page.evaluate(async ({ shot, points }) => {
    const picture = new Image();
    picture.src = `data:image/png;base64,${shot}`;
    await picture.decode();
    const canvas = document.createElement("canvas");
    canvas.width = picture.naturalWidth;
    canvas.height = picture.naturalHeight;
    const context = canvas.getContext("2d")!;
    context.drawImage(picture, 0, 0);
    return points.map(({ x, y }) => [...context.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)] as Rgb);
  }, { shot, points });
}

const boxOf = (page: Page, selector: string) =>
  page.locator(selector).evaluate((element) => {
    const rect = element.getBoundingClientRect();
    return { x: rect.x, y: rect.y, width: rect.width, height: rect.height, cx: rect.x + rect.width / 2, cy: rect.y + rect.height / 2 };
  });

// Points on a ring inside a disc, clear of its glyph and its white border.
const ringInside = (disc: { cx: number; cy: number; width: number }) =>
  [45, 135, 225, 315].map((degrees) => ({ x: disc.cx + Math.cos((degrees * Math.PI) / 180) * disc.width * 0.36, y: disc.cy + Math.sin((degrees * Math.PI) / 180) * disc.width * 0.36 }));

const reddish = ([r, g, b]: Rgb) => r > 150 && g < 100 && b < 100;
const bluish = ([r, g, b]: Rgb) => b > 170 && r < 110 && g < 150;
const luminance = ([r, g, b]: Rgb) => 0.2126 * r + 0.7152 * g + 0.0722 * b;
const distance = (a: Rgb, b: Rgb) => Math.max(...a.map((value, i) => Math.abs(value - b[i])));

describe("panorama view: the markers' pictures", () => {
  it("draws each marker where its element sits, and again where it sits after looking around", async () => {
    const { page, errors, context } = await editor();
    const redDisc = '[data-hotspot-id="h-red"] .viewer-hotspot-disc';
    const blueDisc = '[data-hotspot-id="h-blue"] .viewer-hotspot-disc';
    // The page's own elements are not what is seen.
    expect(await page.locator(".panorama-overlay").evaluate((element) => getComputedStyle(element).opacity)).toBe("0");
    await expect.poll(async () => (await shownPixels(page, ringInside(await boxOf(page, redDisc)))).filter(reddish).length).toBe(4);
    expect((await shownPixels(page, ringInside(await boxOf(page, blueDisc)))).filter(bluish).length).toBe(4);
    // Where the red marker is not, the panorama shows.
    const before = await boxOf(page, redDisc);
    expect((await shownPixels(page, [{ x: before.cx + 200, y: before.cy + 120 }])).filter(reddish).length).toBe(0);

    // Look around: drag from an empty spot and let go. While the view moves, the elements let
    // presses through to the panorama; once it stops they are placed again, under their pictures.
    const canvas = (await page.locator(".panorama-canvas").boundingBox())!;
    const x = canvas.x + 60;
    const y = canvas.y + canvas.height - 60;
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let step = 1; step <= 12; step++) await page.mouse.move(x + step * 14, y - step * 3);
    expect(await page.locator(".panorama-overlay").getAttribute("data-moving")).not.toBeNull();
    expect(await page.evaluate(({ cx, cy }) => document.elementFromPoint(cx, cy)?.closest(".viewer-anchor") ?? null, before)).toBeNull();
    await page.mouse.up();
    await atRest(page);
    const after = await boxOf(page, redDisc);
    expect(Math.hypot(after.cx - before.cx, after.cy - before.cy)).toBeGreaterThan(60);
    expect((await shownPixels(page, ringInside(after))).filter(reddish).length).toBe(4);
    expect(await page.evaluate(({ cx, cy }) => (document.elementFromPoint(cx, cy)?.closest(".viewer-anchor") as HTMLElement | null)?.dataset.hotspotId, after)).toBe("h-red");
    expect(errors).toEqual([]);
    await context.close();
  });

  it("paints a marker again when what it shows changes: its label, the pointer over it, the keyboard focus", async () => {
    const { page, errors, context } = await editor("light");
    const red = page.locator('[data-hotspot-id="h-red"]');
    const redDisc = await boxOf(page, '[data-hotspot-id="h-red"] .viewer-hotspot-disc');
    // Above the disc, where its label shows on hover: in the label's padding below its words.
    const aboveRed = { x: redDisc.cx, y: redDisc.y - 5.5 };
    const [plain] = await shownPixels(page, [aboveRed]);
    await page.mouse.move(redDisc.cx, redDisc.cy);
    await expect.poll(async () => luminance((await shownPixels(page, [aboveRed]))[0])).toBeLessThan(luminance(plain) - 60);
    await page.mouse.move(redDisc.cx + 300, redDisc.cy + 200);
    await expect.poll(async () => distance((await shownPixels(page, [aboveRed]))[0], plain)).toBeLessThan(12);

    // A longer label: its box grows, and the picture with it (the blue label is always shown; the
    // label of the selected hotspot is not, so the red one is selected afterwards).
    const blueLabel = await boxOf(page, '[data-hotspot-id="h-blue"] .viewer-hotspot-label');
    await page.locator('[data-hotspot-id="h-blue"]').click();
    await page.getByLabel("Hotspot label").fill("Blue lagoon of the north");
    await red.click();
    await expect.poll(async () => (await boxOf(page, '[data-hotspot-id="h-blue"] .viewer-hotspot-label')).width).toBeGreaterThan(blueLabel.width + 60);
    await atRest(page);
    // Near both ends of the longer label, in its padding below the words: the label's dark box, not
    // the panorama.
    const longer = await boxOf(page, '[data-hotspot-id="h-blue"] .viewer-hotspot-label');
    const ends = [{ x: longer.x + 5, y: longer.y + longer.height - 2.5 }, { x: longer.x + longer.width - 5, y: longer.y + longer.height - 2.5 }];
    await expect.poll(async () => (await shownPixels(page, ends)).map(luminance).every((value) => value < 110)).toBe(true);

    // Keyboard focus: the focus ring is drawn around the disc.
    const blueDisc = await boxOf(page, '[data-hotspot-id="h-blue"] .viewer-hotspot-disc');
    const ring = { x: blueDisc.cx, y: blueDisc.y - 4.5 };
    const [unfocused] = await shownPixels(page, [ring]);
    expect(luminance(unfocused)).toBeGreaterThan(150);
    await red.focus();
    await page.keyboard.press("Tab");
    await expect.poll(() => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.hotspotId)).toBe("h-blue");
    await expect.poll(async () => distance((await shownPixels(page, [ring]))[0], unfocused)).toBeGreaterThan(60);
    expect(errors).toEqual([]);
    await context.close();
  });
});
