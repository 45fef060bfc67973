// A round trip through packaging: a stored project with a guided tour (with a voice-over), training
// quizzes and a floor plan is packaged by package-tour, and the written folder, served over http,
// shows the floor-plan pins, plays the guided tour to its end and lets a visitor pass the training.
// The mode choice is used when the page shows it; otherwise training is turned on through the probe.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSampleProject, toStoredForm, type Asset, type Hotspot, type Scene, type TourProject } from "../model";
import { PALETTE_A, PALETTE_B, plainPalette, writePanorama } from "./fixtures/panoramas";
import { launchChromium, openPlayer, waitForPanorama } from "./fixtures/playerBrowser";
import { withProbeRuntime } from "./fixtures/probePage";
import { startStaticServer, type StaticServer } from "./fixtures/staticServer";

const tool = resolve("build/tools/package-tour.mjs");
let work: string;
let browser: Browser;
let server: StaticServer;

const asset = (id: string, name: string, kind: Asset["kind"], mimeType: string): Asset => ({ id, name, kind, mimeType, relativePath: `assets/${name}` });
const scene = (id: string, name: string, panoramaAssetId: string, hotspots: Hotspot[], quiz?: Scene["quiz"]): Scene => ({
  id, name, panoramaAssetId, hotspots, initialView: { yaw: 0, pitch: 0, fov: 75 }, ...(quiz ? { quiz } : {}),
});
const link = (id: string, target: string, yaw: number): Hotspot => ({ id, type: "navigation", label: "Go", position: { yaw, pitch: -10 }, targetSceneId: target }) as Hotspot;

