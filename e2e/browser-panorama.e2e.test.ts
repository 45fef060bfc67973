// The panorama view in headless Chromium (software WebGL): placing a hotspot with a click and
// capturing the starting view, checked in the saved document and in what the view draws.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { editorBrowser, openEditor, savedDocument, toasts, type EditorPage } from "./support/browser";

const web = editorBrowser();
const open: EditorPage[] = [];
const shots = process.env.ORBISK_SCREENSHOTS;

async function editor(colorScheme: "dark" | "light" = "dark"): Promise<EditorPage> {
  const opened = await openEditor(web.browser, web.server.url, { colorScheme });
  open.push(opened);
  await opened.page.evaluate(() => localStorage.setItem("lumora-editor-properties-collapsed", "false"));
  await opened.page.reload();
  await opened.page.waitForSelector(".panorama-canvas canvas");
  await opened.page.waitForFunction(() => !document.querySelector(".panorama-load-state"));
  return opened;
}

describe("panorama view", () => {
  it("places a hotspot where the panorama is clicked and draws it there", async () => {
    const { page, errors } = await editor();
    const before = await page.locator(".viewer-hotspot, .viewer-landmark, .viewer-wall-text").count();
    await page.getByRole("button", { name: "Info", exact: true }).click();
    await expect.poll(() => page.locator(".hotspot-placement-banner").innerText()).toContain("Click panorama to place info point");
    expect(await page.locator(".panorama-canvas.placing-hotspot").count()).toBe(1);

    const box = (await page.locator(".panorama-canvas").boundingBox())!;
    // Left of and below the centre, clear of the sample's own hotspots.
    const click = { x: box.x + box.width / 2 - 300, y: box.y + box.height / 2 + 200 };
    await page.mouse.click(click.x, click.y);

    await expect.poll(() => toasts(page)).toContain("Placed information hotspot");
    expect(await page.locator(".hotspot-placement-banner").count()).toBe(0);
    const placed = page.locator(".viewer-hotspot.selected");
    await expect.poll(() => placed.count()).toBe(1);
    const id = await placed.getAttribute("data-hotspot-id");
    // The marker is drawn where the author clicked (rounding to whole degrees moves it a few pixels at most).
    const offset = async () => {
      const disc = (await placed.locator(".viewer-hotspot-disc").boundingBox())!;
      return Math.max(Math.abs(disc.x + disc.width / 2 - click.x), Math.abs(disc.y + disc.height / 2 - click.y));
    };
    await expect.poll(offset).toBeLessThan(12);
    expect(await page.locator(".viewer-hotspot, .viewer-landmark, .viewer-wall-text").count()).toBe(before + 1);

    const saved = await savedDocument(page);
    const hotspot = saved.scenes.flatMap((scene: { hotspots: { id: string }[] }) => scene.hotspots).find((h: { id: string }) => h.id === id);
    expect(hotspot).toMatchObject({ type: "info", label: "Information", title: "Information", iconSize: 44 });
    // Left of and below the centre of a view facing yaw 0.
    expect(hotspot.position.yaw).toBeLessThan(-10);
    expect(hotspot.position.pitch).toBeLessThan(-5);
    expect(Number.isInteger(hotspot.position.yaw) && Number.isInteger(hotspot.position.pitch)).toBe(true);

    if (shots) {
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: `${shots}/panorama-dark.png` });
    }
    expect(errors).toEqual([]);
  });

  it("saves the starting view the author is looking at", async () => {
    const { page, errors } = await editor("light");
    const box = (await page.locator(".panorama-canvas").boundingBox())!;
    // Drag the panorama to look elsewhere.
    await page.mouse.move(box.x + box.width / 2 - 250, box.y + box.height / 2 + 220);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 - 50, box.y + box.height / 2 + 160, { steps: 8 });
    await page.mouse.up();
    await page.waitForTimeout(600);
    await page.getByRole("button", { name: "Set as starting view" }).click();
    await expect.poll(() => toasts(page)).toContainEqual(expect.stringMatching(/^Saved the starting view for /));
    const saved = await savedDocument(page);
    const views = saved.scenes.map((scene: { initialView: { yaw: number; pitch: number; fov: number } }) => scene.initialView);
    const changed = views.find((view: { yaw: number; pitch: number }) => view.yaw !== 0 && Number.isInteger(view.yaw));
    expect(changed).toBeDefined();
    expect(Number.isFinite(changed.pitch) && Number.isInteger(changed.pitch)).toBe(true);
    expect(changed.fov).toBe(75);
    if (shots) await page.screenshot({ path: `${shots}/panorama-light.png` });
    expect(errors).toEqual([]);
  });

  it("styles the selected hotspot from the Style tab and shows the Place tab, in both themes", async () => {
    for (const theme of ["dark", "light"] as const) {
      const { page, errors } = await editor(theme);
      const marker = page.locator(".viewer-hotspot").first();
      await marker.click();
      await page.getByRole("tab", { name: "Style" }).click();
      await page.getByRole("button", { name: "Use color #dc2626" }).click();
      await expect.poll(() => marker.locator(".viewer-hotspot-disc").evaluate((element) => getComputedStyle(element).backgroundColor)).toBe("rgb(220, 38, 38)");
      expect(await page.getByRole("button", { name: "Use color #dc2626" }).getAttribute("aria-pressed")).toBe("true");
      if (shots) await page.screenshot({ path: `${shots}/style-${theme}.png` });
      await page.getByRole("tab", { name: "Place" }).click();
      await page.locator(".prop-fold summary").click();
      const yaw = Number(await page.getByLabel("Yaw").inputValue());
      await page.getByRole("button", { name: "Move hotspot right" }).click();
      await expect.poll(async () => Number(await page.getByLabel("Yaw").inputValue())).toBe(Math.min(180, yaw + 1));
      if (shots) await page.screenshot({ path: `${shots}/place-${theme}.png` });
      expect(errors).toEqual([]);
    }
  });
});
