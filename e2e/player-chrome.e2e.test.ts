// The tour chrome in headless Chromium: the scene menu with area tabs, the overview map in chain order,
// help, Escape with focus return, the contact rail, explore progress across visits, and axe-core with
// the menu, map, help and a panel open in both themes.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { snapshotFileName } from "../player/chrome/rules";
import { createSampleProject, packageFileName, type Asset, type Hotspot, type Scene, type TourProject } from "../model";
import { PALETTE_A, plainPalette, writePanorama } from "./fixtures/panoramas";
import { openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { seriousAxeViolations as axeViolations } from "./support/axe";
import { servedPages } from "./support/servedPages";

const shotDir = join(process.cwd(), "build", "screenshots");
const HOSTILE = '<img src=x onerror="window.__injected=1">';

function asset(id: string, name: string, kind: Asset["kind"], mimeType: string): Asset {
  return { id, name, kind, mimeType, relativePath: `assets/${name}` };
}

function link(id: string, target: string): Hotspot {
  return { id, type: "navigation", label: "Go", position: { yaw: 0, pitch: 0 }, targetSceneId: target } as Hotspot;
}

function scene(id: string, name: string, areaId: string, hotspots: Hotspot[] = []): Scene {
  return { id, name, areaId, panoramaAssetId: "asset-panorama-a", hotspots };
}

const pages = servedPages("orbisk-chrome-", async (work) => {
  mkdirSync(join(work, "assets"));
  mkdirSync(shotDir, { recursive: true });
  const project: TourProject = createSampleProject();
  // The sample opens with a welcome page; these checks start in the tour itself.
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.id = `chrome-check-${Date.now()}`;
  project.name = `${HOSTILE}Chrome check`;
  const assets = [asset("asset-panorama-a", "a.jpg", "panorama", "image/jpeg"), asset("asset-picture-1", "p1.jpg", "image", "image/jpeg"),
    asset("asset-picture-2", "p2.jpg", "image", "image/jpeg"), asset("asset-logo", "logo.jpg", "image", "image/jpeg"),
    asset("asset-brochure", "Price list.pdf", "document", "application/pdf")];
  const file = (a: Asset) => join(work, "assets", packageFileName(a));
  writePanorama(file(assets[0]), 1024, 512, PALETTE_A);
  writePanorama(file(assets[1]), 300, 150, plainPalette("#2563eb"));
  writePanorama(file(assets[2]), 300, 150, plainPalette("#db2777"));
  writePanorama(file(assets[3]), 120, 60, plainPalette("#f59e0b"));
  writeFileSync(file(assets[4]), "%PDF-1.1\n%%EOF\n");
  project.assets = assets.map((a) => ({ ...a, filePath: file(a) }));
  project.areas = [{ id: "area-house", name: `${HOSTILE}House` }, { id: "area-garden", name: "Garden" }, { id: "area-empty", name: "" }] as TourProject["areas"];
  // House: A -> B -> C and an unlinked D; Garden: E. (A circle of links is covered by the unit tests.)
  project.scenes = [
    scene("scene-a", `${HOSTILE}Atrium`, "area-house", [link("l1", "scene-b")]),
    scene("scene-b", "Bath", "area-house", [link("l2", "scene-c")]),
    scene("scene-c", "Cellar", "area-house"),
    scene("scene-d", "Den", "area-house"),
    scene("scene-e", "Edge", "area-garden"),
  ];
  project.settings = { ...project.settings, startSceneId: "scene-a" };
  project.floorplans = [
    {
      id: "plan-1", name: `${HOSTILE}Ground`, assetId: "asset-picture-1", pinStyle: "number", north: 15,
      markers: [
        { id: "m1", label: "", sceneId: "scene-a", x: 0.2, y: 0.5, heading: 90 },
        { id: "m2", label: "Gone", sceneId: "scene-gone", x: 0.4, y: 0.5 },
        { id: "m3", label: `${HOSTILE}Bath pin`, sceneId: "scene-b", x: 0.7, y: 0.4, number: "B" },
        { id: "m4", label: "", sceneId: "scene-c", x: 0.8, y: 0.8 },
      ],
    },
    { id: "plan-2", name: "Garden plan", assetId: "asset-picture-2", markers: [{ id: "g1", label: "", sceneId: "scene-e", x: 0.5, y: 0.5 }] },
    { id: "plan-3", name: "No picture", assetId: "asset-none", markers: [{ id: "n1", label: "", sceneId: "scene-e", x: 0.5, y: 0.5 }] },
  ] as TourProject["floorplans"];
  project.theme = { ...project.theme, logoAssetId: "asset-logo" };
  project.viewer = {
    ...project.viewer,
    sceneNavButtons: true,
    exploreProgress: true,
    exploreDoneUrl: "example.com/done",
    exploreDoneLabel: `${HOSTILE}Done`,
    sceneTitle: "bottom",
    buttons: { ...project.viewer.buttons, snapshot: true, help: true },
    contact: { enabled: true, side: "right", home: true, phone: "+1 555 123 456", whatsapp: "12345", galleryAssetIds: ["asset-picture-1", "asset-picture-2", "asset-brochure"], brochureAssetId: "asset-brochure" },
  };
  writeFileSync(join(work, "index.html"), await createProbePlayerPage(project));
});

async function openTour(hash = ""): Promise<{ page: Page; errors: string[] }> {
  const opened = await openPlayer(pages.browser, `${pages.server.url}index.html${hash}`);
  await waitForPanorama(opened.page);
  // The chrome is applied once the first scene is up.
  await opened.page.waitForSelector("#sceneMenu:not([hidden])", { timeout: 30_000 });
  return opened;
}

// Frames and timers run slowly on a busy machine: waits are generous.
const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 });

