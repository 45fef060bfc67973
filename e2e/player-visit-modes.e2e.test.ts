// The welcome page, the guided tour and training mode together in headless Chromium, as a visitor meets
// them: "Watch the guided tour" from a planet page and a plain page starts the tour only once the page is
// gone; the mode choice after the welcome page hides the chrome, turns training on or lets the visitor
// explore, and holds back the automatic start and the kiosk restart; the Enter press lets the
// voice-over and the music play (and a refused voice-over does not hold a tour up); the training
// summary, which shares the welcome page's classes, is looked at beside them in both themes.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type GuidedTour, type Hotspot, type Scene, type TourProject } from "../model";
import { openPlayer } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { seriousAxeViolations as axeViolations } from "./support/axe";
import { servedPages } from "./support/servedPages";
import { asset, STOP_PANORAMAS, writeStopPanoramas, writeTone } from "./support/tourMedia";

const VOICE_SECONDS = 2;
const UNFOLD_MS = 2600;
const shotDir = join(process.cwd(), "build", "screenshots");

const ASSETS = [
  ...STOP_PANORAMAS,
  asset("asset-audio-voice", "voice.ogg", "audio", "audio/ogg"),
  asset("asset-audio-music", "music.ogg", "audio", "audio/ogg"),
];

const info = (id: string, label: string, yaw: number): Hotspot => ({ id, type: "info", label, position: { yaw, pitch: 10 }, description: "About this" }) as Hotspot;

function tourWith(work: string, change: (project: TourProject) => void): TourProject {
  const project = createSampleProject();
  project.id = `visit-modes-${Date.now()}`;
  project.name = "Harbour House";
  project.assets = ASSETS.map((a) => ({ ...a, filePath: join(work, "assets", packageFileName(a)) }));
  const view = { yaw: 30, pitch: 5, fov: 70 };
  project.scenes = [
    {
      id: "scene-a", name: "Atrium", panoramaAssetId: "asset-panorama-a", initialView: view,
      hotspots: [info("hs-valve", "Valve", 20), info("hs-pump", "Pump", 40)],
      quiz: {
        enabled: true,
        passThreshold: 70,
        questions: [
          { type: "multiple-choice", prompt: "Which way is the harbour?", points: 10, options: [{ text: "North", isCorrect: false }, { text: "South", isCorrect: true }] },
          { type: "find-correct", prompt: "Click the valve", points: 10, correctHotspotIds: ["hs-valve"], decoyHotspotIds: ["hs-pump"] },
        ],
      },
    } as Scene,
    { id: "scene-b", name: "Bath", panoramaAssetId: "asset-panorama-b", initialView: view, hotspots: [] } as Scene,
    { id: "scene-c", name: "Cellar", panoramaAssetId: "asset-panorama-c", initialView: view, hotspots: [] } as Scene,
  ];
  project.areas = [];
  project.settings = { ...project.settings, startSceneId: "scene-a" };
  project.viewer = { ...project.viewer, showHint: false };
  project.welcomePage = { enabled: false } as TourProject["welcomePage"];
  project.training = { enabled: false, tourButtonLabel: "", trainingButtonLabel: "" };
  project.guidedTour = { enabled: false, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 };
  change(project);
  return project;
}

function guided(extra: Partial<GuidedTour> = {}): GuidedTour {
  return {
    enabled: true,
    autoStart: false,
    loop: false,
    idleRestartSeconds: 0,
    stops: [
      { id: "stop-1", sceneId: "scene-a", durationSeconds: 1, caption: "The atrium", narrationAssetId: "asset-audio-voice", view: { yaw: 80, pitch: 0, fov: 70 } },
      { id: "stop-2", sceneId: "scene-b", durationSeconds: 1.5, caption: "The bath" },
      { id: "stop-3", sceneId: "scene-c", durationSeconds: 1.5, caption: "The cellar" },
    ],
    ...extra,
  };
}

const welcome = (themeId: string): TourProject["welcomePage"] =>
  ({ enabled: true, themeId, title: "Harbour House", subtitle: "A walk through three floors by the water.", buttonLabel: "" }) as TourProject["welcomePage"];
const training = { enabled: true, tourButtonLabel: "", trainingButtonLabel: "" };

