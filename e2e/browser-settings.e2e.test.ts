// The Settings workspace in browser mode: brand colour in the tour preview, a guided tour built
// stop by stop, a quiz of every question type, and an accessibility check of every section.
import { mkdirSync, readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { seriousAxeViolations as seriousViolations } from "./support/axe";
import { editorBrowser, openEditor, openWorkspace } from "./support/browser";

const web = editorBrowser();
const shots = process.env.ORBISK_SHOTS ?? "";

beforeAll(() => {
  if (shots) mkdirSync(shots, { recursive: true });
});

const settings = (colorScheme: "dark" | "light" = "dark") => openWorkspace(web, "Settings", 'nav[aria-label="Settings sections"]', { colorScheme });

const section = (page: Page, id: string) => page.click(`.settings-nav-item[data-section="${id}"]`);

describe("settings: look and brand", () => {
  it("shows a new accent colour in the tour preview, and undoes it in one step", async () => {
    const { page, errors } = await settings();
    await section(page, "look");
    const preview = page.getByRole("img", { name: "Tour preview" });
    await preview.waitFor();
    await page.getByLabel("Accent color").fill("#12ab34");
    expect(await preview.evaluate((el) => getComputedStyle(el.querySelector(".look-hotspot")!).backgroundColor)).toBe("rgb(18, 171, 52)");
    await page.getByRole("radio", { name: "Classic" }).click();
    expect(await preview.evaluate((el) => getComputedStyle(el).fontFamily)).toContain("Georgia");
    expect(await page.locator(".look-dot").count()).toBe(7);
    await page.locator("body").click({ position: { x: 5, y: 500 } });
    await page.keyboard.press("Control+z");
    expect(await preview.evaluate((el) => getComputedStyle(el).fontFamily)).not.toContain("Georgia");
    expect(errors).toEqual([]);
  });

  it("remembers the chosen section, and a stored id that names none opens General", async () => {
    const { page } = await settings();
    await section(page, "vr");
    expect(await page.evaluate(() => localStorage.getItem("lumora-editor-settings-section"))).toBe("vr");
    await page.reload();
    await page.click('.sidebar .nav-item:has-text("Settings")');
    expect(await page.locator(".settings-nav-item.active").getAttribute("data-section")).toBe("vr");
    await page.evaluate(() => localStorage.setItem("lumora-editor-settings-section", "nope"));
    await page.reload();
    await page.click('.sidebar .nav-item:has-text("Settings")');
    expect(await page.locator('.settings-nav-item[aria-current="page"]').getAttribute("data-section")).toBe("general");
  });
});

describe("settings: contact and visitor fields", () => {
  it("marks a bad entry, dials a number with a trunk prefix, and shows a bad explore link as such", async () => {
    const { page } = await settings();
    await section(page, "contact");
    await page.getByRole("switch", { name: "Contact bar" }).check();
    await page.getByRole("textbox", { name: "Call", exact: true }).fill("12");
    expect(await page.locator(".contact-field.state-invalid .field-problem").innerText()).toContain("Enter a phone number.");
    await page.getByRole("textbox", { name: "Call", exact: true }).fill("+44 (0) 20 7946 0958");
    await page.getByRole("textbox", { name: "Email", exact: true }).fill("sales@example.com");
    expect(await page.locator(".preview-caption").innerText()).toBe("Visitors see: Home, Call, Email.");
    await page.getByRole("switch", { name: "Contact bar" }).uncheck();
    expect(await page.getByRole("textbox", { name: "Call", exact: true }).inputValue()).toBe("+44 (0) 20 7946 0958");

    await section(page, "visitor");
    await page.getByRole("switch", { name: "Explore progress" }).check();
    await page.getByLabel("Explore done link").fill("javascript:alert(1)");
    expect(await page.getByLabel("Explore done link").getAttribute("aria-invalid")).toBe("true");
    expect(await page.locator("#explore-done-problem").innerText()).toContain("Not a web address");
    await page.getByLabel("Explore done link").fill("example.com/book");
    expect(await page.locator("#explore-done-problem").count()).toBe(0);
  });

  it("warns beside the API key that it stays in the project file", async () => {
    const { page } = await settings();
    await section(page, "training");
    await page.getByRole("switch", { name: "Voice assistant" }).check();
    expect(await page.locator(".settings-card[aria-label='AI voice assistant']").innerText()).toContain("AI Voice Assistant is enabled but no API key is set.");
    await page.getByLabel("Speech service API key").fill("secret-key");
    expect(await page.getByLabel("Speech service API key").getAttribute("type")).toBe("password");
    expect(await page.locator(".credential-note").innerText()).toContain("Kept in the project file");
  });
});

// A tour of three scenes in two areas, opened through the browser's file chooser.
async function openThreeSceneTour(page: Page) {
  const panorama = { kind: "panorama", dataUrl: "data:image/png;base64,iVBORw0KGgo=" };
  const tour = {
    schemaVersion: 1,
    id: "project-three",
    name: "Three rooms",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    areas: [{ id: "area-out", name: "Outside" }, { id: "area-in", name: "Inside" }],
    scenes: [
      { id: "scene-hall", name: "Hall", areaId: "area-in", panoramaAssetId: "asset-p", hotspots: [] },
      { id: "scene-yard", name: "Yard", areaId: "area-out", description: " The yard ", panoramaAssetId: "asset-p", hotspots: [] },
      { id: "scene-shop", name: "Shop", areaId: "area-in", panoramaAssetId: "asset-p", hotspots: [] },
    ],
    assets: [{ id: "asset-p", name: "p.png", relativePath: "assets/p.png", ...panorama }],
    floorplans: [],
    settings: {},
  };
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open", exact: true }).click();
  await (await chooser).setFiles({ name: "three.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(tour)) });
  await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent === "Three rooms");
  await page.click('.sidebar .nav-item:has-text("Settings")');
}

describe("settings: guided tour", () => {
  it("builds a tour of three stops: order, captions, seconds, views, and asks before one stop per scene", async () => {
    const { page, errors } = await settings();
    await openThreeSceneTour(page);
    await section(page, "guided");
    await page.getByLabel("Show the “Play tour” button in the exported tour").check();
    expect(await page.locator(".guided-summary").innerText()).toBe("No stops yet");
    await page.getByRole("button", { name: "One stop per scene" }).click();
    // Area by area: Outside first, then Inside in scene order; the description becomes the caption.
    const scenesOfStops = () => page.locator(".stop-item select[aria-label^='Scene for stop'] option:checked").allInnerTexts();
    expect(await scenesOfStops()).toEqual(["Yard", "Hall", "Shop"]);
    expect(await page.getByLabel("Caption for stop 1").inputValue()).toBe("The yard");
    expect(await page.locator(".guided-summary").innerText()).toBe("3 stops · about 24 s");

    // Replacing existing stops asks first; cancelling keeps them.
    await page.getByLabel("Caption for stop 1").fill("Start at the lobby");
    await page.getByRole("button", { name: "One stop per scene" }).click();
    await page.getByRole("button", { name: "Cancel" }).click();
    expect(await page.getByLabel("Caption for stop 1").inputValue()).toBe("Start at the lobby");
    await page.getByRole("button", { name: "One stop per scene" }).click();
    await page.getByRole("button", { name: "Replace stops" }).click();
    expect(await page.getByLabel("Caption for stop 1").inputValue()).not.toBe("Start at the lobby");

    await page.getByLabel("Seconds for stop 2").fill("45");
    await page.getByLabel("Seconds for stop 2").blur();
    await page.getByLabel("Seconds for stop 1").fill("2");
    await page.getByLabel("Seconds for stop 1").blur();
    expect(await page.getByLabel("Seconds for stop 1").inputValue()).toBe("3");
    await page.getByLabel("Seconds for stop 1").fill("");
    await page.getByLabel("Seconds for stop 1").blur();
    expect(await page.getByLabel("Seconds for stop 1").inputValue()).toBe("3");
    await page.getByRole("button", { name: "Move stop 2 up" }).click();
    expect(await page.getByLabel("Seconds for stop 1").inputValue()).toBe("45");
    expect(await scenesOfStops()).toEqual(["Hall", "Yard", "Shop"]);
    expect(await page.getByRole("button", { name: "Move stop 1 up" }).isDisabled()).toBe(true);
    expect(await page.getByRole("button", { name: "Move stop 3 down" }).isDisabled()).toBe(true);
    await page.getByLabel("Scene for stop 3").selectOption({ label: "Yard" });
    expect(await page.locator(".stop-item").nth(2).locator(".stop-view").innerText()).toBe("Scene's starting view");
    await page.getByLabel("Caption for stop 3").fill("Back outside");
    await page.getByRole("radio", { name: "2 min" }).click();
    await page.getByLabel("Loop — start again from the first stop after the last one").check();
    expect(await page.locator(".guided-summary").innerText()).toBe("3 stops · about 56 s");
    await page.getByRole("button", { name: "Remove stop 2" }).click();
    expect(await page.locator(".toast .toast-message").allInnerTexts()).toContain("Removed stop 2 from the guided tour");
    expect(await page.locator(".guided-summary").innerText()).toBe("2 stops · about 53 s");
    expect(errors).toEqual([]);
  });
});

describe("settings: scene quizzes", () => {
  it("writes a quiz with one question of each type and shows validation's problems while editing", async () => {
    const { page, errors } = await settings();
    await section(page, "training");
    await page.getByLabel("Quiz scene").selectOption({ label: "Production Floor" });

    const add = async (type: string) => {
      await page.getByLabel("New question type").selectOption({ label: type });
      await page.getByRole("button", { name: "Add question" }).click();
    };
    await add("Multiple choice");
    await page.getByRole("textbox", { name: "Question 1", exact: true }).fill("Which gear is required?");
    await page.getByLabel("Answer 1 of question 1", { exact: true }).fill("Sandals");
    await page.getByLabel("Answer 2 of question 1", { exact: true }).fill("Safety glasses");
    await page.getByLabel("Answer 2 of question 1 is correct").check();

    await add("Hotspot sequence");
    await page.getByRole("textbox", { name: "Question 2", exact: true }).fill("Walk the line");
    await page.getByLabel("Add a step to question 2").selectOption({ index: 1 });
    await page.getByLabel("Add a step to question 2").selectOption({ index: 1 });
    expect(await page.locator(".quiz-question").nth(1).locator(".quiz-sequence li").count()).toBe(2);

    await add("Find the hotspot");
    await page.getByRole("textbox", { name: "Question 3", exact: true }).fill("Find the safety sign");
    const roles = page.locator(".quiz-question").nth(2).locator(".quiz-roles select");
    await roles.nth(0).selectOption("correct");
    await roles.nth(1).selectOption("decoy");

    await add("Read and confirm");
    await page.getByRole("textbox", { name: "Question 4", exact: true }).fill("Read the sign");
    await page.getByLabel("Hotspot to read for question 4").selectOption({ index: 1 });
    await page.getByLabel("Points for question 4").fill("5");
    await page.getByLabel("Feedback when question 4 is right").fill("Well read");
    await page.getByLabel("Pass mark in percent").fill("80");

    expect(await page.locator(".quiz-total").innerText()).toBe("4 questions · 35 points · pass at 80%");
    expect(await page.locator(".quiz-problems li.blocking").count()).toBe(0);

    // Removing both answers of the multiple-choice question shows validation's message at once.
    for (let i = 0; i < 2; i += 1) await page.getByRole("button", { name: "Remove answer 1 of question 1" }).click();
    expect(await page.locator(".quiz-question").first().locator(".quiz-problems li.blocking").innerText()).toContain(
      'Quiz question "Which gear is required?" in scene "Production Floor" must have exactly one correct option.',
    );
    await page.getByRole("button", { name: "Add answer" }).click();
    await page.getByLabel("Answer 1 of question 1", { exact: true }).fill("Gloves");
    expect(await page.locator(".quiz-problems li.blocking").count()).toBe(0);
    await page.getByRole("button", { name: "Move question 4 up" }).click();
    expect(await page.locator(".quiz-question .quiz-type").allInnerTexts()).toEqual(["Multiple choice", "Hotspot sequence", "Read and confirm", "Find the hotspot"]);

    // The saved file carries the quiz in the document's own shape.
    await page.evaluate(() => {
      const w = window as { showSaveFilePicker?: unknown };
      delete w.showSaveFilePicker;
    });
    const download = page.waitForEvent("download");
    await page.keyboard.press("Control+s");
    const saved = JSON.parse(readFileSync((await (await download).path())!, "utf8"));
    const quiz = saved.scenes.find((scene: { name: string }) => scene.name === "Production Floor").quiz;
    expect(quiz.enabled).toBe(true);
    expect(quiz.passThreshold).toBe(80);
    expect(quiz.questions.map((q: { type: string }) => q.type)).toEqual(["multiple-choice", "sequence", "read-confirm", "find-correct"]);
    // The only answer left is the correct one.
    expect(quiz.questions[0].options).toEqual([{ text: "Gloves", isCorrect: true }]);
    expect(quiz.questions[1].sequenceHotspotIds).toHaveLength(2);
    expect(quiz.questions[2]).toMatchObject({ prompt: "Read the sign", points: 5, feedbackCorrect: "Well read" });
    expect(quiz.questions[3].correctHotspotIds).toHaveLength(1);
    expect(quiz.questions[3].decoyHotspotIds).toHaveLength(1);
    expect(errors).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/quiz-dark.png`, fullPage: true });
  });
});

describe("settings: accessibility and looks", () => {
  it.each(["dark", "light"] as const)("every section has no serious violation (%s)", async (scheme) => {
    const { page, errors } = await settings(scheme);
    for (const id of ["general", "look", "visitor", "contact", "welcome", "guided", "vr", "training"]) {
      await section(page, id);
      if (id === "welcome") await page.getByRole("switch", { name: "Welcome page" }).check();
      if (id === "guided") {
        await page.getByLabel("Show the “Play tour” button in the exported tour").check();
        await page.getByRole("button", { name: "One stop per scene" }).click();
      }
      if (id === "training") {
        await page.getByRole("button", { name: "Add question" }).click();
      }
      await page.waitForTimeout(150);
      if (shots) await page.screenshot({ path: `${shots}/settings-${id}-${scheme}.png`, fullPage: true });
      expect(await seriousViolations(page, ".settings-workspace"), id).toEqual([]);
    }
    expect(errors).toEqual([]);
  });

  it("fits a phone-sized window", async () => {
    const opened = await openEditor(web.browser, web.server.url, { viewport: { width: 375, height: 800 } });
    await opened.page.locator('.mobile-nav .nav-item:has-text("Settings")').click();
    await section(opened.page, "contact");
    const overflow = await opened.page.evaluate(() => document.querySelector(".settings-workspace")!.scrollWidth - window.innerWidth);
    expect(overflow).toBeLessThanOrEqual(0);
    if (shots) await opened.page.screenshot({ path: `${shots}/settings-contact-375.png`, fullPage: true });
  });
});
