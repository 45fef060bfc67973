// The hotspot content editors in headless Chromium: each type's first tab edited through the page
// and checked in the saved document, the preview over the panorama (gallery steps, the document
// reader, an attached model), the description drawn the same as the player draws it, and axe-core
// on every content tab in both themes.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, SAMPLE_MODEL_DATA_URL, type Asset, type Hotspot, type TourProject } from "../model";
import { PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";
import { launchChromium, openEditor, serveWeb, type EditorPage, type WebServer } from "./support/browser";
import { pngRow } from "./support/pageMedia";

let server: WebServer;
let browser: Browser;
let work: string;
let placements = 0;
const shots = process.env.ORBISK_SCREENSHOTS ?? join(process.cwd(), "build", "screenshots");
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// A one-page PDF with a blue square on it.
const PDF = (() => {
  const stream = "0 0 1 rg 40 40 120 120 re f";
  const objects = [
    "<</Type/Catalog/Pages 2 0 R>>",
    "<</Type/Pages/Kids[3 0 R]/Count 1>>",
    "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>",
    `<</Length ${stream.length}>>stream\n${stream}\nendstream`,
  ];
  let body = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((object, index) => {
    offsets.push(body.length);
    body += `${index + 1} 0 obj${object}endobj\n`;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`).join("")}`;
  return `${body}trailer<</Size ${objects.length + 1}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
})();

beforeAll(async () => {
  server = await serveWeb();
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), "orbisk-content-"));
  mkdirSync(shots, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function editor(colorScheme: "dark" | "light" = "dark"): Promise<EditorPage> {
  const opened = await openEditor(browser, server.url, { colorScheme });
  await opened.page.evaluate(() => localStorage.setItem("lumora-editor-properties-collapsed", "false"));
  await opened.page.reload();
  await opened.page.waitForSelector(".panorama-canvas canvas");
  await opened.page.waitForFunction(() => !document.querySelector(".panorama-load-state"));
  return opened;
}

async function savedDocument(page: Page): Promise<TourProject> {
  await page.evaluate(() => {
    (window as { showSaveFilePicker?: unknown }).showSaveFilePicker = undefined;
    (document.activeElement as HTMLElement | null)?.blur();
  });
  const download = page.waitForEvent("download");
  await page.keyboard.press("Control+s");
  return JSON.parse(readFileSync((await (await download).path())!, "utf8"));
}

function savedHotspot(project: TourProject, id: string): Hotspot {
  return project.scenes.flatMap((scene) => scene.hotspots).find((hotspot) => hotspot.id === id)!;
}

const toasts = (page: Page) => page.locator(".toast .toast-message").allInnerTexts();

// Selects a hotspot of the shown scene from its pinned-points list and opens the first tab.
async function selectHotspot(page: Page, label: string): Promise<void> {
  if (await page.locator(".hotspot-panel").count()) {
    // Escape belongs to a text field while one has the focus.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("Escape");
    await page.locator(".hotspot-panel").waitFor({ state: "detached" });
  }
  await page.locator(".pinned-point", { hasText: label }).first().click();
  await page.locator(".hotspot-panel").waitFor();
  await page.locator('[role="tab"]').first().click();
}

// Places a media hotspot from the palette with one file, clicking an empty part of the view.
async function placeMedia(page: Page, paletteLabel: string, file: { name: string; mimeType: string; buffer: Buffer }): Promise<string> {
  if (await page.locator(".hotspot-panel").count()) {
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("Escape");
    await page.locator(".hotspot-panel").waitFor({ state: "detached" });
  }
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: paletteLabel, exact: true }).click();
  await (await chooser).setFiles(file);
  await page.locator(".hotspot-placement-banner").waitFor();
  const box = (await page.locator(".panorama-canvas").boundingBox())!;
  // Each placement at its own spot, clear of the sample's hotspots and of earlier placements.
  placements += 1;
  await page.mouse.click(box.x + box.width / 2 + 60 + (placements % 4) * 70, box.y + box.height / 2 + 210);
  const placed = page.locator(".hotspot-panel");
  await placed.waitFor();
  await page.locator('[role="tab"]').first().click();
  return (await page.locator(".viewer-hotspot.selected").getAttribute("data-hotspot-id"))!;
}

async function axe(page: Page, selector: string): Promise<string[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async (context) => {
    const run = (window as unknown as { axe: { run(c: string): Promise<{ violations: { id: string; nodes: { target: string[] }[] }[] }> } }).axe;
    const result = await run.run(context);
    return result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
  }, selector);
}

const png = (name: string, colour: [number, number, number]) => ({ name, mimeType: "image/png", buffer: pngRow([colour, colour, colour, colour]) });

describe("hotspot content editors", () => {
  it("navigation: target, style with the direction pad, transition and speed, hover preview, arrival reset", async () => {
    const { page, errors } = await editor();
    await selectHotspot(page, "Next Scene");
    const picker = page.getByRole("radiogroup", { name: "Target scene" });
    // The scene holding the hotspot cannot be its target.
    await expect.poll(() => picker.getByRole("radio", { name: /Welcome Lobby/ }).isDisabled()).toBe(true);
    expect(await picker.innerText()).toContain("You are here");
    expect(await page.locator(".arrival-box").innerText()).toContain("Visitors arrive in Production Floor as it normally opens");

    await page.getByRole("radiogroup", { name: "Navigation style" }).getByRole("radio", { name: "Floor arrow" }).click();
    await page.getByRole("button", { name: "Straight ahead" }).waitFor();
    await page.getByRole("button", { name: "Down-left" }).click();
    await expect.poll(() => page.locator(".direction-slider output").innerText()).toBe("225°");
    await page.getByRole("radiogroup", { name: "Navigation style" }).getByRole("radio", { name: "Arrow", exact: true }).click();
    await page.getByRole("button", { name: "Up", exact: true }).waitFor();

    const transition = page.getByRole("radiogroup", { name: "Transition" });
    expect(await page.getByLabel("Transition speed").count()).toBe(0);
    await transition.getByRole("radio", { name: "Fade", exact: true }).click();
    expect(await page.locator(".transition-card.fade.selected").count()).toBe(1);
    const speed = page.getByLabel("Transition speed");
    await speed.focus();
    // From 450: seven steps of 50 up is 800, "Slow".
    for (let i = 0; i < 7; i += 1) await page.keyboard.press("ArrowRight");
    await expect.poll(() => page.locator(".transition-speed output").innerText()).toContain("Slow");
    await page.getByRole("switch", { name: /Preview on hover/ }).uncheck();
    await page.screenshot({ path: `${shots}/content-navigation-dark.png` });

    const saved = savedHotspot(await savedDocument(page), "hotspot-lobby-to-plant");
    expect(saved).toMatchObject({ navigationStyle: "pointer", arrowDirection: 225, transitionEffect: "fade", transitionSpeedMs: 800, previewOnHover: false });

    // The arrival view is picked in the target scene and lands on this hotspot; Reset removes it.
    await page.locator(".arrival-box").getByRole("button", { name: "Choose view" }).click();
    await page.locator(".arrival-pick-banner").getByRole("button", { name: "Use this view" }).click();
    const arrival = page.locator(".arrival-box");
    await expect.poll(() => arrival.innerText()).toContain("Custom arrival view");
    expect(await arrival.innerText()).toMatch(/Visitors arrive in Production Floor facing -?\d+°/);
    expect(savedHotspot(await savedDocument(page), "hotspot-lobby-to-plant").targetView).toMatchObject({ fov: expect.any(Number) });
    await arrival.getByRole("button", { name: "Reset" }).click();
    await expect.poll(() => arrival.innerText()).toContain("Scene's own start view");
    expect(savedHotspot(await savedDocument(page), "hotspot-lobby-to-plant")).not.toHaveProperty("targetView");
    expect(errors).toEqual([]);
  });

  it("info: rich text with the toolbar and preview, templates, link checks, popup size, and an attached 3D model", async () => {
    const { page, errors } = await editor("light");
    await selectHotspot(page, "About this Tour");
    const description = page.getByRole("textbox", { name: "Description" });
    await description.fill("");
    await page.getByRole("button", { name: "Bold", exact: true }).click();
    await expect.poll(() => description.inputValue()).toBe("**bold text**");
    // The words between the markers are selected: typing replaces them.
    await page.keyboard.type("Gloves");
    await page.keyboard.press("End");
    await page.keyboard.type("\n\nfirst\n- second");
    await page.keyboard.press("Control+a");
    await page.getByRole("button", { name: "Bullet list" }).click();
    await expect.poll(() => description.inputValue()).toBe("- **Gloves**\n- \n- first\n- second");
    const written = "**Gloves** on, *always*.\n\n- [site](example.com)\n- [bad](javascript:alert)";
    await description.fill(written);
    expect(await page.locator(".rich-text-counter").innerText()).toBe(`${written.length}/2000`);

    await page.getByRole("button", { name: "Preview", exact: true }).click();
    expect(await page.locator(".rich-text-preview").innerHTML()).toBe(
      '<p><strong>Gloves</strong> on, <em>always</em>.</p><ul><li><a href="https://example.com/" target="_blank" rel="noopener">site</a></li><li>bad</li></ul>',
    );
    await page.getByRole("button", { name: "Edit", exact: true }).click();
    // The floating preview draws the same markup.
    const preview = page.locator("aside.editor-hotspot-panel");
    expect(await preview.getAttribute("class")).toBe("editor-hotspot-panel info right size-medium");
    expect(await preview.locator(".editor-hotspot-panel-description").innerHTML()).toContain("<strong>Gloves</strong>");

    const address = page.getByLabel("Address");
    await address.fill("mailto:");
    await expect.poll(() => page.locator(".content-warning").innerText()).toContain("mailto:...");
    await address.fill("example.com:8080/tour");
    await expect.poll(() => page.locator(".info-content").innerText()).toContain("Opens https://example.com:8080/tour");
    await page.getByLabel("Button text").fill("Book a visit");
    await page.getByRole("radiogroup", { name: "Popup size" }).getByRole("radio", { name: "Large" }).click();
    await expect.poll(() => preview.getAttribute("class")).toContain("size-large");

    // A model attached from a file is added and shown in the preview's 3D view.
    const glb = Buffer.from(SAMPLE_MODEL_DATA_URL.slice(SAMPLE_MODEL_DATA_URL.indexOf(",") + 1), "base64");
    await page.locator('input[data-input="attach-model"]').setInputFiles({ name: "engine.glb", mimeType: "model/gltf-binary", buffer: glb });
    await expect.poll(() => toasts(page)).toContain("Attached 3D model engine");
    // The attached model loads and draws in the preview's 3D view.
    await preview.locator('.editor-hotspot-panel-model .model-viewer[data-state="ready"]').waitFor({ timeout: 60_000 });
    await page.screenshot({ path: `${shots}/content-info-light.png` });

    const project = await savedDocument(page);
    const saved = savedHotspot(project, "hotspot-lobby-about");
    expect(saved).toMatchObject({
      description: "**Gloves** on, *always*.\n\n- [site](example.com)\n- [bad](javascript:alert)",
      linkUrl: "example.com:8080/tour",
      linkLabel: "Book a visit",
      popupSize: "large",
    });
    expect(project.assets.find((asset) => asset.id === saved.objectAssetId)).toMatchObject({ kind: "object", name: "engine.glb" });

    // Opening directly leaves out the popup size; a template replaces the description.
    await page.getByLabel("Open the website straight away when visitors click (no popup)").check();
    expect(await page.getByRole("radiogroup", { name: "Popup size" }).count()).toBe(0);
    await page.getByRole("group", { name: "Description templates" }).getByRole("button", { name: "Access" }).click();
    await expect.poll(() => description.inputValue()).toBe("Access is limited to authorized personnel. Check in before proceeding.");
    expect(errors).toEqual([]);
  });

  it("landmark: the Sign tab's second line, with no popup size for a direct link", async () => {
    const { page, errors } = await editor();
    await page.getByRole("button", { name: "Landmark", exact: true }).click();
    const box = (await page.locator(".panorama-canvas").boundingBox())!;
    await page.mouse.click(box.x + box.width / 2 - 250, box.y + box.height / 2 + 200);
    await page.getByRole("tab", { name: "Sign" }).click();
    const id = (await page.locator(".viewer-landmark.selected, .selected[data-hotspot-id]").first().getAttribute("data-hotspot-id"))!;
    const second = page.getByLabel("Landmark second line");
    await expect.poll(() => second.inputValue()).toBe("10 min drive");
    await second.fill("15 min walk");
    await expect.poll(() => page.locator(".info-content").innerText()).toContain("optional - leave empty for a sign with no action");
    await page.screenshot({ path: `${shots}/content-landmark-dark.png` });
    expect(savedHotspot(await savedDocument(page), id).callout).toEqual({ subtitle: "15 min walk" });
    expect(errors).toEqual([]);
  });

  it("a rich-text description shows in the preview exactly as the player's panel shows it", async () => {
    const text = 'Wear **gloves** & *goggles* <b>now</b>.\r\nSecond "line"\n\n- [guide](example.com/a?b=1&c=2)\n• [mail](mailto:team@example.com)\n\n- one\ntwo\n\n[x](tel:)';
    const { page, errors } = await editor();
    await selectHotspot(page, "About this Tour");
    await page.getByRole("textbox", { name: "Description" }).fill(text);
    const description = page.locator("aside.editor-hotspot-panel .editor-hotspot-panel-description");
    // The preview follows the typing a moment behind.
    await expect.poll(() => description.innerHTML()).toContain("<strong>gloves</strong>");
    const editorHtml = await description.innerHTML();

    const project = createSampleProject();
    const panorama: Asset = { id: "asset-panorama-a", name: "a.jpg", kind: "panorama", mimeType: "image/jpeg", relativePath: "assets/a.jpg" };
    mkdirSync(join(work, "assets"), { recursive: true });
    writePanorama(join(work, "assets", packageFileName(panorama)), 512, 256, PALETTE_A);
    project.assets = [{ ...panorama, filePath: join(work, "assets", packageFileName(panorama)) }];
    project.scenes = project.scenes.map((scene) => ({ ...scene, panoramaAssetId: panorama.id }));
    writeFileSync(join(work, "index.html"), await createProbePlayerPage(project));
    const files: StaticServer = await startStaticServer(work);
    try {
      const player = await openPlayer(browser, `${files.url}index.html`);
      await waitForPanorama(player.page);
      const hotspot = { id: "h", type: "info", label: "About", title: "About", position: { yaw: 0, pitch: 0 }, description: text };
      await player.page.evaluate((h) => (window as any).__playerProbe.services.panel.showPanel(h), hotspot);
      const playerHtml = await player.page.innerHTML(".message-body");
      expect(editorHtml).toBe(playerHtml);
      expect(editorHtml).toContain("<p>- one<br>two</p>");
      expect(player.errors).toEqual([]);
      await player.page.close();
    } finally {
      await files.close();
    }
    expect(errors).toEqual([]);
  });

  it("wall text: words, size, alignment, weight, box and tilt", async () => {
    const { page, errors } = await editor();
    await selectHotspot(page, "Welcome Sign");
    await page.getByLabel("Main text").fill("Reception");
    await page.getByLabel("Subtitle").fill("Ground floor");
    await expect.poll(() => page.locator(".text-hotspot-preview").innerText()).toBe("Reception\nGround floor");
    // Typing is one undo step: the whole word goes with one undo (edits of a field further apart
    // than the history's merge time are steps of their own).
    await page.waitForTimeout(900);
    await page.getByLabel("Subtitle").press("End");
    await page.keyboard.type(" west", { delay: 30 });
    await expect.poll(() => page.getByLabel("Subtitle").inputValue()).toBe("Ground floor west");
    await page.waitForTimeout(900);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("Control+z");
    await expect.poll(() => page.getByLabel("Subtitle").inputValue()).toBe("Ground floor");
    await page.getByRole("group", { name: "Text alignment" }).getByRole("button", { name: "right" }).click();
    await page.getByRole("radiogroup", { name: "Text weight" }).getByRole("radio", { name: "Regular" }).click();
    await page.getByRole("switch", { name: /Background box/ }).check();
    await page.getByLabel("Box opacity").waitFor();
    const tilt = page.getByLabel("Tilt", { exact: true });
    await tilt.focus();
    for (let i = 0; i < 7; i += 1) await page.keyboard.press("ArrowLeft");
    await expect.poll(() => page.locator(".wall-text-content").innerText()).toContain("35° left");
    await page.screenshot({ path: `${shots}/content-text-dark.png` });
    const saved = savedHotspot(await savedDocument(page), "hotspot-lobby-welcome-text");
    expect(saved).toMatchObject({ text: "Reception", label: "Reception", subtitle: "Ground floor", textAlign: "right", textWeight: "regular", textBackground: "#0f172a", tilt: -35 });
    // No popup over the view for wall text.
    expect(await page.locator("aside.editor-hotspot-panel").count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("image media: gallery uploads, captions, order and the preview's picture steps", async () => {
    const { page, errors } = await editor("light");
    const id = await placeMedia(page, "Image", png("main.png", [37, 99, 235]));
    await page.getByLabel("Title").fill("Machine hall");
    for (const [name, colour] of [["second.png", [219, 39, 119]], ["third.png", [22, 163, 74]]] as const) {
      await page.locator('input[data-input="gallery-picture"]').setInputFiles(png(name, [...colour]));
      await expect.poll(() => toasts(page)).toContain(`Added ${name} to the gallery`);
    }
    await expect.poll(() => page.locator(".media-content").innerText()).toContain("3 pictures - visitors swipe or use the arrows");
    await page.getByLabel("Caption for picture 1").fill("The main hall");
    await page.getByLabel("Caption for picture 3").fill("Green room");
    // Move the third picture up: it becomes picture 2.
    await page.getByRole("button", { name: "Move up" }).nth(1).click();
    await expect.poll(() => page.getByLabel("Caption for picture 2").inputValue()).toBe("Green room");

    const preview = page.locator("aside.editor-hotspot-panel");
    const count = preview.locator(".editor-hotspot-panel-count");
    await expect.poll(() => count.innerText()).toBe("1 / 3");
    expect(await preview.locator(".editor-hotspot-panel-caption").innerText()).toBe("The main hall");
    await preview.getByRole("button", { name: "Next picture" }).click();
    await expect.poll(() => count.innerText()).toBe("2 / 3");
    expect(await preview.locator(".editor-hotspot-panel-caption").innerText()).toBe("Green room");
    await preview.getByRole("button", { name: "Next picture" }).click();
    await preview.getByRole("button", { name: "Next picture" }).click();
    await expect.poll(() => count.innerText()).toBe("1 / 3");
    await preview.getByRole("button", { name: "Previous picture" }).click();
    await expect.poll(() => count.innerText()).toBe("3 / 3");
    // Removing a picture holds the shown index within the list.
    await page.getByRole("button", { name: "Remove picture" }).nth(1).click();
    await expect.poll(() => count.innerText()).toBe("2 / 2");
    await page.screenshot({ path: `${shots}/content-image-light.png` });

    const project = await savedDocument(page);
    const saved = savedHotspot(project, id);
    expect(saved).toMatchObject({ type: "image", title: "Machine hall", caption: "The main hall" });
    expect(saved.gallery).toEqual([{ assetId: expect.stringMatching(/^asset-image-/), caption: "Green room" }]);
    expect(project.assets.find((asset) => asset.id === saved.gallery![0].assetId)?.name).toBe("third.png");
    expect(errors).toEqual([]);
  });

  it("video and document media: playback switches, and the document opens in the editor's own reader", async () => {
    const { page, errors } = await editor();
    const video = await placeMedia(page, "Video", { name: "clip.webm", mimeType: "video/webm", buffer: Buffer.from("not really a video") });
    await page.getByRole("switch", { name: /Show on the wall/ }).check();
    expect(await page.getByRole("switch", { name: /Play automatically/ }).evaluate((element) => element.closest("label")!.textContent)).toContain("Starts when the scene opens");
    expect(await page.getByRole("radiogroup", { name: "Popup size" }).count()).toBe(0);
    await page.getByRole("switch", { name: /Loop/ }).check();
    await page.getByRole("switch", { name: /Start muted/ }).check();
    await page.screenshot({ path: `${shots}/content-video-dark.png` });

    const pages: string[] = [];
    page.context().on("page", (opened) => pages.push(opened.url()));
    const address = page.url();
    const doc = await placeMedia(page, "Document", { name: "manual.pdf", mimeType: "application/pdf", buffer: Buffer.from(PDF, "latin1") });
    await page.getByLabel("Open at page").fill("3");
    const preview = page.locator("aside.editor-hotspot-panel");
    await preview.getByRole("button", { name: "Open document" }).click();
    const reader = page.getByRole("dialog", { name: "manual.pdf" });
    const canvas = reader.locator("canvas.document-page");
    await canvas.waitFor({ timeout: 30_000 });
    // The page is drawn: blue from the square among the white.
    const blue = await canvas.evaluate((element: HTMLCanvasElement) => {
      const data = element.getContext("2d")!.getImageData(0, 0, element.width, element.height).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 40 && data[i + 1] < 40 && data[i + 2] > 200) count += 1;
      return count / (data.length / 4);
    });
    expect(blue).toBeGreaterThan(0.2);
    await page.screenshot({ path: `${shots}/content-document-reader-dark.png` });
    await page.keyboard.press("Escape");
    await expect.poll(() => reader.count()).toBe(0);
    // Nothing was navigated to: no new page, the editor still where it was.
    expect(pages).toEqual([]);
    expect(page.url()).toBe(address);

    // A 3D object shows its model in the tab and turns slowly unless switched off.
    const glb = Buffer.from(SAMPLE_MODEL_DATA_URL.slice(SAMPLE_MODEL_DATA_URL.indexOf(",") + 1), "base64");
    const model = await placeMedia(page, "3D Object", { name: "engine.glb", mimeType: "model/gltf-binary", buffer: glb });
    await page.locator('.media-preview.object .model-viewer[data-state="ready"]').waitFor({ timeout: 60_000 });
    await page.getByRole("switch", { name: /Turn slowly/ }).uncheck();
    await page.screenshot({ path: `${shots}/content-object-dark.png` });

    const project = await savedDocument(page);
    expect(savedHotspot(project, video)).toMatchObject({ onWall: true, loop: true, muted: true });
    expect(savedHotspot(project, doc)).toMatchObject({ startPage: 3 });
    expect(savedHotspot(project, model)).toMatchObject({ autoRotate: false });
    expect(errors).toEqual([]);
  });

  it("every content tab and the preview pass axe in both themes", async () => {
    for (const theme of ["dark", "light"] as const) {
      const { page, errors } = await editor(theme);
      for (const label of ["Next Scene", "About this Tour", "Welcome Sign"]) {
        await selectHotspot(page, label);
        expect(await axe(page, ".properties-panel"), `${label} in ${theme}`).toEqual([]);
        if (label === "About this Tour") expect(await axe(page, "aside.editor-hotspot-panel"), `preview in ${theme}`).toEqual([]);
        await page.screenshot({ path: `${shots}/content-${label.replace(/\W+/g, "-").toLowerCase()}-${theme}.png` });
      }
      await placeMedia(page, "Image", png("pic.png", [37, 99, 235]));
      await page.locator('input[data-input="gallery-picture"]').setInputFiles(png("more.png", [22, 163, 74]));
      await expect.poll(() => page.locator(".gallery-item").count()).toBe(2);
      expect(await axe(page, ".properties-panel"), `image in ${theme}`).toEqual([]);
      expect(await axe(page, "aside.editor-hotspot-panel"), `image preview in ${theme}`).toEqual([]);
      await page.screenshot({ path: `${shots}/content-image-${theme}.png` });
      expect(errors).toEqual([]);
      await page.context().close();
    }
  });
});