const PAGES: Record<string, (p: TourProject) => void> = {
  "planet-guided": (p) => ((p.welcomePage = welcome("planet")), (p.guidedTour = guided())),
  "minimal-guided": (p) => ((p.welcomePage = welcome("minimal")), (p.guidedTour = guided())),
  "auto-watch": (p) => ((p.welcomePage = welcome("minimal")), (p.guidedTour = guided({ autoStart: true }))),
  "training-auto": (p) => ((p.welcomePage = welcome("cinematic")), (p.training = training), (p.guidedTour = guided({ autoStart: true }))),
  "training-guided": (p) => ((p.welcomePage = welcome("showcase")), (p.training = training), (p.guidedTour = guided())),
  kiosk: (p) => ((p.welcomePage = welcome("branded")), (p.guidedTour = guided({ idleRestartSeconds: 2, loop: true }))),
  "no-gesture": (p) => (p.guidedTour = guided({ autoStart: true })),
  music: (p) => ((p.welcomePage = welcome("photo-backdrop")), (p.viewer = { ...p.viewer, backgroundAudioAssetId: "asset-audio-music" }), (p.guidedTour = guided())),
};

const pages = servedPages(
  "orbisk-visit-modes-",
  async (work) => {
    mkdirSync(join(work, "assets"));
    mkdirSync(shotDir, { recursive: true });
    const file = (a: Asset) => join(work, "assets", packageFileName(a));
    writeStopPanoramas(join(work, "assets"));
    writeTone(file(ASSETS[3]), VOICE_SECONDS);
    writeTone(file(ASSETS[4]), 20, 220);
    for (const [name, change] of Object.entries(PAGES)) writeFileSync(join(work, `${name}.html`), await createProbePlayerPage(tourWith(work, change)));
  },
  // Sound only after a visitor's gesture, as browsers do for a page opened from a link.
  ["--autoplay-policy=user-gesture-required"],
);

const poll = <T>(read: () => T | Promise<T>, timeout = 30_000) => expect.poll(read, { timeout, interval: 50 });

type Entry = [string, number];

/** Opens a page that logs, with times, every change of the modes, the stop counter and the voice-over. */
async function open(name: string, before?: () => void): Promise<{ page: Page; errors: string[]; console: string[] }> {
  const opened = await openPlayer(pages.browser, `${pages.server.url}${name}.html`, () => {
    // Media play as a phone browser lets them: an element plays only once it has been started within a
    // visitor's gesture (desktop Chromium remembers any gesture for the whole page).
    const unlocked = new WeakSet<HTMLMediaElement>();
    const realPlay = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      if (navigator.userActivation.isActive) unlocked.add(this);
      if (!unlocked.has(this)) return Promise.reject(new DOMException("play() can only be initiated by a user gesture.", "NotAllowedError"));
      return realPlay.call(this);
    };
    const entries: Array<[string, number]> = ((window as any).__visitLog = []);
    // Each entry goes to the console too: a test that must not touch the page (a script run by the test
    // counts as a gesture in Chromium) follows the console instead.
    const log = { push: (entry: [string, number]) => (entries.push(entry), console.log(`visit: ${entry[0]}`)) };
    const at = () => Math.round(performance.now());
    // Asked for before a press: once the press's moment has passed, the page itself starts the guided
    // tour, with no gesture of its own.
    let pressed = false;
    const watchGesture = setInterval(() => {
      // A gesture counts from the moment the welcome page has been left (the press that left it).
      if (navigator.userActivation.isActive) pressed ||= (window as any).__playerProbe?.modes.get().welcomeOpen === false;
      else if (pressed && (window as any).__startTourAfterGesture) {
        clearInterval(watchGesture);
        log.push(["gesture expired", at()]);
        (window as any).__playerProbe.services.guided.startGuidedTour();
      }
    }, 50);
    const watch = () => {
      const probe = (window as any).__playerProbe;
      if (!probe) return void setTimeout(watch, 5);
      const s = probe.modes.get();
      log.push([`modes guided=${s.guided} welcome=${s.welcomeOpen} choice=${s.modeChoiceShown} training=${s.trainingActive}`, at()]);
      probe.modes.onChange((state: any, changed: string[]) => {
        for (const key of changed) log.push([`${key}=${state[key]}`, at()]);
      });
      const count = document.getElementById("guidedTourCount");
      if (count) new MutationObserver(() => log.push([`count ${count.textContent}`, at()])).observe(count, { childList: true, characterData: true, subtree: true });
      const voice = document.getElementById("narrationAudio") as HTMLAudioElement;
      const kind = () => (voice.currentSrc.startsWith("data:") ? "silence" : voice.currentSrc ? "voice" : "none");
      for (const type of ["playing", "ended", "error"]) voice.addEventListener(type, () => log.push([`${kind()} ${type}`, at()]));
      const play = voice.play.bind(voice);
      voice.play = () => {
        const started = play();
        const which = kind() === "none" ? (voice.getAttribute("src")?.startsWith("data:") ? "silence" : "voice") : kind();
        started.catch((error: DOMException) => log.push([`${which} refused ${error.name}`, at()]));
        return started;
      };
    };
    watch();
  });
  const lines: string[] = [];
  opened.page.on("console", (message) => lines.push(message.text()));
  if (before) await opened.page.evaluate(before);
  return { ...opened, console: lines };
}

