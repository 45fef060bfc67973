// @vitest-environment happy-dom
// Training rooms with the page's own elements and fake timers: the prompt, each question type, scoring
// by first answers (a room that fails), no double scoring, the summary and its fade, and VR.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Hotspot, QuizQuestion, Scene, TourProject } from "../../model";
import { createModes } from "../core/modes";
import { createTraining, QUIZ_NEXT_DELAY_MS, SUMMARY_HIDE_MS } from "./quiz";

const HOSTILE = '<img src=x onerror="window.__injected=1">';
const hotspot = (id: string, label = id.toUpperCase()): Hotspot => ({ id, type: "info", label, position: { yaw: 0, pitch: 0 } }) as Hotspot;
const room = (id: string, questions: QuizQuestion[] | null, passThreshold?: number): Scene => ({
  id,
  name: id === "lab" ? `${HOSTILE}Lab` : id,
  panoramaAssetId: "p",
  hotspots: ["a", "b", "c", "d", "x"].map((h) => hotspot(`${id}-${h}`)),
  ...(questions ? { quiz: { enabled: true, questions, ...(passThreshold !== undefined ? { passThreshold } : {}) } } : {}),
});
const choice = (points: number, correct = 1, extra: Partial<QuizQuestion> = {}): QuizQuestion => ({
  type: "multiple-choice",
  prompt: `${HOSTILE}Pick`,
  points,
  options: [0, 1, 2].map((i) => ({ text: i === correct ? `${HOSTILE}right` : `wrong ${i}`, isCorrect: i === correct })),
  ...extra,
});

