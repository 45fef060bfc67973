// The panorama view with every hotspot form in headless Chromium (software WebGL): how each form
// follows the view (shrinking with distance, lying on the floor, tilted on its wall), highlight
// hover, the arrival-view pick across scenes, quiz hotspots picked by clicking them, the tour map,
// the guided-tour stop and the Scene mode's hotspot layout; axe-core in both themes and widths.
import { readFileSync, mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { editorBrowser, openEditor, savedDocument, toasts } from "./support/browser";

const web = editorBrowser();
const shots = process.env.ORBISK_SCREENSHOTS;

const hotspots = [
  { id: "h-desk", type: "info", label: "Desk", position: { yaw: -34, pitch: 4 }, labelMode: "always" },
  { id: "h-ripple", type: "video", label: "Film", position: { yaw: -18, pitch: 14 }, pulse: true, pulseStyle: "ripple", markerShape: "square", assetId: "asset-v" },
  { id: "h-wall", type: "text", label: "Welcome", text: "Welcome", subtitle: "Ground floor", position: { yaw: 2, pitch: 20 }, textSize: 40, tilt: 35, textColor: "#fde68a" },
  { id: "h-landmark", type: "info", label: "Old mill", position: { yaw: 22, pitch: 6 }, callout: { subtitle: "2 min walk", cardColor: "#1e293b" } },
  { id: "h-pointer", type: "navigation", label: "Stairs", targetSceneId: "scene-office", position: { yaw: 36, pitch: -6 }, navigationStyle: "pointer" },
  { id: "h-arrow", type: "navigation", label: "To Office", targetSceneId: "scene-office", position: { yaw: -12, pitch: -34 }, navigationStyle: "arrow", arrowDirection: 30, labelMode: "always" },
  { id: "h-ring", type: "navigation", label: "Step in", targetSceneId: "scene-office", position: { yaw: 14, pitch: -30 }, navigationStyle: "move" },
  {
    id: "h-area",
    type: "info",
    label: "Painting",
    position: { yaw: -23, pitch: -15 },
    pulse: true,
    polygon: [
      { yaw: -30, pitch: -8 },
      { yaw: -16, pitch: -8 },
      { yaw: -16, pitch: -22 },
      { yaw: -30, pitch: -22 },
    ],
  },
];

function projectFile() {
  const at = "2026-01-01T00:00:00.000Z";
  return JSON.stringify({
    schemaVersion: 1,
    id: "project-forms",
    name: "Forms",
    createdAt: at,
    updatedAt: at,
    scenes: [
      {
        id: "scene-hall",
        name: "Hall",
        panoramaAssetId: "",
        initialView: { yaw: 0, pitch: 0, fov: 75 },
        hotspots,
        quiz: { enabled: true, questions: [{ type: "sequence", prompt: "Walk the route", sequenceHotspotIds: [] }] },
      },
      { id: "scene-office", name: "Office", category: "Retail", panoramaAssetId: "", initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] },
    ],
    assets: [{ id: "asset-v", name: "film.mp4", kind: "video", relativePath: "assets/film.mp4", mimeType: "video/mp4" }],
    floorplans: [],
    settings: { startSceneId: "scene-hall" },
    theme: { primaryColor: "#0f766e", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
  });
}

async function editor(options: { colorScheme?: "dark" | "light"; viewport?: { width: number; height: number } } = {}) {
  const opened = await openEditor(web.browser, web.server.url, options);
  const { page } = opened;
  await page.evaluate(() => {
    localStorage.setItem("lumora-editor-properties-collapsed", "false");
    localStorage.setItem("lumora-editor-explorer-collapsed", "false");
  });
  await page.reload();
  await page.waitForSelector(".app-shell");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open", exact: true }).click();
  await (await chooser).setFiles({ name: "forms.json", mimeType: "application/json", buffer: Buffer.from(projectFile()) });
  await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Forms");
  await page.waitForSelector(".panorama-canvas canvas");
  await page.waitForFunction(() => !document.querySelector(".panorama-load-state"));
  // The view has placed what it shows.
  await page.waitForFunction(() => [...document.querySelectorAll<HTMLElement>(".viewer-anchor")].some((element) => element.style.transform !== ""));
  await page.waitForTimeout(300);
  return opened;
}

const hotspotIn = (saved: { scenes: { id: string; hotspots: { id: string }[] }[] }, sceneId: string, id: string) =>
  saved.scenes.find((scene) => scene.id === sceneId)!.hotspots.find((hotspot) => hotspot.id === id) as Record<string, unknown>;

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
async function seriousViolations(page: Page, selector: string): Promise<string[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async (context) => {
    const axe = (window as unknown as { axe: { run(c: string): Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }).axe;
    const result = await axe.run(context);
    return result.violations.filter((v) => v.impact === "critical" || v.impact === "serious").map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  }, selector);
}

// What the view drew of one hotspot: its own size and its box on the screen.
const drawn = (page: Page, id: string) =>
  page.locator(`[data-hotspot-id="${id}"]`).evaluate((element: HTMLElement) => {
    const box = element.getBoundingClientRect();
    return { width: element.offsetWidth, height: element.offsetHeight, shownWidth: box.width, shownHeight: box.height, transform: element.style.transform, visible: element.style.visibility !== "hidden" };
  });

describe("panorama view: hotspot forms", () => {
  it("draws every form as it should sit in the scene, in both themes at 1920 and 375 pixels, axe-clean", async () => {
    for (const colorScheme of ["dark", "light"] as const) {
      for (const viewport of [
        { width: 1920, height: 1080 },
        { width: 375, height: 812 },
      ]) {
        const { page, errors, context } = await editor({ colorScheme, viewport });
        if (viewport.width === 1920) {
          for (const id of ["h-desk", "h-ripple", "h-wall", "h-landmark", "h-pointer", "h-arrow", "h-ring"]) expect((await drawn(page, id)).visible, id).toBe(true);
          // A marker is laid into the scene and scaled for its distance (8 / (2 tan(37.5°) · 4.5) ≈ 1.16).
          const marker = await drawn(page, "h-desk");
          expect(marker.transform).toMatch(/scale\(1\.1\d+\)/);
          expect(marker.shownWidth / marker.width).toBeGreaterThan(1.08);
          expect(marker.shownWidth / marker.width).toBeLessThan(1.25);
          // The floor arrow lies flat: foreshortened, drawn through a perspective transform.
          const arrow = await drawn(page, "h-arrow");
          expect(arrow.transform).toMatch(/^matrix3d\(/);
          expect(arrow.shownHeight / arrow.shownWidth).toBeLessThan((0.8 * arrow.height) / arrow.width);
          const ring = await drawn(page, "h-ring");
          expect(ring.shownHeight / ring.shownWidth).toBeLessThan(0.8);
          // Its label floats above it, the label mode being "always".
          expect(await page.locator(".viewer-floor-label.shown").innerText()).toBe("To Office");
          // Tilted wall text is turned away: narrower than its own width at this distance.
          const wall = await drawn(page, "h-wall");
          expect(wall.transform).toMatch(/^matrix3d\(/);
          expect(wall.shownWidth / wall.width).toBeLessThan(1.16 * Math.cos((35 * Math.PI) / 180) + 0.12);
          // Pointers and landmarks keep their screen size.
          expect((await drawn(page, "h-pointer")).transform).not.toMatch(/scale|matrix/);
        }
        if (shots) {
          mkdirSync(shots, { recursive: true });
          await page.screenshot({ path: `${shots}/forms-${colorScheme}-${viewport.width}.png` });
        }
        expect(await seriousViolations(page, ".viewer-column")).toEqual([]);
        expect(errors).toEqual([]);
        await context.close();
      }
    }
  });

  it("draws markers at their directions, also after the view's canvas changes size", async () => {
    const { page, errors, context } = await editor({ viewport: { width: 1440, height: 900 } });
    // Where the starting view (yaw 0, pitch 0, 75 degrees, camera 0.1 behind the centre) shows a
    // direction at distance 4.5, in the canvas's pixels.
    const expected = async (yaw: number, pitch: number) => {
      const box = (await page.locator(".panorama-canvas").boundingBox())!;
      const rad = Math.PI / 180;
      const focal = box.height / 2 / Math.tan(37.5 * rad);
      const depth = 4.5 * Math.cos(yaw * rad) * Math.cos(pitch * rad) + 0.1;
      return { x: box.x + box.width / 2 + (focal * 4.5 * Math.sin(yaw * rad) * Math.cos(pitch * rad)) / depth, y: box.y + box.height / 2 - (focal * 4.5 * Math.sin(pitch * rad)) / depth };
    };
    const centreOf = (id: string) =>
      page.locator(`[data-hotspot-id="${id}"] .viewer-hotspot-disc`).evaluate((element) => {
        const rect = element.getBoundingClientRect();
        return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
      });
    const offBy = async (id: string, yaw: number, pitch: number) => {
      const [at, want] = [await centreOf(id), await expected(yaw, pitch)];
      return Math.hypot(at.x - want.x, at.y - want.y);
    };
    const markers = [
      ["h-desk", -34, 4],
      ["h-ripple", -18, 14],
    ] as const;
    // (The renderer takes the canvas's size a moment after the page has laid it out.)
    for (const [id, yaw, pitch] of markers) await expect.poll(() => offBy(id, yaw, pitch), { timeout: 10_000 }).toBeLessThan(3);
    // The canvas shrinks inside the page (the window keeps its size): the markers follow.
    await page.locator(".panorama-canvas").evaluate((element: HTMLElement) => {
      element.style.inset = "0 0 35% 0";
    });
    for (const [id, yaw, pitch] of markers) await expect.poll(() => offBy(id, yaw, pitch), { timeout: 10_000 }).toBeLessThan(3);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("keeps a hotspot turned out of the view off the screen yet focusable, and turns back to it when it takes the focus", async () => {
    const { page, errors, context } = await editor();
    const box = (await page.locator(".panorama-canvas").boundingBox())!;
    const desk = page.getByRole("button", { name: "Info: Desk" });
    const centre = () =>
      desk.evaluate((element) => {
        const rect = element.getBoundingClientRect();
        return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
      });
    const inView = async () => {
      const at = await centre();
      return at.x > box.x && at.x < box.x + box.width && at.y > box.y && at.y < box.y + box.height;
    };
    expect(await inView()).toBe(true);
    // Look the other way: a long drag from an empty corner turns the view by well over 90 degrees.
    const x = box.x + 20;
    const y = box.y + box.height - 20;
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let step = 1; step <= 20; step++) await page.mouse.move(x + (step * box.height) / 20, y);
    await page.mouse.up();
    await expect.poll(inView, { timeout: 10_000 }).toBe(false);
    await expect.poll(() => desk.evaluate((element) => element.style.transform), { timeout: 10_000 }).toContain("-100000px");
    // Still named and focusable; taking the focus turns the view until it is seen again.
    await desk.focus();
    await expect.poll(inView, { timeout: 10_000 }).toBe(true);
    expect(await desk.evaluate((element) => element.style.transform)).toMatch(/^translate\([\d.]+px, [\d.]+px\) translate\(-50%, -50%\) scale\(/);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("lights a highlight under the pointer and shows its label, and its pulse keeps drawing", async () => {
    const { page, errors, context } = await editor();
    const box = (await page.locator(".panorama-canvas").boundingBox())!;
    const label = page.locator(".viewer-hotspot-polygon-label");
    expect(await label.evaluate((element) => element.classList.contains("shown"))).toBe(false);
    // The label sits at the area's centre; the pointer goes there once the view has settled.
    let last = "";
    await expect.poll(async () => {
      const now = await label.evaluate((element) => element.style.transform);
      const still = now === last && now !== "";
      last = now;
      return still;
    }, { interval: 400, timeout: 10_000 }).toBe(true);
    const at = await label.evaluate((element) => {
      const match = /translate\(([-\d.]+)px, ([-\d.]+)px\)/.exec(element.style.transform)!;
      return { x: Number(match[1]), y: Number(match[2]) };
    });
    await page.mouse.move(box.x + at.x, box.y + at.y + 20);
    await expect.poll(() => label.evaluate((element) => element.classList.contains("shown"))).toBe(true);
    expect(await page.locator(".panorama-canvas").evaluate((element: HTMLElement) => element.style.cursor)).toBe("pointer");
    // The pulse changes the picture from frame to frame.
    const canvas = page.locator(".panorama-canvas canvas");
    const first = await canvas.screenshot();
    await page.mouse.move(box.x + 20, box.y + box.height - 20);
    await expect.poll(async () => Buffer.compare(first, await canvas.screenshot()) !== 0, { timeout: 10_000 }).toBe(true);
    expect(errors).toEqual([]);
    await context.close();
  });
});

describe("panorama view: picks and overlay buttons", () => {
  it("picks the arrival view in the target scene and writes it to the source scene's hotspot", async () => {
    const { page, errors, context } = await editor({ colorScheme: "light" });
    // Clicking a navigation hotspot in the view would go to its scene; the pinned points select it.
    await page.locator('.pinned-point:has-text("Stairs")').click();
    await page.locator(".arrival-box").getByRole("button", { name: "Choose view" }).click();
    await expect.poll(() => page.locator(".arrival-pick-banner").innerText()).toContain("Look where visitors should face when they arrive here");
    expect(await page.locator(".scene-watermark").count()).toBe(1);
    // The target scene is shown: none of the hall's hotspots are drawn.
    await expect.poll(() => page.locator('[data-hotspot-id="h-pointer"]').count()).toBe(0);
    const box = (await page.locator(".panorama-canvas").boundingBox())!;
    await page.mouse.move(box.x + box.width / 2 + 200, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 - 100, box.y + box.height / 2 + 60, { steps: 8 });
    await page.mouse.up();
    await page.waitForTimeout(700);
    if (shots) await page.screenshot({ path: `${shots}/arrival-pick-light.png` });
    expect(await seriousViolations(page, ".viewer-column")).toEqual([]);
    await page.getByRole("button", { name: "Use this view" }).click();
    await expect.poll(() => toasts(page)).toContain("Set where visitors look when they arrive");
    // Back in the hall with the hotspot selected.
    await expect.poll(() => page.locator('[data-hotspot-id="h-pointer"].selected').count()).toBe(1);
    const saved = await savedDocument(page);
    const target = hotspotIn(saved, "scene-hall", "h-pointer").targetView as { yaw: number; pitch: number; fov: number };
    expect(target.yaw).not.toBe(0);
    expect(Number.isInteger(target.yaw) && Number.isInteger(target.pitch)).toBe(true);
    expect(target.pitch).toBeGreaterThanOrEqual(-85);
    expect(target.fov).toBe(75);
    expect(saved.scenes[1].hotspots).toEqual([]);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("picks a quiz's steps by clicking hotspots in the view; Escape changes nothing, Done writes them in one step", async () => {
    const { page, errors, context } = await editor();
    const openQuiz = async () => {
      await page.click('.sidebar .nav-item:has-text("Settings")');
      await page.click('.settings-nav-item[data-section="training"]');
      await page.getByRole("button", { name: "Pick the steps of question 1 in the 360 view" }).click();
      await expect.poll(() => page.locator(".quiz-pick-banner").innerText()).toContain("Click the hotspots in the order visitors should find them (question 1)");
    };
    await openQuiz();
    await page.locator('[data-hotspot-id="h-desk"]').click();
    await expect.poll(() => page.locator('[data-hotspot-id="h-desk"] .viewer-pick-mark').innerText()).toBe("1");
    // A click picks, it does not select.
    expect(await page.locator(".viewer-anchor.selected").count()).toBe(0);
    await page.keyboard.press("Escape");
    await expect.poll(() => toasts(page)).toContain("Picking cancelled");
    expect(await page.locator(".quiz-pick-banner").count()).toBe(0);

    await openQuiz();
    await page.locator('[data-hotspot-id="h-landmark"]').click();
    await page.locator('[data-hotspot-id="h-desk"]').click();
    await expect.poll(() => page.locator(".quiz-pick-banner").innerText()).toContain("2 picked");
    if (shots) await page.screenshot({ path: `${shots}/quiz-pick-dark.png` });
    expect(await seriousViolations(page, ".viewer-column")).toEqual([]);
    await page.locator(".quiz-pick-banner").getByRole("button", { name: "Done" }).click();
    await expect.poll(() => toasts(page)).toContain("Added 2 steps to question 1");
    await page.waitForSelector('nav[aria-label="Settings sections"]');
    expect(await page.locator(".quiz-sequence li").allInnerTexts()).toEqual(["Old mill", "Desk"]);
    const saved = await savedDocument(page);
    expect(saved.scenes[0].quiz.questions[0].sequenceHotspotIds).toEqual(["h-landmark", "h-desk"]);
    // One undo takes both steps back.
    await page.locator("body").click({ position: { x: 5, y: 500 } });
    await page.keyboard.press("Control+z");
    await expect.poll(() => page.locator(".quiz-sequence li").count()).toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("opens the tour map over the view, adds the view as a guided-tour stop, and drags a pin in the hotspot layout", async () => {
    const { page, errors, context } = await editor();
    await page.getByRole("button", { name: "Add this view to the guided tour" }).click();
    await expect.poll(() => toasts(page)).toContain("Added stop 1 to the guided tour - captions and order are in Settings > Guided tour");
    expect((await toasts(page)).filter((text) => text.startsWith("Added stop"))).toHaveLength(1);

    // Scene mode: the hotspot layout is closed until opened, and remembers being opened.
    const layout = page.getByRole("button", { name: /Hotspot layout/ });
    expect(await layout.getAttribute("aria-expanded")).toBe("false");
    expect(await layout.innerText()).toContain(`${hotspots.length} markers`);
    await layout.click();
    expect(await page.evaluate(() => localStorage.getItem("lumora-editor-section-hotspot-layout-expanded"))).toBe("true");
    const pin = page.getByRole("button", { name: "Select or drag Desk" });
    const map = (await page.locator(".hotspot-layout .hotspot-mini-map-canvas").boundingBox())!;
    const start = (await pin.boundingBox())!;
    await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
    await page.mouse.down();
    // To u = 0.75, v = 0.5: yaw 0, pitch 0.
    await page.mouse.move(map.x + map.width * 0.75, map.y + map.height * 0.5, { steps: 6 });
    await page.mouse.up();
    // The press ends in a selection, and the hotspot moved where it was dropped.
    await expect.poll(() => page.locator('[data-hotspot-id="h-desk"].selected').count()).toBe(1);

    await page.getByRole("button", { name: "Show tour map" }).click();
    const panel = page.locator(".viewer-map-panel");
    await panel.waitFor();
    expect(await seriousViolations(page, ".viewer-stage-shell")).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/tour-map-dark.png` });
    await panel.locator('.overview-scene-chip[title="Office"]').click();
    await expect.poll(() => panel.count()).toBe(0);
    await expect.poll(() => page.locator(".properties-panel input").first().inputValue()).toBe("Office");

    const saved = await savedDocument(page);
    expect(saved.guidedTour.stops).toEqual([expect.objectContaining({ sceneId: "scene-hall", view: { yaw: 0, pitch: 0, fov: 75 } })]);
    expect(hotspotIn(saved, "scene-hall", "h-desk").position).toEqual({ yaw: 0, pitch: 0 });
    // The preview button belongs to the desktop window only.
    expect(await page.getByRole("button", { name: "Preview the tour in your browser" }).count()).toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  });
});
