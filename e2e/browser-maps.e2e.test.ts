// The Maps workspace in browser mode: the generated site map and a custom floor plan with pins.
import { mkdirSync, readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { seriousAxeViolations } from "./support/axe";
import { editorBrowser, GREY_PNG as PNG, openWorkspace } from "./support/browser";

const web = editorBrowser();
const shots = process.env.ORBISK_SHOTS ?? "";

beforeAll(() => {
  if (shots) mkdirSync(shots, { recursive: true });
});

const mapsPage = (colorScheme: "dark" | "light" = "dark") => openWorkspace(web, "Maps", ".maps-workspace", { colorScheme });
const seriousViolations = (page: Page) => seriousAxeViolations(page, ".maps-workspace");

describe("maps", () => {
  it("draws the generated map with its figures and arrows, in the chosen theme", async () => {
    const { page, errors } = await mapsPage();
    expect(await page.locator(".maps-figure").allInnerTexts()).toEqual(["1\nArea", "2\nScenes", "2\nConnections", "0\nUnlinked"]);
    await page.waitForFunction(() => document.querySelectorAll(".site-map-edges > path").length === 2);
    await page.getByRole("radio", { name: "Paper" }).click();
    expect(await page.locator(".auto-site-map").getAttribute("class")).toContain("site-map-theme-paper");
    await page.locator(".site-map-scene").first().click();
    const inspector = page.getByRole("complementary", { name: "Scene inspector" });
    expect(await inspector.innerText()).toContain("Welcome Lobby");
    expect(await inspector.innerText()).toContain("Outgoing (1)");
    if (shots) await page.screenshot({ path: `${shots}/maps-auto-dark.png`, fullPage: true });
    // Folded to its rail, picking a scene on the map opens it again, showing that scene.
    await page.getByRole("button", { name: "Collapse scene inspector" }).click();
    expect(await page.getByTitle("Open scene inspector").isVisible()).toBe(true);
    await page.locator(".site-map-scene").nth(1).click();
    expect(await inspector.innerText()).toContain("Production Floor");
    // Removing the link from the inspector changes the map.
    await page.getByRole("button", { name: /^Remove link to / }).first().click();
    await page.getByRole("dialog").getByRole("button", { name: /Remove/ }).click().catch(() => undefined);
    await page.waitForFunction(() => document.querySelectorAll(".site-map-edges > path").length === 1);
    expect(await page.locator(".maps-figure").allInnerTexts()).toContain("1\nConnection");
    expect(await seriousViolations(page)).toEqual([]);
    expect(errors).toEqual([]);
  });

  it("adds a floor plan, pins scenes by click, and asks before deleting a pin or the map", async () => {
    const { page, errors } = await mapsPage("light");
    await page.getByRole("radio", { name: "Custom image" }).click();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Upload a map" }).first().click();
    await (await chooser).setFiles({ name: "ground.floor.png", mimeType: "image/png", buffer: PNG });
    await page.waitForSelector(".floorplan-picture img");
    expect(await page.locator(".toast .toast-message").allInnerTexts()).toContain("Imported floorplan ground.floor.png");
    expect(await page.locator(".map-list li").innerText()).toContain("ground.floor");

    const picture = page.locator(".floorplan-picture > img");
    const box = (await picture.boundingBox())!;
    await page.mouse.click(box.x + box.width * 0.25, box.y + box.height * 0.5);
    expect(await page.locator(".floorplan-marker").count()).toBe(1);
    expect(await page.locator(".unplaced .chip").allInnerTexts()).toEqual(["Production Floor"]);
    await page.locator(".unplaced .chip").click();
    await page.mouse.click(box.x + box.width * 0.75, box.y + box.height * 0.5);
    expect(await page.locator(".floorplan-marker").count()).toBe(2);
    await page.waitForSelector(".floorplan-lines line", { state: "attached" });

    await page.getByRole("radio", { name: "Numbers" }).click();
    expect(await page.locator(".floorplan-pin .pin-face").allInnerTexts()).toEqual(["01", "02"]);
    await page.getByRole("switch", { name: "Show compass" }).check();
    expect(await page.getByRole("slider", { name: "North is 0 degrees - drag to turn" }).count()).toBe(1);
    if (shots) await page.screenshot({ path: `${shots}/maps-custom-light.png`, fullPage: true });
    expect(await seriousViolations(page)).toEqual([]);

    await page.getByRole("button", { name: "Delete Production Floor" }).click();
    expect(await page.locator(".dialog p").innerText()).toBe('Delete floorplan pin "Production Floor"?');
    await page.getByRole("button", { name: "Delete", exact: true }).click();
    expect(await page.locator(".floorplan-marker").count()).toBe(1);

    await page.getByRole("button", { name: "Delete ground.floor" }).click();
    expect(await page.locator(".dialog p").innerText()).toBe('Delete floorplan "ground.floor" and its 1 pin? The underlying image asset is kept in the asset library.');
    await page.getByRole("button", { name: "Cancel" }).click();
    expect(await page.locator(".map-list li").count()).toBe(1);
    expect(errors).toEqual([]);
  });

  it("refuses a floor plan of another type and adds nothing", async () => {
    const { page } = await mapsPage();
    await page.getByRole("radio", { name: "Custom image" }).click();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Upload a map" }).first().click();
    await (await chooser).setFiles({ name: "plan.gif", mimeType: "image/gif", buffer: PNG });
    expect(await page.locator(".toast .toast-message").allInnerTexts()).toContain("Choose a JPG, PNG, or WEBP floorplan image");
    expect(await page.locator(".map-list").count()).toBe(0);
  });

  it("switches to custom maps only once a floor plan is chosen, never for a cancelled chooser", async () => {
    const { page } = await mapsPage();
    await page.getByRole("button", { name: "New", exact: true }).click();
    await page.locator('input[aria-label="Project name"]').waitFor();
    await page.keyboard.press("Enter");
    await page.click('.sidebar .nav-item:has-text("Maps")');
    await page.getByRole("heading", { name: "Map your tour" }).waitFor();
    let chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Upload a floor plan" }).click();
    await (await chooser).setFiles([]);
    expect(await page.locator(".project-title-text").innerText()).toBe("Untitled VR Tour");

    chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Upload a floor plan" }).click();
    await (await chooser).setFiles({ name: "site.png", mimeType: "image/png", buffer: PNG });
    await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Untitled VR Tour *");
    expect(await page.locator(".toast .toast-message").allInnerTexts()).toContain("Imported floorplan site.png");
    await page.evaluate(() => delete (window as { showSaveFilePicker?: unknown }).showSaveFilePicker);
    const download = page.waitForEvent("download");
    await page.keyboard.press("Control+s");
    const saved = JSON.parse(readFileSync((await (await download).path())!, "utf8"));
    expect(saved.siteMap.mode).toBe("custom");
    expect(saved.floorplans).toEqual([{ id: expect.stringMatching(/^floorplan-/), name: "site", assetId: saved.assets[0].id, markers: [] }]);
  });
});