function setUp(scenes: Scene[]) {
  document.body.innerHTML = `
    <button id="pill" hidden></button>
    <div id="prompt" hidden><span id="promptText"></span><button id="start">Take Quiz</button><button id="skip">Skip</button></div>
    <div id="panel" hidden></div>
    <div id="summary" hidden><div id="list"></div><div id="overall"></div><button id="done">Done</button></div>
    <div id="choice" hidden></div>
    <div id="overlay">${scenes.flatMap((s) => s.hotspots).map((h) => `<div data-hotspot-id="${h.id}"></div>`).join("")}</div>`;
  // Buttons and plain elements alike (a button is an element too).
  const $ = (id: string) => document.getElementById(id) as HTMLButtonElement;
  const modes = createModes();
  let current: Scene | null = scenes[0];
  const training = createTraining({
    project: { scenes } as unknown as TourProject,
    modes,
    activeScene: () => current,
    openScene: (id) => enter(id),
    elements: {
      pill: $("pill"), prompt: $("prompt"), promptText: $("promptText"), promptStart: $("start"), promptSkip: $("skip"),
      panel: $("panel"), summary: $("summary"), summaryList: $("list"), summaryOverall: $("overall"), summaryClose: $("done"),
      modeChoice: $("choice"), overlay: $("overlay"),
    },
  });
  // What the player does on a scene change: clear the old room's quiz, then offer the new one's.
  function enter(id: string) {
    training.resetQuizUiForNewScene();
    current = scenes.find((s) => s.id === id)!;
    training.maybeShowRoomQuizPrompt();
  }
  const click = (target: string | HTMLElement) => (typeof target === "string" ? $(target) : target).click();
  const options = () => [...document.querySelectorAll<HTMLButtonElement>("#panel .quiz-panel-option")];
  const hit = (id: string) => training.handleQuizHotspotClick(hotspot(id));
  const next = () => vi.advanceTimersByTime(QUIZ_NEXT_DELAY_MS);
  const rows = () => [...document.querySelectorAll("#list .training-results-row")].map((row) => `${row.className}|${row.textContent}`);
  return { training, modes, $, enter, click, options, hit, next, rows, visible: (id: string) => !$(id).hidden };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("training rooms", () => {
  it("stays out of sight until training mode is on, then offers the room's quiz", () => {
    const t = setUp([room("lab", [choice(10)]), room("hall", null)]);
    t.training.maybeShowRoomQuizPrompt();
    expect([t.visible("pill"), t.visible("prompt")]).toEqual([false, false]);
    t.training.setTrainingMode(true);
    expect(t.$("pill").textContent).toBe("Room 1 of 2 · Learning");
    expect(t.$("promptText").textContent).toBe(`Ready for the ${HOSTILE}Lab quiz?`);
    t.enter("hall");
    expect([t.$("pill").textContent, t.visible("prompt")]).toEqual(["Room 2 of 2 · Learning", false]);
  });

  it("passes a room answered right first time: 10 + 20 of 30 at threshold 80, the summary opens by itself", () => {
    const t = setUp([room("lab", [choice(10), choice(20, 2)], 80), room("hall", null), room("yard", [{ type: "read-confirm", prompt: "Read", points: 5, hotspotId: "yard-a" }])]);
    t.training.setTrainingMode(true);
    t.click("start");
    expect(t.$("pill").textContent).toBe("Room 1 of 3 · Quiz");
    expect(t.$("panel").querySelector(".quiz-panel-prompt")!.textContent).toBe(`${HOSTILE}Pick`);
    expect(t.options().map((o) => o.textContent)).toEqual(["wrong 0", `${HOSTILE}right`, "wrong 2"]);
    t.click(t.options()[1]);
    expect(t.$("panel").textContent).toBe("Correct!");
    t.next();
    t.click(t.options()[2]);
    t.next();
    expect(t.training.results().get("lab")).toEqual({ status: "passed", score: 30, total: 30 });
    expect([t.visible("panel"), t.$("pill").textContent]).toEqual([false, "Room 1 of 3 · Complete"]);
    expect(t.visible("summary")).toBe(false);
    t.enter("yard");
    t.click("start");
    expect(t.$("panel").querySelector(".quiz-panel-hint")!.textContent).toBe('Open "YARD-A" then confirm.');
    t.click(t.options()[0]);
    t.next();
    expect(t.visible("summary")).toBe(true);
    expect(t.rows()).toEqual([`training-results-row|${HOSTILE}Lab30/30 ✓`, "training-results-row|yard5/5 ✓"]);
    expect(t.$("overall").textContent).toBe("Overall score: 35/35 (100%)");
    expect(document.querySelector("img")).toBeNull();
  });

  it("fails a room whose questions were first answered wrong: late right answers complete with no points", () => {
    const seq: QuizQuestion = { type: "sequence", prompt: "Order", points: 10, sequenceHotspotIds: ["lab-a", "lab-b", "lab-c"], feedbackIncorrect: "Not that one" };
    const find: QuizQuestion = { type: "find-correct", prompt: "Find", points: 10, correctHotspotIds: ["lab-d"], decoyHotspotIds: ["lab-x"] };
    const t = setUp([room("lab", [choice(10, 1, { feedbackIncorrect: "Try again" }), seq, find], 70)]);
    t.training.setTrainingMode(true);
    t.click("start");
    t.click(t.options()[0]);
    expect(t.options()[0].classList.contains("quiz-panel-option-incorrect")).toBe(true);
    expect(t.$("panel").querySelector(".quiz-panel-feedback.incorrect")!.textContent).toBe("Try again");
    vi.advanceTimersByTime(1600);
    expect(t.$("panel").querySelector(".quiz-panel-feedback")).toBeNull();
    expect(t.options()[0].classList.contains("quiz-panel-option-incorrect")).toBe(false);
    t.click(t.options()[1]);
    t.next();
    expect(t.training.quizScore()).toEqual({ score: 0, total: 30, index: 1 });
    // Sequence A, C: wrong, A is kept; then B, C completes, with no points for the slip.
    expect([t.hit("lab-a"), t.hit("lab-c")]).toEqual([true, true]);
    expect(document.querySelector('[data-hotspot-id="lab-c"]')!.classList.contains("quiz-pulse-incorrect")).toBe(true);
    expect(t.$("panel").textContent).toContain("Not that one");
    expect([t.hit("lab-d"), t.hit("lab-b"), t.hit("lab-c")]).toEqual([false, true, true]);
    t.next();
    // Find-correct: hotspots in neither list act normally; a decoy first forfeits the points.
    expect(t.hit("lab-a")).toBe(false);
    expect([t.hit("lab-x"), t.hit("lab-d")]).toEqual([true, true]);
    t.next();
    expect(t.training.results().get("lab")).toEqual({ status: "failed", score: 0, total: 30 });
    expect(t.rows()).toEqual([`training-results-row failed|${HOSTILE}Lab0/30`]);
    expect(t.$("overall").textContent).toBe("Overall score: 0/30 (0%)");
  });

  it("scores a completed question once, however often it is clicked before the next one", () => {
    const seq: QuizQuestion = { type: "sequence", prompt: "Order", points: 10, sequenceHotspotIds: ["lab-a", "lab-b"] };
    const t = setUp([room("lab", [seq, choice(5)])]);
    t.training.setTrainingMode(true);
    t.click("start");
    t.hit("lab-a");
    t.hit("lab-b");
    // Clicks during the wait are taken and do nothing.
    expect([t.hit("lab-b"), t.hit("lab-a")]).toEqual([true, true]);
    expect(t.training.quizScore()!.score).toBe(10);
    t.next();
    expect(t.training.quizScore()).toEqual({ score: 10, total: 15, index: 1 });
    const right = t.options()[1];
    right.click();
    right.click();
    t.next();
    expect(t.training.results().get("lab")).toEqual({ status: "passed", score: 15, total: 15 });
  });

  it("abandons a quiz left mid-way: the waiting step does not bring it into the next room", () => {
    const t = setUp([room("lab", [choice(10), choice(10)]), room("hall", [choice(5)])]);
    t.training.setTrainingMode(true);
    t.click("start");
    t.click(t.options()[1]);
    t.enter("hall");
    t.next();
    expect([t.visible("panel"), t.visible("prompt"), t.$("promptText").textContent]).toEqual([false, true, "Ready for the hall quiz?"]);
    expect(t.training.results().has("lab")).toBe(false);
  });

  it("skips a room, shows Retake in the summary, and a retake offers the quiz again", () => {
    const t = setUp([room("lab", [choice(10)]), room("hall", [choice(5)])]);
    t.training.setTrainingMode(true);
    t.click("skip");
    expect(t.$("pill").textContent).toBe("Room 1 of 2 · Skipped");
    t.click("pill");
    expect(t.rows()).toEqual([`training-results-row skipped|${HOSTILE}LabSkipped Retake`, "training-results-row|hallNot started"]);
    expect(t.$("overall").textContent).toBe("No quizzes completed yet.");
    t.enter("hall");
    t.click("start");
    t.click(t.options()[1]);
    t.next();
    expect(t.$("overall").textContent).toBe("Overall score: 5/5 (100%)");
    (document.querySelector("#list .quiz-panel-option") as HTMLButtonElement).click();
    expect(t.visible("summary")).toBe(false);
    expect([t.$("pill").textContent, t.visible("prompt")]).toEqual(["Room 1 of 2 · Learning", true]);
  });

  it("keeps a summary opened again within the fade of the last one", () => {
    const t = setUp([room("lab", [choice(10)])]);
    t.training.setTrainingMode(true);
    t.click("pill");
    t.click("done");
    expect(t.$("summary").classList.contains("dismissed")).toBe(true);
    vi.advanceTimersByTime(SUMMARY_HIDE_MS / 2);
    t.click("pill");
    vi.advanceTimersByTime(SUMMARY_HIDE_MS * 2);
    expect([t.visible("summary"), t.$("summary").classList.contains("dismissed")]).toEqual([true, false]);
    t.click("done");
    vi.advanceTimersByTime(SUMMARY_HIDE_MS);
    expect(t.visible("summary")).toBe(false);
  });
});

describe("training in VR", () => {
  it("hides what showed, takes no hotspot answers, shows nothing from timers, and re-checks the prompt on return", () => {
    const seq: QuizQuestion = { type: "sequence", prompt: "Order", points: 10, sequenceHotspotIds: ["lab-a"] };
    const t = setUp([room("lab", [choice(10), seq]), room("hall", [choice(5)])]);
    t.training.setTrainingMode(true);
    t.click("start");
    t.click(t.options()[1]);
    // VR begins during the wait for the next question: it must not show the panel in the headset.
    t.modes.set({ vrActive: true });
    t.training.suspendTrainingUiForVr();
    t.next();
    expect(t.visible("panel")).toBe(false);
    expect(t.hit("lab-a")).toBe(false);
    t.modes.set({ vrActive: false });
    t.training.resumeTrainingUiAfterVr();
    expect([t.visible("panel"), t.$("panel").querySelector(".quiz-panel-hint")!.textContent]).toEqual([true, "Click the hotspots in the correct order."]);
    // The room changes inside VR: on the way out the new room's prompt shows though it never showed before.
    t.modes.set({ vrActive: true });
    t.training.suspendTrainingUiForVr();
    t.enter("hall");
    expect(t.visible("prompt")).toBe(false);
    t.modes.set({ vrActive: false });
    t.training.resumeTrainingUiAfterVr();
    t.training.resumeTrainingUiAfterVr();
    expect([t.visible("prompt"), t.visible("panel")]).toEqual([true, false]);
  });
});
