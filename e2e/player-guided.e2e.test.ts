// The guided tour and training mode in headless Chromium: a tour of three stops with a real voice-over
// file (a tone made with ffmpeg) plays through and ends, a click on the view pauses it; a training tour
// is passed in one room and failed in the other, and the summary shows. Screenshots at 375 px in both
// themes, and axe-core on the bar, the quiz panel and the summary.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type Hotspot, type QuizQuestion, type Scene, type TourProject } from "../model";
import { openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { seriousAxeViolations as axeViolations } from "./support/axe";
import { servedPages } from "./support/servedPages";
import { asset, STOP_PANORAMAS, writeStopPanoramas, writeTone } from "./support/tourMedia";

const HOSTILE = '<img src=x onerror="window.__injected=1">';
const VOICE_SECONDS = 2.5;
const shotDir = join(process.cwd(), "build", "screenshots");

const info = (id: string, label: string, yaw: number): Hotspot => ({ id, type: "info", label, position: { yaw, pitch: 12 }, description: "About this" }) as Hotspot;
const scene = (id: string, name: string, panoramaAssetId: string, hotspots: Hotspot[] = [], quiz?: Scene["quiz"]): Scene => ({
  id, name, panoramaAssetId, hotspots, initialView: { yaw: 0, pitch: 0, fov: 75 }, ...(quiz ? { quiz } : {}),
});
const choice = (prompt: string, points: number, options: string[], correct: number): QuizQuestion => ({
  type: "multiple-choice", prompt, points, options: options.map((text, i) => ({ text, isCorrect: i === correct })), feedbackIncorrect: "Not quite - try again",
});

function writeTour(folder: string, project: TourProject, assets: Asset[]): TourProject {
  // The sample opens with a welcome page; these checks start in the tour itself.
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.assets = assets.map((a) => ({ ...a, filePath: join(folder, "assets", packageFileName(a)) }));
  return project;
}

const pages = servedPages(
  "orbisk-guided-",
  async (work) => {
    mkdirSync(shotDir, { recursive: true });
    const assets = [...STOP_PANORAMAS, asset("asset-audio-voice", "voice.ogg", "audio", "audio/ogg")];
    for (const folder of ["guided", "training"]) {
      mkdirSync(join(work, folder, "assets"), { recursive: true });
      writeStopPanoramas(join(work, folder, "assets"));
    }
    // A real voice-over: a short tone, longer than its stop.
    writeTone(join(work, "guided", "assets", packageFileName(assets[3])), VOICE_SECONDS);

    const guided = createSampleProject();
    guided.id = `guided-check-${Date.now()}`;
    guided.name = "Guided check";
    guided.scenes = [scene("scene-a", `${HOSTILE}Atrium`, "asset-panorama-a"), scene("scene-b", "Bath", "asset-panorama-b"), scene("scene-c", "Cellar", "asset-panorama-c")];
    guided.settings = { ...guided.settings, startSceneId: "scene-a" };
    guided.guidedTour = {
      enabled: true,
      autoStart: false,
      loop: false,
      idleRestartSeconds: 0,
      stops: [
        { id: "stop-1", sceneId: "scene-a", durationSeconds: 1, caption: `${HOSTILE}Welcome to the atrium`, narrationAssetId: "asset-audio-voice", view: { yaw: 60, pitch: 5, fov: 70 } },
        { id: "stop-gone", sceneId: "scene-missing", durationSeconds: 1 },
        { id: "stop-2", sceneId: "scene-b", durationSeconds: 1.5, caption: "The bath" },
        { id: "stop-3", sceneId: "scene-c", durationSeconds: 1.5 },
      ],
    };
    writeTour(join(work, "guided"), guided, assets);
    writeFileSync(join(work, "guided", "index.html"), await createProbePlayerPage(guided));

    const training = createSampleProject();
    training.id = `training-check-${Date.now()}`;
    training.name = "Training check";
    training.training = { enabled: true, tourButtonLabel: "Explore Tour", trainingButtonLabel: "Start Training" };
    training.scenes = [
      scene("scene-a", `${HOSTILE}Lab`, "asset-panorama-a", [info("hs-valve", "Valve", -8), info("hs-pump", "Pump", 8)], {
        enabled: true,
        passThreshold: 70,
        questions: [
          choice(`${HOSTILE}Which gas is stored here?`, 10, ["Helium", `${HOSTILE}Nitrogen`, "Argon"], 1),
          { type: "find-correct", prompt: "Click the valve", points: 10, correctHotspotIds: ["hs-valve"], decoyHotspotIds: ["hs-pump"], feedbackCorrect: "Right, the valve." },
        ],
      }),
      scene("scene-b", "Hall", "asset-panorama-b"),
      scene("scene-c", "Store", "asset-panorama-c", [], {
        enabled: true,
        passThreshold: 70,
        questions: [choice("How many exits?", 10, ["One", "Two", "Three"], 2)],
      }),
    ];
    training.settings = { ...training.settings, startSceneId: "scene-a" };
    writeTour(join(work, "training"), training, assets.slice(0, 3));
    writeFileSync(join(work, "training", "index.html"), await createProbePlayerPage(training));

  },
  ["--autoplay-policy=user-gesture-required"],
);

const poll = <T>(read: () => T | Promise<T>, timeout = 20_000) => expect.poll(read, { timeout, interval: 50 });

async function open(folder: string, width = 1280, height = 720): Promise<{ page: Page; errors: string[] }> {
  const opened = await openPlayer(pages.browser, `${pages.server.url}${folder}/index.html`, () => {
    // Watch the stop counter and the voice-over with their times.
    const log: Array<[string, number]> = ((window as any).__guidedLog = []);
    const at = () => Math.round(performance.now());
    window.addEventListener("DOMContentLoaded", () => {
      const count = document.getElementById("guidedTourCount");
      if (count) new MutationObserver(() => log.push([`count ${count.textContent}`, at()])).observe(count, { childList: true, characterData: true, subtree: true });
      const audio = document.getElementById("narrationAudio");
      for (const type of ["playing", "ended", "error"]) audio?.addEventListener(type, () => log.push([`voice ${type}`, at()]));
      // Quiz feedback shows briefly: keep each line that appeared.
      const panel = document.getElementById("quizPanel");
      if (panel) {
        new MutationObserver((records) => {
          for (const record of records) {
            for (const added of record.addedNodes) {
              if (added instanceof HTMLElement && added.matches(".quiz-panel-feedback")) log.push([`feedback ${added.className}: ${added.textContent}`, at()]);
            }
          }
        }).observe(panel, { childList: true });
      }
    });
  });
  await opened.page.setViewportSize({ width, height });
  await waitForPanorama(opened.page);
  return opened;
}

async function shoot(page: Page, name: string): Promise<void> {
  for (const theme of ["dark", "light"]) {
    await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
    await page.waitForTimeout(120);
    await page.screenshot({ path: join(shotDir, `${name}-${theme}.png`) });
  }
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));
}