beforeAll(async () => {
  // The tool carries the runtime as built now.
  execFileSync("node", ["scripts/build-tools.mjs"], { stdio: "inherit" });
  work = mkdtempSync(join(tmpdir(), "orbisk-guided-package-"));
  const folder = join(work, "Plant Tour");
  mkdirSync(join(folder, "assets"), { recursive: true });
  writePanorama(join(folder, "assets", "hall.jpg"), 1024, 512, PALETTE_A);
  writePanorama(join(folder, "assets", "floor.jpg"), 1024, 512, PALETTE_B);
  writePanorama(join(folder, "assets", "yard.jpg"), 1024, 512, plainPalette("#475569"));
  writePanorama(join(folder, "assets", "plan.jpg"), 400, 300, plainPalette("#e2e8f0"));
  execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=1.5", "-c:a", "libopus", "-b:a", "32k", join(folder, "assets", "welcome voice.ogg")]);

  const project: TourProject = createSampleProject();
  project.id = `guided-package-${Date.now()}`;
  project.name = "Plant tour";
  project.assets = [
    asset("asset-panorama-hall", "hall.jpg", "panorama", "image/jpeg"),
    asset("asset-panorama-floor", "floor.jpg", "panorama", "image/jpeg"),
    asset("asset-panorama-yard", "yard.jpg", "panorama", "image/jpeg"),
    asset("asset-floorplan-plan", "plan.jpg", "floorplan", "image/jpeg"),
    asset("asset-audio-voice", "welcome voice.ogg", "audio", "audio/ogg"),
  ];
  project.scenes = [
    scene("scene-hall", "Hall", "asset-panorama-hall", [link("to-floor", "scene-floor", 20)], {
      enabled: true,
      questions: [{ type: "multiple-choice", prompt: "Where do visitors sign in?", points: 10, options: [{ text: "At the desk", isCorrect: true }, { text: "Outside", isCorrect: false }] }],
    }),
    scene("scene-floor", "Floor", "asset-panorama-floor", [link("to-yard", "scene-yard", 20)], {
      enabled: true,
      questions: [{ type: "read-confirm", prompt: "Read the safety sign", points: 5 }],
    }),
    scene("scene-yard", "Yard", "asset-panorama-yard", []),
  ];
  project.areas = [];
  project.settings = { ...project.settings, startSceneId: "scene-hall" };
  project.floorplans = [
    {
      id: "plan-ground", name: "Ground floor", assetId: "asset-floorplan-plan", pinStyle: "number",
      markers: [
        { id: "m-hall", label: "", sceneId: "scene-hall", x: 0.2, y: 0.5 },
        { id: "m-floor", label: "", sceneId: "scene-floor", x: 0.5, y: 0.4 },
        { id: "m-yard", label: "", sceneId: "scene-yard", x: 0.8, y: 0.6 },
      ],
    },
  ] as TourProject["floorplans"];
  project.training = { enabled: true, tourButtonLabel: "Explore Tour", trainingButtonLabel: "Start Training" };
  project.welcomePage = { ...project.welcomePage, enabled: false };
  project.guidedTour = {
    enabled: true, autoStart: false, loop: false, idleRestartSeconds: 0,
    stops: [
      { id: "stop-hall", sceneId: "scene-hall", durationSeconds: 1, caption: "The hall", narrationAssetId: "asset-audio-voice" },
      { id: "stop-floor", sceneId: "scene-floor", durationSeconds: 1, caption: "The floor" },
      { id: "stop-yard", sceneId: "scene-yard", durationSeconds: 1 },
    ],
  };
  writeFileSync(join(folder, "project.json"), JSON.stringify(toStoredForm(project), null, 2));

  const out = join(work, "out");
  const run = spawnSync("node", [tool, join(folder, "project.json"), out], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`package-tour failed: ${run.stderr}`);
  const page = readFileSync(join(out, "index.html"), "utf8");
  writeFileSync(join(out, "index.html"), await withProbeRuntime(page));
  server = await startStaticServer(out);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const poll = <T>(read: () => T | Promise<T>, timeout = 30_000) => expect.poll(read, { timeout, interval: 50 });

/** Opens the package; answers the mode choice when the page asks. */
async function openPackage(mode: "tour" | "training"): Promise<{ page: Page; errors: string[] }> {
  const opened = await openPlayer(browser, `${server.url}index.html`);
  const { page } = opened;
  await waitForPanorama(page);
  await page.waitForTimeout(300);
  if (await page.isVisible("#modeChoiceScreen")) {
    await page.click(mode === "tour" ? "#modeChoiceTour" : "#modeChoiceTraining");
    await poll(() => page.isHidden("#modeChoiceScreen")).toBe(true);
  } else if (mode === "training") {
    await page.evaluate(() => (window as any).__playerProbe.services.training.setTrainingMode(true));
  }
  return opened;
}

describe("a packaged tour", () => {
  it("shows the floor-plan pins and plays the guided tour with its voice-over to the end", async () => {
    const { page, errors } = await openPackage("tour");
    try {
      await poll(() => page.isVisible(".floor-minimap")).toBe(true);
      expect(await page.locator(".floor-minimap .floor-plan-pin").count()).toBe(3);
      await page.click("#guidedTourToggle");
      await poll(() => page.textContent("#guidedTourCaption")).toBe("The hall");
      await poll(() => page.evaluate(() => decodeURIComponent((document.getElementById("narrationAudio") as HTMLAudioElement).currentSrc))).toMatch(/welcome voice\.ogg$/);
      await poll(() => page.textContent("#guidedTourCount")).toBe("2 / 3");
      await poll(() => page.textContent("#guidedTourCount")).toBe("3 / 3");
      await poll(() => page.isHidden("#guidedTourBar")).toBe(true);
      await poll(() => page.textContent("#tourToast")).toBe("End of the guided tour - look around freely");
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("lets a visitor pass the training and shows the summary", async () => {
    const { page, errors } = await openPackage("training");
    try {
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      await poll(() => page.isHidden("#guidedTourToggle")).toBe(true);
      await page.click("#quizPromptStart");
      await page.click('.quiz-panel-option:has-text("At the desk")');
      await poll(() => page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Complete");
      // Walk on through the navigation hotspot, as a visitor does.
      await page.click('#overlay [data-hotspot-id="to-floor"]');
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      await page.click("#quizPromptStart");
      expect(await page.textContent(".quiz-panel-hint")).toBe("Review this room, then confirm.");
      await page.click('.quiz-panel-option:has-text("Got it")');
      await poll(() => page.isVisible("#trainingResultsScreen")).toBe(true);
      expect(await page.locator(".training-results-row").allTextContents()).toEqual(["Hall10/10 ✓", "Floor5/5 ✓"]);
      expect(await page.textContent("#trainingResultsOverall")).toBe("Overall score: 15/15 (100%)");
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});
