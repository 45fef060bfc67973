// From the editor to the player in headless Chromium: an author starts from the sample tour in browser
// mode, adds a third scene, builds a guided tour of three stops, a quiz of each question type, turns
// training on and pins every scene on a floor plan, then builds the export into a folder. The folder is
// served over http and played as a visitor plays it: the welcome page and the mode choice, the guided
// tour through its three stops, the floor-plan pins in the minimap, and the training passed to its
// summary.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";
import { GREY_PNG, launchChromium, openEditor, serveWeb, type EditorPage, type WebServer } from "./support/browser";

let web: WebServer;
let browser: Browser;
let work: string;
let played: StaticServer | undefined;
const shots = process.env.ORBISK_SHOTS ?? "";

beforeAll(async () => {
  web = await serveWeb();
  browser = await launchChromium();
  work = mkdtempSync(join(tmpdir(), "orbisk-editor-to-player-"));
  if (shots) mkdirSync(shots, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  web?.close();
  await played?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const poll = <T>(read: () => T | Promise<T>, timeout = 30_000) => expect.poll(read, { timeout, interval: 50 });
const toasts = (page: Page) => page.locator(".toast .toast-message").allInnerTexts();
const settingsSection = async (page: Page, id: string) => {
  await page.click('.sidebar .nav-item:has-text("Settings")');
  await page.click(`.settings-nav-item[data-section="${id}"]`);
};

async function addThirdScene(page: Page): Promise<void> {
  await page.locator(".scene-card", { hasText: "Welcome Lobby" }).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Duplicate scene" }).click();
  await poll(() => page.locator(".scene-card").count()).toBe(3);
}

async function buildGuidedTour(page: Page): Promise<void> {
  await settingsSection(page, "guided");
  await page.getByLabel("Show the “Play tour” button in the exported tour").check();
  await page.getByRole("button", { name: "One stop per scene" }).click();
  const scenesOfStops = () => page.locator(".stop-item select[aria-label^='Scene for stop'] option:checked").allInnerTexts();
  expect(await scenesOfStops()).toEqual(["Welcome Lobby", "Production Floor", "Welcome Lobby Copy"]);
  for (const [n, caption] of [[1, "Start in the lobby"], [2, "The production floor"], [3, "Back to the lobby"]] as const) {
    await page.getByLabel(`Caption for stop ${n}`).fill(caption);
    await page.getByLabel(`Seconds for stop ${n}`).fill("3");
    await page.getByLabel(`Seconds for stop ${n}`).blur();
  }
  expect(await page.locator(".guided-summary").innerText()).toMatch(/^3 stops/);
}

async function addQuestion(page: Page, type: string): Promise<void> {
  await page.getByLabel("New question type").selectOption({ label: type });
  await page.getByRole("button", { name: "Add question" }).click();
}

// The lobby asks for hotspots (a sequence, then the correct one among decoys); the production floor asks
// a multiple-choice question and one to read and confirm.
async function buildQuizzes(page: Page): Promise<void> {
  await settingsSection(page, "training");
  await page.getByRole("switch", { name: "Training mode" }).check();

  await page.getByLabel("Quiz scene").selectOption({ label: "Welcome Lobby" });
  await addQuestion(page, "Hotspot sequence");
  await page.getByRole("textbox", { name: "Question 1", exact: true }).fill("Read about the tour, then find the sign");
  await page.getByLabel("Add a step to question 1").selectOption({ label: "About this Tour" });
  await page.getByLabel("Add a step to question 1").selectOption({ label: "Welcome Sign" });
  await addQuestion(page, "Find the hotspot");
  await page.getByRole("textbox", { name: "Question 2", exact: true }).fill("Where is the story of this tour?");
  await page.getByLabel("Role of About this Tour in question 2").selectOption("correct");
  await page.getByLabel("Role of Welcome Sign in question 2").selectOption("decoy");
  expect(await page.locator(".quiz-total").innerText()).toBe("2 questions · 20 points · pass at 70%");
  expect(await page.locator(".quiz-problems li.blocking").count()).toBe(0);

  await page.getByLabel("Quiz scene").selectOption({ label: "Production Floor" });
  await addQuestion(page, "Multiple choice");
  await page.getByRole("textbox", { name: "Question 1", exact: true }).fill("Which gear is required?");
  await page.getByLabel("Answer 1 of question 1", { exact: true }).fill("Sandals");
  await page.getByLabel("Answer 2 of question 1", { exact: true }).fill("Safety glasses");
  await page.getByLabel("Answer 2 of question 1 is correct").check();
  await addQuestion(page, "Read and confirm");
  await page.getByRole("textbox", { name: "Question 2", exact: true }).fill("Read about the CNC station");
  await page.getByLabel("Hotspot to read for question 2").selectOption({ label: "CNC Machining Station" });
  await page.getByLabel("Points for question 2").fill("5");
  await page.getByLabel("Feedback when question 2 is right").fill("Well read");
  await page.getByLabel("Pass mark in percent").fill("80");
  expect(await page.locator(".quiz-total").innerText()).toBe("2 questions · 15 points · pass at 80%");
  expect(await page.locator(".quiz-problems li.blocking").count()).toBe(0);
}

async function pinEveryScene(page: Page): Promise<void> {
  await page.click('.sidebar .nav-item:has-text("Maps")');
  await page.waitForSelector(".maps-workspace");
  await page.getByRole("radio", { name: "Custom image" }).click();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Upload a map" }).first().click();
  await (await chooser).setFiles({ name: "ground floor.png", mimeType: "image/png", buffer: GREY_PNG });
  await page.waitForSelector(".floorplan-picture img");
  // Measured at each click: the panel beside the picture changes as scenes get placed.
  const at = async (x: number) => {
    const box = (await page.locator(".floorplan-picture > img").boundingBox())!;
    await page.mouse.click(box.x + box.width * x, box.y + box.height * 0.5);
  };
  // The first click pins the scene the author has open; each unplaced scene is then chosen and placed.
  // (Left of the picture's middle: the toasts of the steps before stand over its right side.)
  await at(0.15);
  for (const x of [0.35, 0.55]) {
    await page.locator(".unplaced .chip").first().click();
    await at(x);
  }
  await poll(() => page.locator(".floorplan-marker").count()).toBe(3);
  expect(await page.locator(".unplaced .chip").count()).toBe(0);
}

// The export is written through folder access into the page's private folder (a real directory), then
// copied out to disk file by file.
async function exportToDisk(page: Page, folder: string): Promise<string[]> {
  await page.click('.nav-item[title="Export"]');
  await page.waitForSelector('section[aria-label="Export tour"]');
  await page.evaluate(() => {
    (window as any).showDirectoryPicker = () => navigator.storage.getDirectory();
  });
  await page.getByRole("button", { name: "Build export" }).click();
  await poll(() => toasts(page), 90_000).toContainEqual(expect.stringMatching(/^Saved package orbisk-studio-showcase\.json with \d+ asset files?$/));
  const files: Array<{ path: string; base64: string }> = await page.evaluate(async () => {
    const out: Array<{ path: string; base64: string }> = [];
    const walk = async (folder: FileSystemDirectoryHandle, prefix: string) => {
      for await (const [name, handle] of (folder as any).entries() as AsyncIterable<[string, FileSystemHandle]>) {
        if (handle.kind === "directory") await walk(handle as FileSystemDirectoryHandle, `${prefix}${name}/`);
        else {
          const bytes = new Uint8Array(await (await (handle as FileSystemFileHandle).getFile()).arrayBuffer());
          let binary = "";
          for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          out.push({ path: `${prefix}${name}`, base64: btoa(binary) });
        }
      }
    };
    await walk(await navigator.storage.getDirectory(), "");
    return out;
  });
  for (const file of files) {
    const target = join(folder, file.path);
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, Buffer.from(file.base64, "base64"));
  }
  return files.map((file) => file.path);
}

/** Opens the played package and goes past the welcome page (Enter) and the mode choice as a visitor. */
async function visit(mode: "Explore Tour" | "Start Training"): Promise<{ page: Page; errors: string[] }> {
  const opened = await openPlayer(browser, `${played!.url}index.html`);
  const { page } = opened;
  await waitForPanorama(page);
  await page.waitForSelector("#welcomeScreen:not([hidden])", { timeout: 30_000 });
  await page.keyboard.press("Enter");
  await page.waitForSelector("#modeChoiceScreen:not([hidden])", { timeout: 30_000 });
  await page.locator("#modeChoiceScreen").getByRole("button", { name: mode }).click();
  await poll(() => page.isHidden("#modeChoiceScreen")).toBe(true);
  return opened;
}

describe("editor to player", () => {
  it("the author builds the tour in the editor and exports it into a folder", async () => {
    const editor: EditorPage = await openEditor(browser, web.url);
    const { page, errors } = editor;
    try {
      // The scene list open, as an author who opened it once would have it.
      await page.evaluate(() => localStorage.setItem("lumora-editor-explorer-collapsed", "false"));
      await page.reload();
      await page.waitForSelector(".app-shell");
      await addThirdScene(page);
      await buildGuidedTour(page);
      await buildQuizzes(page);
      if (shots) await page.screenshot({ path: `${shots}/roundtrip-quiz.png`, fullPage: true });
      await pinEveryScene(page);
      const out = join(work, "out");
      const written = await exportToDisk(page, out);
      expect(written).toContain("index.html");
      expect(written).toContain("orbisk-studio-showcase.json");
      expect(errors).toEqual([]);
      played = await startStaticServer(out);
    } finally {
      await editor.context.close();
    }
  });

  it("plays the guided tour through its three stops and shows the floor-plan pins in the minimap", async () => {
    expect(played, "the export step did not finish").toBeDefined();
    const { page, errors } = await visit("Explore Tour");
    try {
      await poll(() => page.isVisible(".floor-minimap")).toBe(true);
      expect(await page.locator(".floor-minimap .floor-plan-pin").count()).toBe(3);
      await page.click("#guidedTourToggle");
      const stop = () => Promise.all([page.textContent("#guidedTourCount"), page.textContent("#guidedTourCaption")]);
      await poll(stop).toEqual(["1 / 3", "Start in the lobby"]);
      await poll(stop).toEqual(["2 / 3", "The production floor"]);
      await poll(stop).toEqual(["3 / 3", "Back to the lobby"]);
      await poll(() => page.isHidden("#guidedTourBar")).toBe(true);
      await poll(() => page.textContent("#tourToast")).toBe("End of the guided tour - look around freely");
      if (shots) await page.screenshot({ path: `${shots}/roundtrip-explore.png` });
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("lets a visitor pass the training, every question type answered right, and shows the summary", async () => {
    expect(played, "the export step did not finish").toBeDefined();
    const { page, errors } = await visit("Start Training");
    const hotspot = (id: string) => page.locator(`#overlay [data-hotspot-id="${id}"]`);
    const prompt = () => page.textContent(".quiz-panel-prompt");
    try {
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      expect(await page.textContent("#quizPromptText")).toBe("Ready for the Welcome Lobby quiz?");
      await page.click("#quizPromptStart");
      // The hotspot sequence, in the author's order.
      await poll(prompt).toBe("Read about the tour, then find the sign");
      await hotspot("hotspot-lobby-about").click();
      await hotspot("hotspot-lobby-welcome-text").click();
      // The correct hotspot among decoys.
      await poll(prompt).toBe("Where is the story of this tour?");
      await hotspot("hotspot-lobby-about").click();
      await poll(() => page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Complete");

      // Walk on through the navigation hotspot, as a visitor does.
      await hotspot("hotspot-lobby-to-plant").click();
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      expect(await page.textContent("#quizPromptText")).toBe("Ready for the Production Floor quiz?");
      await page.click("#quizPromptStart");
      await poll(prompt).toBe("Which gear is required?");
      await page.click('.quiz-panel-option:has-text("Safety glasses")');
      await poll(prompt).toBe("Read about the CNC station");
      expect(await page.textContent(".quiz-panel-hint")).toBe('Open "CNC Machining Station" then confirm.');
      await page.click('.quiz-panel-option:has-text("Got it")');
      await poll(() => page.isVisible("#trainingResultsScreen")).toBe(true);
      expect(await page.locator(".training-results-row").allTextContents()).toEqual(["Welcome Lobby20/20 ✓", "Production Floor15/15 ✓"]);
      expect(await page.textContent("#trainingResultsOverall")).toBe("Overall score: 35/35 (100%)");
      if (shots) await page.screenshot({ path: `${shots}/roundtrip-training.png` });
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});