describe("guided tour", () => {
  it("plays three stops with the voice-over, waiting for it, and ends with the toast", async () => {
    const { page, errors } = await open("guided");
    try {
      await page.waitForSelector("#guidedTourToggle:not([hidden])", { timeout: 20_000 });
      expect(await page.getAttribute("#guidedTourToggle", "aria-label")).toBe("Play the guided tour");
      expect(await page.textContent("#guidedTourToggle")).toBe("Play tour");
      // A real press, so the voice-over may play.
      await page.click("#guidedTourToggle");
      await poll(() => page.isVisible("#guidedTourBar")).toBe(true);
      expect(await page.textContent("#guidedTourTitle")).toBe(`${HOSTILE}Atrium`);
      expect(await page.textContent("#guidedTourCaption")).toBe(`${HOSTILE}Welcome to the atrium`);
      expect(await page.textContent("#guidedTourCount")).toBe("1 / 3");
      expect([await page.textContent("#guidedTourToggle"), await page.getAttribute("#guidedTourToggle", "class")]).toEqual(["Stop tour", "tour-icon-button guided-tour-toggle active"]);
      await poll(() => page.evaluate(() => (document.getElementById("narrationAudio") as HTMLAudioElement).currentSrc)).toMatch(/assets\/.*voice.*\.ogg$/);
      // The stop turns toward its view.
      await poll(() => page.evaluate(() => (window as any).__vrSyncViewHooks.getView().yaw)).toBeGreaterThan(55);
      await poll(() => page.textContent("#guidedTourCount"), 30_000).toBe("2 / 3");
      expect(await page.textContent("#guidedTourTitle")).toBe("Bath");
      await page.screenshot({ path: join(shotDir, "guided-bar-1280-dark.png") });
      await poll(() => page.textContent("#guidedTourCount"), 30_000).toBe("3 / 3");
      expect(await page.isHidden("#guidedTourCaption")).toBe(true);
      await poll(() => page.isHidden("#guidedTourBar"), 30_000).toBe(true);
      await poll(() => page.textContent("#tourToast")).toBe("End of the guided tour - look around freely");
      expect(await page.textContent("#guidedTourToggle")).toBe("Play tour");

      const log: Array<[string, number]> = await page.evaluate(() => (window as any).__guidedLog);
      const time = (name: string) => log.find(([n]) => n === name)?.[1] ?? NaN;
      // The first stop lasts 1 s but its voice-over 2.5 s: the tour waited for the voice-over's end.
      expect(time("voice playing")).toBeLessThan(time("voice ended"));
      expect(time("voice ended")).toBeLessThanOrEqual(time("count 2 / 3"));
      expect(time("count 2 / 3") - time("voice playing")).toBeGreaterThanOrEqual(VOICE_SECONDS * 1000 - 300);
      expect(log.some(([n]) => n === "voice error")).toBe(false);
      // The counter is written on each redraw: the distinct values in order.
      const counts = log.map(([n]) => n).filter((n) => n.startsWith("count")).filter((n, i, all) => n !== all[i - 1]);
      expect(counts).toEqual(["count 1 / 3", "count 2 / 3", "count 3 / 3"]);
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("pauses on a click on the view but not in its bar, and the bar works by keyboard", async () => {
    const { page, errors } = await open("guided", 375, 740);
    try {
      await page.evaluate(() => (window as any).__playerProbe.services.guided.startGuidedTour());
      await poll(() => page.isVisible("#guidedTourBar")).toBe(true);
      await page.click("#guidedTourCount");
      expect(await page.getAttribute("#guidedTourBar", "class")).toBe("guided-tour-bar");
      await page.mouse.click(187, 300);
      await poll(() => page.getAttribute("#guidedTourBar", "class")).toBe("guided-tour-bar paused");
      expect(await page.getAttribute("#guidedTourPause", "aria-label")).toBe("Continue");
      await shoot(page, "guided-bar-375");
      expect(await axeViolations(page)).toEqual([]);
      // A slow machine may have moved on already: step to a neighbouring stop from wherever it is.
      const at = Number((await page.textContent("#guidedTourCount"))!.split(" / ")[0]);
      await page.focus(at < 3 ? "#guidedTourNext" : "#guidedTourPrev");
      await page.keyboard.press("Enter");
      await poll(() => page.textContent("#guidedTourCount")).toBe(`${at < 3 ? at + 1 : at - 1} / 3`);
      expect(await page.getAttribute("#guidedTourBar", "class")).toBe("guided-tour-bar");
      expect(await page.getAttribute("#guidedTourPause", "aria-label")).toBe("Pause");
      await page.focus("#guidedTourClose");
      await page.keyboard.press("Enter");
      await poll(() => page.isHidden("#guidedTourBar")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

describe("training", () => {
  // Training is on in the tour: the mode choice shows at load, and the visitor picks training there.
  const start = (page: Page) => page.click("#modeChoiceTraining");
  const openScene = (page: Page, id: string) => page.evaluate((sceneId) => (window as any).__tourPlayer.openScene(sceneId), id);

  it("passes one room, fails the other by a first wrong answer, and shows the summary", async () => {
    const { page, errors } = await open("training", 375, 740);
    try {
      expect(await page.isHidden("#trainingStatusPill")).toBe(true);
      await start(page);
      await poll(() => page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Learning");
      expect(await page.textContent("#quizPromptText")).toBe(`Ready for the ${HOSTILE}Lab quiz?`);
      await shoot(page, "quiz-prompt-375");
      await page.click("#quizPromptStart");
      await poll(() => page.isVisible("#quizPanel")).toBe(true);
      expect(await page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Quiz");
      expect(await page.textContent(".quiz-panel-prompt")).toBe(`${HOSTILE}Which gas is stored here?`);
      await shoot(page, "quiz-panel-375");
      expect(await axeViolations(page)).toEqual([]);
      await page.click(`.quiz-panel-option:has-text("Nitrogen")`);
      await poll(() => page.textContent(".quiz-panel-hint")).toBe("Click the correct hotspot in the scene.");
      // The marker of the right hotspot answers.
      await page.click('#overlay [data-hotspot-id="hs-valve"]');
      await poll(() => page.isHidden("#quizPanel")).toBe(true);
      expect(await page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Complete");

      await openScene(page, "scene-c");
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      await page.click("#quizPromptStart");
      await page.click(`.quiz-panel-option:has-text("One")`);
      await page.click(`.quiz-panel-option:has-text("Three")`);
      await poll(() => page.isVisible("#trainingResultsScreen")).toBe(true);
      const feedback = (await page.evaluate(() => (window as any).__guidedLog as Array<[string, number]>)).map(([n]) => n).filter((n) => n.startsWith("feedback"));
      expect(feedback).toEqual([
        "feedback quiz-panel-feedback correct: Correct!",
        "feedback quiz-panel-feedback correct: Right, the valve.",
        "feedback quiz-panel-feedback incorrect: Not quite - try again",
        "feedback quiz-panel-feedback correct: Correct!",
      ]);
      const rows = await page.locator(".training-results-row").evaluateAll((nodes) => nodes.map((n) => `${n.className}|${n.textContent}`));
      expect(rows).toEqual([`training-results-row|${HOSTILE}Lab20/20 ✓`, "training-results-row failed|Store0/10"]);
      expect(await page.textContent("#trainingResultsOverall")).toBe("Overall score: 20/30 (67%)");
      await poll(() => page.evaluate(() => document.activeElement?.id)).toBe("trainingResultsClose");
      await page.waitForTimeout(450);
      await shoot(page, "training-results-375");
      expect(await axeViolations(page)).toEqual([]);
      await page.keyboard.press("Enter");
      await poll(() => page.isHidden("#trainingResultsScreen")).toBe(true);
      // The guided tour cannot start while training is on.
      await poll(() => page.isHidden("#guidedTourToggle")).toBe(true);
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("a skipped room is retaken from the summary and then passed", async () => {
    const { page, errors } = await open("training");
    try {
      await start(page);
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      await page.click("#quizPromptSkip");
      expect(await page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Skipped");
      await openScene(page, "scene-c");
      await page.click("#quizPromptStart");
      await page.click(`.quiz-panel-option:has-text("Three")`);
      await poll(() => page.isVisible("#trainingResultsScreen")).toBe(true);
      expect(await page.locator(".training-results-row").allTextContents()).toEqual([`${HOSTILE}LabSkipped Retake`, "Store10/10 ✓"]);
      expect(await page.textContent("#trainingResultsOverall")).toBe("Overall score: 10/10 (100%)");
      await page.click(".training-results-row .quiz-panel-option");
      await poll(() => page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Learning");
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      await page.click("#quizPromptStart");
      await page.click(`.quiz-panel-option:has-text("Nitrogen")`);
      await poll(() => page.textContent(".quiz-panel-hint")).toBe("Click the correct hotspot in the scene.");
      await page.screenshot({ path: join(shotDir, "quiz-panel-1280-dark.png") });
      // A decoy first: the question completes on the right one, for no points.
      await page.click('#overlay [data-hotspot-id="hs-pump"]');
      await page.click('#overlay [data-hotspot-id="hs-valve"]');
      await poll(() => page.isVisible("#trainingResultsScreen")).toBe(true);
      expect(await page.locator(".training-results-row").allTextContents()).toEqual([`${HOSTILE}Lab10/20`, "Store10/10 ✓"]);
      expect(await page.textContent("#trainingResultsOverall")).toBe("Overall score: 20/30 (67%)");
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});