const logOf = (page: Page): Promise<Entry[]> => page.evaluate(() => (window as any).__visitLog);
const firstAt = (log: Entry[], name: string) => log.find(([n]) => n === name)?.[1] ?? NaN;
const modes = (page: Page) => page.evaluate(() => ({ ...(window as any).__playerProbe.modes.get(), lastInputAt: undefined }));

async function scenesReady(page: Page): Promise<void> {
  await page.waitForSelector("#welcomeScreen:not([hidden])", { timeout: 30_000 });
  await page.waitForSelector("#loading[hidden]", { state: "attached", timeout: 60_000 });
}

async function shoot(page: Page, name: string, sizes: Array<[number, number]> = [[1920, 1080], [375, 812]]): Promise<void> {
  for (const [width, height] of sizes) {
    await page.setViewportSize({ width, height });
    for (const theme of ["dark", "light"]) {
      await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
      await page.waitForTimeout(250);
      await page.screenshot({ path: join(shotDir, `visit-${name}-${theme}-${width}.png`) });
    }
  }
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));
  await page.setViewportSize({ width: 1280, height: 720 });
}

describe("watch the guided tour from the welcome page", () => {
  it.each(["planet-guided", "minimal-guided"])("%s: the tour starts only once the page is gone, with its voice-over", async (name) => {
    const { page, errors } = await open(name);
    try {
      await scenesReady(page);
      if (name === "planet-guided") await page.waitForSelector("#tour.welcome-planet", { state: "attached", timeout: 60_000 });
      await page.waitForSelector("#welcomeGuided:not([hidden])");
      // Nothing of the tour runs while the page is up, however long the visitor stays.
      await page.waitForTimeout(1200);
      expect(await modes(page)).toMatchObject({ guided: "off", welcomeOpen: true });
      await page.click("#welcomeGuided");
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().guided)).toBe("playing");
      await poll(() => page.isVisible("#guidedTourBar")).toBe(true);
      expect(await page.textContent("#guidedTourCount")).toBe("1 / 3");
      expect(await page.textContent("#guidedTourTitle")).toBe("Atrium");
      // The first stop is reached: the view turns toward its yaw.
      await poll(() => page.evaluate(() => (window as any).__vrSyncViewHooks.getView().yaw)).toBeGreaterThan(75);
      await page.screenshot({ path: join(shotDir, `visit-${name}-guided-bar-1280-dark.png`) });
      // The press primed the voice-over element; the stop's voice-over plays, and the tour waits for it.
      await poll(() => page.textContent("#guidedTourCount"), 40_000).toBe("2 / 3");
      const log = await logOf(page);
      const revealed = firstAt(log, "welcomeOpen=false");
      const playing = firstAt(log, "guided=playing");
      expect(revealed, JSON.stringify(log)).toBeLessThan(playing);
      expect(log.filter(([n]) => n.includes("refused")), JSON.stringify(log)).toEqual([]);
      expect(firstAt(log, "voice playing")).toBeGreaterThan(playing);
      expect(firstAt(log, "voice ended")).toBeLessThanOrEqual(firstAt(log, "count 2 / 3"));
      // The press itself played the element once (a moment of silence), before any voice-over.
      expect(firstAt(log, "silence playing"), JSON.stringify(log)).toBeLessThan(firstAt(log, "voice playing"));
      // Only a voice-over end moves on: the state never paused, nothing failed.
      expect(log.some(([n]) => n === "guided=paused")).toBe(false);
      expect(log.some(([n]) => n.endsWith(" error"))).toBe(false);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("planet page: the tour waits for the whole unrolling", async () => {
    const { page, errors } = await open("planet-guided");
    try {
      await page.waitForSelector("#tour.welcome-planet", { state: "attached", timeout: 60_000 });
      await page.waitForSelector("#welcomeGuided:not([hidden])");
      await shoot(page, "welcome-planet");
      const pressedAt = await page.evaluate(() => performance.now());
      await page.click("#welcomeGuided");
      // While the planet unrolls the tour is still covered and the guided tour has not started.
      await page.waitForTimeout(800);
      expect(await modes(page)).toMatchObject({ guided: "off", welcomeOpen: true });
      expect(await page.evaluate(() => document.getElementById("tour")!.classList.contains("welcome-planet"))).toBe(true);
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().guided)).toBe("playing");
      const log = await logOf(page);
      expect(firstAt(log, "welcomeOpen=false") - pressedAt).toBeGreaterThanOrEqual(UNFOLD_MS - 100);
      expect(firstAt(log, "guided=playing")).toBeGreaterThan(firstAt(log, "welcomeOpen=false"));
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("with training on, the mode choice comes first and choosing to explore does not pause the tour", async () => {
    const { page, errors } = await open("training-guided");
    try {
      await scenesReady(page);
      await page.waitForSelector("#welcomeGuided:not([hidden])");
      await page.click("#welcomeGuided");
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().modeChoiceShown), 40_000).toBe(true);
      expect(await modes(page)).toMatchObject({ guided: "off", welcomeOpen: false });
      await page.waitForTimeout(800);
      expect((await modes(page)).guided).toBe("off");
      await page.click("#modeChoiceTour");
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().guided)).toBe("playing");
      await poll(() => page.textContent("#guidedTourCount"), 40_000).toBe("2 / 3");
      const log = await logOf(page);
      expect(firstAt(log, "guided=playing")).toBeGreaterThan(firstAt(log, "modeChoiceShown=false"));
      expect(log.some(([n]) => n === "guided=paused"), JSON.stringify(log)).toBe(false);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("with autoStart as well, the tour starts once: the button does not start it over", async () => {
    const { page, errors } = await open("auto-watch");
    try {
      await scenesReady(page);
      await page.waitForSelector("#welcomeGuided:not([hidden])");
      await page.click("#welcomeGuided");
      await poll(() => page.textContent("#guidedTourCount"), 40_000).toBe("2 / 3");
      const log = await logOf(page);
      expect(log.filter(([n]) => n === "voice playing"), JSON.stringify(log)).toHaveLength(1);
      expect(log.filter(([n]) => n === "guided=playing")).toHaveLength(1);
      expect(log.filter(([n]) => n === "count 1 / 3").length).toBeLessThanOrEqual(2);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

describe("the mode choice", () => {
  it("hides the chrome, holds back the automatic start, and Start Training offers the room's quiz", async () => {
    const { page, errors } = await open("training-auto");
    try {
      await scenesReady(page);
      await page.keyboard.press("Enter");
      await page.waitForSelector("#modeChoiceScreen:not([hidden])", { timeout: 30_000 });
      expect(await modes(page)).toMatchObject({ modeChoiceShown: true, welcomeOpen: false, guided: "off", trainingActive: false });
      await page.waitForTimeout(1200);
      expect((await modes(page)).guided).toBe("off");
      expect(await page.evaluate(() => (window as any).__playerProbe.services.chrome.isChromeVisible())).toBe(false);
      for (const id of ["#sceneMenu", "#guidedTourToggle", "#quizPrompt", "#trainingStatusPill", "#guidedTourBar"]) expect(await page.isVisible(id), id).toBe(false);
      await page.click("#modeChoiceTraining");
      await poll(() => page.isVisible("#quizPrompt")).toBe(true);
      expect(await modes(page)).toMatchObject({ modeChoiceShown: false, trainingActive: true, guided: "off" });
      expect(await page.textContent("#quizPromptText")).toBe("Ready for the Atrium quiz?");
      expect(await page.textContent("#trainingStatusPill")).toBe("Room 1 of 3 · Learning");
      // Training holds the guided tour: it never starts by itself, and its toggle is gone.
      await page.waitForTimeout(1200);
      expect((await modes(page)).guided).toBe("off");
      expect(await page.isVisible("#guidedTourToggle")).toBe(false);

      // A failed room: the first answer is wrong, the hotspot question is right.
      await page.click("#quizPromptStart");
      await page.click('.quiz-panel-option:has-text("North")');
      await page.click('.quiz-panel-option:has-text("South")');
      await poll(() => page.textContent(".quiz-panel-hint")).toBe("Click the correct hotspot in the scene.");
      // A real mouse: the pointer rests on the hotspot (its hover must not cover it with a panel), then clicks.
      const valve = (await page.locator('#overlay [data-hotspot-id="hs-valve"]').boundingBox())!;
      await page.mouse.move(valve.x + valve.width / 2, valve.y + valve.height / 2);
      await page.waitForTimeout(400);
      expect(await page.isVisible("#message")).toBe(false);
      await page.click('#overlay [data-hotspot-id="hs-valve"]');
      await poll(() => page.isVisible("#trainingResultsScreen")).toBe(true);
      expect(await page.locator(".training-results-row").evaluateAll((nodes) => nodes.map((n) => `${n.className}|${n.textContent}`))).toEqual([
        "training-results-row failed|Atrium10/20",
      ]);
      expect(await page.textContent("#trainingResultsOverall")).toBe("Overall score: 10/20 (50%)");
      await page.waitForTimeout(500);
      // The summary shares the welcome page's classes: its rows fill the card, its button sits at the end.
      for (const [width, height] of [[1920, 1080], [375, 812]]) {
        await page.setViewportSize({ width, height });
        const box = await page.evaluate(() => {
          const rect = (s: string) => document.querySelector(s)!.getBoundingClientRect();
          const content = rect("#trainingResultsScreen .training-results-content");
          const row = rect(".training-results-row");
          const done = rect("#trainingResultsClose");
          const heading = rect("#trainingResultsScreen h1");
          const pad = parseFloat(getComputedStyle(document.querySelector("#trainingResultsScreen .training-results-content")!).paddingRight);
          return { contentRight: content.right - pad, contentLeft: content.left + parseFloat(getComputedStyle(document.querySelector("#trainingResultsScreen .training-results-content")!).paddingLeft), rowLeft: row.left, rowRight: row.right, doneRight: done.right, headingLeft: heading.left, fitsWidth: content.width <= innerWidth };
        });
        expect(box.fitsWidth).toBe(true);
        expect(Math.abs(box.rowLeft - box.contentLeft), JSON.stringify(box)).toBeLessThan(2);
        expect(Math.abs(box.rowRight - box.contentRight), JSON.stringify(box)).toBeLessThan(2);
        expect(Math.abs(box.headingLeft - box.contentLeft), JSON.stringify(box)).toBeLessThan(2);
        expect(Math.abs(box.doneRight - box.contentRight), JSON.stringify(box)).toBeLessThan(2);
      }
      for (const theme of ["dark", "light"]) {
        await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
        expect(await axeViolations(page), `summary in the ${theme} theme`).toEqual([]);
      }
      await shoot(page, "training-results");
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("Explore Tour dismisses it, and then the automatic start runs", async () => {
    const { page, errors } = await open("training-auto");
    try {
      await scenesReady(page);
      await page.click("#welcomeEnter");
      await page.waitForSelector("#modeChoiceScreen:not([hidden])", { timeout: 30_000 });
      await page.waitForTimeout(1000);
      expect((await modes(page)).guided).toBe("off");
      await shoot(page, "mode-choice", [[1920, 1080]]);
      await page.click("#modeChoiceTour");
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().guided)).toBe("playing");
      await poll(() => page.evaluate(() => document.getElementById("modeChoiceScreen")!.hidden)).toBe(true);
      expect(await modes(page)).toMatchObject({ modeChoiceShown: false, trainingActive: false });
      expect(await page.isVisible("#quizPrompt")).toBe(false);
      await poll(() => page.textContent("#guidedTourCount"), 40_000).toBe("2 / 3");
      const log = await logOf(page);
      expect(firstAt(log, "guided=playing")).toBeGreaterThan(firstAt(log, "modeChoiceShown=false"));
      expect(log.some(([n]) => n === "guided=paused")).toBe(false);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

describe("kiosk restart and gated media", () => {
  it("the idle restart waits while the welcome page is open, and runs once it is left", async () => {
    const { page, errors } = await open("kiosk");
    try {
      await scenesReady(page);
      // Well past the 2 s idle time with nobody touching the page.
      await page.waitForTimeout(4500);
      expect(await modes(page)).toMatchObject({ guided: "off", welcomeOpen: true });
      await shoot(page, "welcome-branded", [[1920, 1080]]);
      await page.keyboard.press("Enter");
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().welcomeOpen)).toBe(false);
      await poll(() => page.evaluate(() => (window as any).__playerProbe.modes.get().guided), 30_000).toBe("playing");
      const log = await logOf(page);
      // The restart counts its idle time from the Enter press, not from the page load.
      expect(firstAt(log, "guided=playing") - firstAt(log, "welcomeOpen=false")).toBeGreaterThanOrEqual(1800);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("a tour that starts without any gesture carries on silently when its voice-over is refused", async () => {
    const { page, errors, console: lines } = await open("no-gesture");
    try {
      // Nothing touches the page until the tour has moved on by itself.
      await poll(() => lines.includes("visit: count 2 / 3"), 60_000).toBe(true);
      const log = await logOf(page);
      expect(log.some(([n]) => n === "voice refused NotAllowedError"), JSON.stringify(log)).toBe(true);
      expect(log.some(([n]) => n === "voice playing")).toBe(false);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("the Enter press primes the voice-over element: a tour started long after it still speaks", async () => {
    const { page, errors, console: lines } = await open("minimal-guided");
    try {
      await scenesReady(page);
      await page.evaluate(() => ((window as any).__startTourAfterGesture = true));
      await page.click("#welcomeEnter");
      // The press's moment passes (Chromium keeps it 5 s), the page starts the tour by itself; only the
      // primed element may still play. The test does not touch the page meanwhile.
      await poll(() => lines.includes("visit: count 2 / 3"), 60_000).toBe(true);
      const log = await logOf(page);
      expect(firstAt(log, "gesture expired")).toBeLessThanOrEqual(firstAt(log, "guided=playing"));
      expect(firstAt(log, "voice playing"), JSON.stringify(log)).toBeGreaterThan(firstAt(log, "guided=playing"));
      expect(firstAt(log, "voice ended") - firstAt(log, "voice playing")).toBeGreaterThanOrEqual(VOICE_SECONDS * 1000 - 300);
      expect(log.filter(([n]) => n.includes("refused"))).toEqual([]);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("the Enter press starts the music, the voice-over turns it down, and a visitor who muted keeps silence", async () => {
    const { page, errors } = await open("music");
    try {
      await scenesReady(page);
      const music = () => page.evaluate(() => { const a = document.getElementById("backgroundAudio") as HTMLAudioElement; return { paused: a.paused, volume: a.volume }; });
      expect((await music()).paused).toBe(true);
      await page.focus("#welcomeGuided");
      await page.keyboard.press("Enter");
      await poll(() => music()).toEqual({ paused: false, volume: 0.12 });
      await poll(() => page.textContent("#guidedTourCount"), 40_000).toBe("2 / 3");
      expect(await music()).toEqual({ paused: false, volume: 0.45 });
      const log = await logOf(page);
      expect(firstAt(log, "voice playing")).toBeGreaterThan(0);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
    const muted = await open("music", () => localStorage.setItem("lumoraAudioMuted", "1"));
    try {
      await muted.page.reload({ waitUntil: "domcontentloaded" });
      await scenesReady(muted.page);
      await muted.page.keyboard.press("Enter");
      await poll(() => muted.page.evaluate(() => (window as any).__playerProbe.modes.get().welcomeOpen)).toBe(false);
      await muted.page.waitForTimeout(800);
      expect(await muted.page.evaluate(() => (document.getElementById("backgroundAudio") as HTMLAudioElement).paused)).toBe(true);
      expect(muted.errors).toEqual([]);
    } finally {
      await muted.page.close();
    }
  });
});