const openScene = (page: Page, id: string) => page.evaluate((sceneId) => (window as any).__tourPlayer.openScene(sceneId), id);

describe("tour chrome", () => {
  it("offers the scene menu with area tabs and counts, following the scene into its area", async () => {
    const { page, errors } = await openTour();
    try {
      expect(await page.isVisible("#sceneMenuList")).toBe(true);
      expect(await page.locator(".scene-menu-tab").allTextContents()).toEqual([`${HOSTILE}House4`, "Garden1"]);
      expect(await page.textContent("#sceneMenuCount")).toBe("1 / 5");
      expect(await page.locator(".scene-menu-item .scene-menu-name").allTextContents()).toEqual([`${HOSTILE}Atrium`, "Bath", "Cellar", "Den"]);
      expect(await page.getAttribute('.scene-menu-item[data-scene-id="scene-a"]', "aria-current")).toBe("true");
      // Browsing the other tab stays there until the scene changes to one outside it.
      await page.click(".scene-menu-tab:nth-child(2)");
      expect(await page.getAttribute(".scene-menu-tab:nth-child(2)", "aria-selected")).toBe("true");
      await page.click('.scene-menu-item[data-scene-id="scene-e"]');
      await poll(() => page.textContent("#sceneMenuCount")).toBe("5 / 5");
      await openScene(page, "scene-b");
      expect(await page.getAttribute(".scene-menu-tab:nth-child(1)", "aria-selected")).toBe("true");
      // The bottom title replays and sits above the open menu.
      await poll(() => page.evaluate(() => document.querySelector(".scene-title-bottom")?.className)).toBe("scene-title-bottom lifted visible");
      expect(await page.textContent(".scene-title-bottom")).toBe("Bath");
      expect(await page.evaluate(() => getComputedStyle(document.querySelector(".scene-title-bottom")!).bottom)).toBe("226px");
      // Previous and next follow the area order and wrap.
      expect(await page.getAttribute(".scene-nav-button.prev", "aria-label")).toBe(`Previous scene: ${HOSTILE}Atrium`);
      expect(await page.getAttribute(".scene-nav-button.next", "aria-label")).toBe("Next scene: Cellar");
      await page.click("#sceneMenuToggle");
      expect(await page.isHidden("#sceneMenuList")).toBe(true);
      expect(await page.getAttribute("#sceneMenuToggle", "aria-expanded")).toBe("false");
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("shows the overview map in chain order and closes map and help with Escape, giving focus back", async () => {
    const { page } = await openTour();
    try {
      await page.focus("#mapToggle");
      await page.keyboard.press("Enter");
      expect(await page.isVisible("#mapPanel")).toBe(true);
      const rows = await page.evaluate(() =>
        [...document.querySelectorAll(".overview-area")].map((area) => ({
          name: area.querySelector(".overview-area-label")!.textContent,
          row: [...area.querySelector(".overview-scene-row")!.children].map((n) =>
            n.classList.contains("overview-connector") ? (n.classList.contains("linked") ? "->" : "..") : n.classList.contains("overview-empty-dot") ? "empty" : n.getAttribute("title"),
          ),
        })),
      );
      expect(rows).toEqual([
        { name: `${HOSTILE}House`, row: [`${HOSTILE}Atrium`, "->", "Bath", "->", "Cellar", "..", "Den"] },
        { name: "Garden", row: ["Edge"] },
        { name: "Area", row: ["empty"] },
      ]);
      await page.keyboard.press("Escape");
      expect(await page.isHidden("#mapPanel")).toBe(true);
      expect(await page.evaluate(() => document.activeElement?.id)).toBe("mapToggle");

      await page.focus("#helpButton");
      await page.keyboard.press("Enter");
      await page.waitForSelector(".tour-help.visible");
      await poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe("Got it");
      expect(await page.locator(".tour-help-words strong").allTextContents()).toEqual([
        "Look around", "Zoom", "Hotspots", "Move around", "Map", "VR headset", "Get in touch",
      ]);
      expect(await page.textContent(".tour-help-eyebrow")).toBe(`${HOSTILE}Chrome check`);
      // Focus stays in the card while it is open.
      await page.keyboard.press("Tab");
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Got it");
      await page.keyboard.press("Escape");
      await poll(() => page.$(".tour-help")).toBeNull();
      expect(await page.evaluate(() => document.activeElement?.id)).toBe("helpButton");
    } finally {
      await page.close();
    }
  });

  it("builds the contact rail from the entries that make an address and opens its gallery and brochure", async () => {
    const { page } = await openTour();
    try {
      expect(await page.locator(".contact-rail-item").evaluateAll((items) => items.map((i) => i.getAttribute("aria-label")))).toEqual([
        "Home", "Call", "Gallery", "Brochure",
      ]);
      expect(await page.getAttribute(".contact-rail-item.phone", "href")).toBe("tel:+1555123456");
      await page.click(".contact-rail-item.home");
      await poll(() => page.textContent("#tourToast")).toBe("You are at the start");
      await page.click(".contact-rail-item.gallery");
      expect(await page.textContent(".message-top strong")).toBe("Gallery");
      expect(await page.textContent(".message-gallery-count")).toBe("1 / 2");
      expect(await page.textContent(".message-body")).toBe("2 photos");
      await page.click(".contact-rail-item.brochure");
      expect(await page.textContent(".message-top strong")).toBe("Price list");
      expect(await page.getAttribute(".document-frame", "src")).toMatch(/Price%20list\.pdf$|Price list\.pdf$/);
      expect(await page.getAttribute("#message", "class")).toBe("size-large");
    } finally {
      await page.close();
    }
  });

  it("shows the current floor with numbered pins and a radar that turns with the view, and the large view", async () => {
    const { page, errors } = await openTour();
    try {
      await poll(() => page.isVisible(".floor-minimap")).toBe(true);
      expect(await page.textContent(".floor-minimap-title")).toBe(`${HOSTILE}Ground`);
      const pins = await page.locator(".floor-minimap .floor-plan-pin").evaluateAll((nodes) => nodes.map((n) => [n.getAttribute("aria-label"), n.textContent]));
      expect(pins).toEqual([[`01. You are here: ${HOSTILE}Atrium`, "01"], [`B. Go to ${HOSTILE}Bath pin`, "B"], ["04. Go to Cellar", "04"]]);
      await page.evaluate(() => (window as any).__vrSyncViewHooks.setView({ yaw: 30, pitch: 0 }));
      await poll(() => page.evaluate(() => (document.querySelector(".floor-minimap .floor-plan-radar") as HTMLElement).style.transform)).toBe(
        "translate(-50%, -50%) rotate(120deg)",
      );
      // Floors step cyclically; a scene on another floor brings its floor.
      await page.click(".floor-minimap-next");
      expect(await page.textContent(".floor-minimap-title")).toBe("Garden plan");
      await page.click(".floor-minimap-next");
      expect(await page.textContent(".floor-minimap-title")).toBe(`${HOSTILE}Ground`);
      await page.click(".floor-minimap .floor-plan-pin:nth-of-type(2)");
      await poll(() => page.textContent("#sceneName")).toBe("Bath");
      await page.focus(".floor-minimap-enlarge");
      await page.keyboard.press("Enter");
      expect(await page.isVisible(".floor-plan-modal")).toBe(true);
      expect(await page.locator(".floor-plan-tabs .scene-menu-tab").allTextContents()).toEqual([`${HOSTILE}Ground`, "Garden plan"]);
      expect(await axeViolations(page)).toEqual([]);
      await page.screenshot({ path: join(shotDir, "chrome-floorplan-dark.png") });
      await page.keyboard.press("Escape");
      expect(await page.isHidden(".floor-plan-modal")).toBe(true);
      expect(await page.evaluate(() => document.activeElement?.className)).toBe("floor-minimap-enlarge");
      // Tucked away, it stays tucked away on the next visit.
      await page.click(".floor-minimap-hide");
      expect(await page.isVisible(".floor-minimap-pill")).toBe(true);
      await page.reload({ waitUntil: "domcontentloaded" });
      await waitForPanorama(page);
      await poll(() => page.isVisible(".floor-minimap-pill")).toBe(true);
      expect(await page.isHidden(".floor-minimap")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("copies the link to this view and saves a snapshot named after the tour and scene", async () => {
    const { page, errors } = await openTour();
    try {
      await page.click("#shareButton");
      await poll(() => page.textContent("#tourToast")).toBe("Link copied - it opens this exact view");
      const download = page.waitForEvent("download");
      await page.click("#snapshotButton");
      const saved = await download;
      expect(saved.suggestedFilename()).toBe(snapshotFileName(`${HOSTILE}Chrome check`, `${HOSTILE}Atrium`));
      const bytes = await import("node:fs").then((fs) => saved.path().then((path) => fs.readFileSync(path)));
      expect([...bytes.subarray(0, 3)]).toEqual([0xff, 0xd8, 0xff]);
      await poll(() => page.textContent("#tourToast")).toBe("Snapshot saved");
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("counts explored scenes and shows the note once, when every scene is seen", async () => {
    const first = await openTour();
    try {
      expect(await first.page.textContent(".explore-progress-value")).toBe("20% covered");
      for (const id of ["scene-b", "scene-c", "scene-d"]) await openScene(first.page, id);
      expect(await first.page.isHidden(".explore-done")).toBe(true);
      expect(await first.page.textContent(".explore-progress-title")).toBe("4 of 5 scenes seen");
      await openScene(first.page, "scene-e");
      expect(await first.page.isVisible(".explore-done")).toBe(true);
      expect(await first.page.textContent(".explore-done-link")).toBe(`${HOSTILE}Done`);
      expect(await first.page.getAttribute(".explore-done-link", "href")).toBe("https://example.com/done");
      expect(await first.page.getAttribute(".explore-progress", "class")).toContain("complete");
      // The browser remembers: the next visit starts complete and shows no note.
      await first.page.reload({ waitUntil: "domcontentloaded" });
      await waitForPanorama(first.page);
      expect(await first.page.textContent(".explore-progress-value")).toBe("100% covered");
      await openScene(first.page, "scene-b");
      expect(await first.page.isHidden(".explore-done")).toBe(true);
    } finally {
      await first.page.close();
    }
  });

  it("has no serious accessibility faults with the menu, map, help and a panel open, in both themes", async () => {
    const { page, errors } = await openTour();
    try {
      for (const theme of ["dark", "light"]) {
        await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
        expect(await page.isVisible("#sceneMenuList")).toBe(true);
        await page.click("#mapToggle");
        expect(await axeViolations(page)).toEqual([]);
        await page.screenshot({ path: join(shotDir, `chrome-map-${theme}.png`) });
        await page.keyboard.press("Escape");
        await page.click("#helpButton");
        await page.waitForSelector(".tour-help.visible");
        await page.waitForTimeout(400);
        expect(await axeViolations(page)).toEqual([]);
        await page.screenshot({ path: join(shotDir, `chrome-help-${theme}.png`) });
        await page.keyboard.press("Escape");
        await poll(() => page.$(".tour-help")).toBeNull();
        await page.click(".contact-rail-item.gallery");
        expect(await axeViolations(page)).toEqual([]);
        await page.screenshot({ path: join(shotDir, `chrome-panel-${theme}.png`) });
        await page.keyboard.press("Escape");
      }
      await page.setViewportSize({ width: 375, height: 740 });
      await page.waitForTimeout(300);
      expect(await axeViolations(page)).toEqual([]);
      await page.screenshot({ path: join(shotDir, "chrome-narrow-light.png") });
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});
