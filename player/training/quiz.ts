// Training mode: each scene is a room that may carry a quiz. The room prompt, the quiz panel with its
// questions, hotspot answers, scoring, the status pill and the summary of every room. Page elements and
// the scene opener come in through `TrainingDeps`; timers are the page's (fake ones in tests).
//
// Scoring: a question earns its points only when its first answer is right (multiple choice: the first
// option chosen; sequence: no wrong hotspot on the way; find-correct: no decoy before a correct one). A
// later right answer still completes it, with no points, so a room can fall below its threshold.
import type { Hotspot, QuizQuestion, Scene, TourProject } from "../../model";
import type { PlayerModes } from "../core/modes";

export const QUIZ_NEXT_DELAY_MS = 1100;
export const QUIZ_FLASH_MS = 700;
export const QUIZ_FEEDBACK_MS = 1600;
export const SUMMARY_HIDE_MS = 420;
export const DEFAULT_PASS_THRESHOLD = 70;

export type RoomStatus = "passed" | "failed" | "skipped";
export interface RoomResult {
  status: RoomStatus;
  score: number;
  total: number;
}

export interface TrainingElements {
  pill: HTMLButtonElement | null;
  prompt: HTMLElement | null;
  promptText: HTMLElement | null;
  promptStart: HTMLButtonElement | null;
  promptSkip: HTMLButtonElement | null;
  panel: HTMLElement | null;
  summary: HTMLElement | null;
  summaryList: HTMLElement | null;
  summaryOverall: HTMLElement | null;
  summaryClose: HTMLButtonElement | null;
  /** The mode-choice page (hidden while in VR when it showed). */
  modeChoice: HTMLElement | null;
  /** Where hotspot elements live (found by `data-hotspot-id`). */
  overlay: HTMLElement | null;
}

export interface TrainingDeps {
  project: TourProject;
  modes: PlayerModes;
  elements: TrainingElements;
  activeScene(): Scene | null;
  openScene(sceneId: string): void;
}

export function sceneHasQuiz(scene: Scene | undefined | null): boolean {
  return Boolean(scene?.quiz && scene.quiz.enabled === true && Array.isArray(scene.quiz.questions) && scene.quiz.questions.length > 0);
}

const pointsOf = (question: QuizQuestion) => {
  const points = Number(question.points);
  return Number.isFinite(points) && points > 0 ? points : 0;
};

export function sceneTotalPoints(scene: Scene): number {
  return sceneHasQuiz(scene) ? scene.quiz!.questions.reduce((sum, question) => sum + pointsOf(question), 0) : 0;
}

export function passThreshold(scene: Scene): number {
  const value = Number(scene.quiz?.passThreshold);
  return scene.quiz?.passThreshold !== undefined && Number.isFinite(value) ? value : DEFAULT_PASS_THRESHOLD;
}

export function roomPercent(score: number, total: number): number {
  return total > 0 ? Math.round((100 * score) / total) : 100;
}

const list = (value: unknown): string[] => (Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : []);
const text = (value: unknown) => (typeof value === "string" ? value : "");

function node<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, content?: string): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  element.className = className;
  if (content !== undefined) element.textContent = content;
  return element;
}

interface Asking {
  question: QuizQuestion;
  /** A wrong answer came before the right one: the question completes with no points. */
  missed: boolean;
  /** Completed: waiting for the next question, taking no more answers. */
  completed: boolean;
  sequence: string[];
}

interface RunningQuiz {
  sceneId: string;
  questions: QuizQuestion[];
  index: number;
  score: number;
  total: number;
}

export type Training = ReturnType<typeof createTraining>;

export function createTraining(deps: TrainingDeps) {
  const { modes, elements: ui } = deps;
  const scenes: Scene[] = Array.isArray(deps.project.scenes) ? deps.project.scenes : [];
  const results = new Map<string, RoomResult>();
  let quiz: RunningQuiz | null = null;
  let asking: Asking | null = null;
  // Bumped whenever the quiz is dropped: a step still waiting gives up.
  let quizNumber = 0;
  let nextTimer: ReturnType<typeof setTimeout> | null = null;
  let summaryHideTimer: ReturnType<typeof setTimeout> | null = null;
  // What was on screen when VR was entered (null while not suspended).
  let suspended: { modeChoice: boolean; prompt: boolean; panel: boolean; summary: boolean } | null = null;

  const active = () => modes.get().trainingActive;
  const inVr = () => modes.get().vrActive;
  const sceneId = () => deps.activeScene()?.id ?? null;

  // A panel or summary that would show while VR is active waits for the return instead.
  function showPanel(): void {
    if (!ui.panel) return;
    if (suspended || inVr()) {
      if (suspended) suspended.panel = true;
      ui.panel.hidden = true;
      return;
    }
    ui.panel.hidden = false;
  }

  // ---- status pill -----------------------------------------------------------------------------
  function updateTrainingStatusPill(): void {
    const pill = ui.pill;
    if (!pill) return;
    const scene = deps.activeScene();
    if (!active() || !scene) {
      pill.hidden = true;
      return;
    }
    const position = scenes.findIndex((s) => s.id === scene.id) + 1;
    const result = results.get(scene.id);
    const phase = asking ? "Quiz" : result?.status === "skipped" ? "Skipped" : result ? "Complete" : "Learning";
    pill.textContent = `Room ${position} of ${scenes.length} · ${phase}`;
    pill.setAttribute("aria-label", `Room ${position} of ${scenes.length} · ${phase}. Show the training summary`);
    pill.hidden = Boolean(suspended);
  }

  // ---- room prompt -----------------------------------------------------------------------------
  function maybeShowRoomQuizPrompt(): void {
    updateTrainingStatusPill();
    const scene = deps.activeScene();
    if (!active() || !scene || !ui.prompt || inVr() || suspended) return;
    if (modes.get().welcomeOpen || modes.get().modeChoiceShown) return;
    if (results.has(scene.id) || !sceneHasQuiz(scene) || quiz?.sceneId === scene.id) return;
    if (ui.promptText) ui.promptText.textContent = `Ready for the ${text(scene.name) || "room"} quiz?`;
    ui.prompt.hidden = false;
  }

  function hidePrompt(): void {
    if (ui.prompt) ui.prompt.hidden = true;
  }

  function takeQuiz(): void {
    hidePrompt();
    const scene = deps.activeScene();
    if (!scene || !sceneHasQuiz(scene) || results.has(scene.id)) return;
    startRoomQuiz(scene);
    // Focus moves from the prompt's button to the question (its first answer when it has buttons).
    const panel = ui.panel;
    if (panel && !panel.hidden) (panel.querySelector<HTMLElement>("button") ?? panel).focus({ preventScroll: true });
  }

  function skipRoom(): void {
    hidePrompt();
    const scene = deps.activeScene();
    if (!scene || !sceneHasQuiz(scene)) return;
    results.set(scene.id, { status: "skipped", score: 0, total: sceneTotalPoints(scene) });
    updateTrainingStatusPill();
    maybeShowAllRoomsCompleteIfDone();
  }

  // ---- questions -------------------------------------------------------------------------------
  function startRoomQuiz(scene: Scene): void {
    dropQuiz();
    quiz = { sceneId: scene.id, questions: scene.quiz!.questions, index: 0, score: 0, total: sceneTotalPoints(scene) };
    showNextQuizQuestion();
  }

  function showNextQuizQuestion(): void {
    if (!quiz) return;
    if (quiz.index >= quiz.questions.length) {
      finishRoomQuiz();
      return;
    }
    asking = { question: quiz.questions[quiz.index], missed: false, completed: false, sequence: [] };
    updateTrainingStatusPill();
    renderQuizQuestion(asking);
  }

  function hotspotLabel(id: string | undefined): string | null {
    if (!id) return null;
    const hotspot = deps.activeScene()?.hotspots?.find((h) => h.id === id);
    if (!hotspot) return null;
    return text(hotspot.label) || "the hotspot";
  }

  function renderQuizQuestion(current: Asking): void {
    const panel = ui.panel;
    if (!panel) return;
    showPanel();
    panel.replaceChildren();
    const { question } = current;
    panel.append(node("div", "quiz-panel-prompt", text(question.prompt)));
    const type = question.type;
    if (type === "multiple-choice") {
      const options = node("div", "quiz-panel-options");
      const choices = Array.isArray(question.options) ? question.options : [];
      for (const option of choices) {
        const button = node("button", "quiz-panel-option", text(option?.text));
        button.type = "button";
        button.addEventListener("click", () => {
          if (asking !== current || current.completed) return;
          if (option?.isCorrect === true) {
            button.classList.add("quiz-panel-option-correct");
            completeQuizQuestion(current);
          } else {
            current.missed = true;
            button.classList.add("quiz-panel-option-incorrect");
            setTimeout(() => button.classList.remove("quiz-panel-option-incorrect"), QUIZ_FLASH_MS);
            showTransientQuizHint(current);
          }
        });
        options.append(button);
      }
      panel.append(options);
    } else if (type === "read-confirm") {
      const label = hotspotLabel(question.hotspotId);
      panel.append(node("div", "quiz-panel-hint", label !== null ? `Open "${label}" then confirm.` : "Review this room, then confirm."));
      const button = node("button", "quiz-panel-option", "Got it");
      button.type = "button";
      button.addEventListener("click", () => {
        if (asking === current && !current.completed) completeQuizQuestion(current);
      });
      panel.append(button);
    } else {
      panel.append(node("div", "quiz-panel-hint", type === "sequence" ? "Click the hotspots in the correct order." : "Click the correct hotspot in the scene."));
    }
  }

  function showTransientQuizHint(current: Asking): void {
    const message = text(current.question.feedbackIncorrect);
    if (!message || !ui.panel) return;
    const line = node("div", "quiz-panel-feedback incorrect", message);
    line.setAttribute("role", "status");
    ui.panel.append(line);
    setTimeout(() => line.remove(), QUIZ_FEEDBACK_MS);
  }

  function completeQuizQuestion(current: Asking): void {
    if (!quiz || current.completed) return;
    current.completed = true;
    if (!current.missed) quiz.score += pointsOf(current.question);
    if (ui.panel) {
      const line = node("div", "quiz-panel-feedback correct", text(current.question.feedbackCorrect) || "Correct!");
      line.setAttribute("role", "status");
      ui.panel.replaceChildren(line);
    }
    const number = quizNumber;
    nextTimer = setTimeout(() => {
      nextTimer = null;
      if (number !== quizNumber || !quiz) return;
      quiz.index += 1;
      showNextQuizQuestion();
    }, QUIZ_NEXT_DELAY_MS);
  }

  function finishRoomQuiz(): void {
    if (!quiz) return;
    const done = quiz;
    if (ui.panel) {
      ui.panel.hidden = true;
      ui.panel.replaceChildren();
    }
    if (suspended) suspended.panel = false;
    asking = null;
    quiz = null;
    const scene = scenes.find((s) => s.id === done.sceneId);
    const percent = roomPercent(done.score, done.total);
    const status: RoomStatus = scene && percent >= passThreshold(scene) ? "passed" : "failed";
    results.set(done.sceneId, { status, score: done.score, total: done.total });
    updateTrainingStatusPill();
    maybeShowAllRoomsCompleteIfDone();
  }

  /** Drops the question being asked and any step waiting to ask the next. */
  function dropQuiz(): void {
    quizNumber += 1;
    if (nextTimer !== null) clearTimeout(nextTimer);
    nextTimer = null;
    quiz = null;
    asking = null;
  }

  function resetQuizUiForNewScene(): void {
    dropQuiz();
    if (ui.panel) {
      ui.panel.replaceChildren();
      ui.panel.hidden = true;
    }
    if (suspended) {
      suspended.panel = false;
      suspended.prompt = false;
    }
    hidePrompt();
  }

  // ---- hotspot answers -------------------------------------------------------------------------
  function pulseHotspotFeedback(hotspotId: string, correct: boolean): void {
    const overlay = ui.overlay;
    if (!overlay) return;
    const className = correct ? "quiz-pulse-correct" : "quiz-pulse-incorrect";
    for (const element of overlay.querySelectorAll<HTMLElement>("[data-hotspot-id]")) {
      if (element.dataset.hotspotId !== hotspotId) continue;
      element.classList.add(className);
      setTimeout(() => element.classList.remove(className), QUIZ_FLASH_MS);
    }
  }

  function handleQuizHotspotClick(hotspot: Hotspot): boolean {
    const current = asking;
    if (!active() || !current || inVr() || !hotspot || typeof hotspot.id !== "string") return false;
    const { question } = current;
    const id = hotspot.id;
    if (question.type === "find-correct") {
      const correct = list(question.correctHotspotIds).includes(id);
      const decoy = list(question.decoyHotspotIds).includes(id);
      if (!correct && !decoy) return false;
      if (current.completed) return true;
      pulseHotspotFeedback(id, correct);
      if (correct) completeQuizQuestion(current);
      else {
        current.missed = true;
        showTransientQuizHint(current);
      }
      return true;
    }
    if (question.type === "sequence") {
      const order = list(question.sequenceHotspotIds);
      if (!order.includes(id)) return false;
      if (current.completed) return true;
      if (order[current.sequence.length] === id) {
        pulseHotspotFeedback(id, true);
        current.sequence.push(id);
        if (current.sequence.length >= order.length) completeQuizQuestion(current);
      } else {
        current.missed = true;
        pulseHotspotFeedback(id, false);
        showTransientQuizHint(current);
      }
      return true;
    }
    return false;
  }

  // ---- summary ---------------------------------------------------------------------------------
  function maybeShowAllRoomsCompleteIfDone(): void {
    const quizRooms = scenes.filter(sceneHasQuiz);
    if (quizRooms.length > 0 && quizRooms.every((scene) => results.has(scene.id))) renderTrainingResults();
  }

  function renderTrainingResults(): void {
    const summary = ui.summary;
    if (!summary) return;
    const rows: HTMLElement[] = [];
    let earned = 0;
    let possible = 0;
    for (const scene of scenes.filter(sceneHasQuiz)) {
      const result = results.get(scene.id);
      const row = node("div", "training-results-row");
      row.append(node("span", "training-results-name", text(scene.name) || "Scene"));
      const status = node("span", "training-results-status");
      if (!result) status.textContent = "Not started";
      else if (result.status === "skipped") {
        row.classList.add("skipped");
        status.textContent = "Skipped";
        const retake = node("button", "quiz-panel-option", "Retake");
        retake.type = "button";
        retake.setAttribute("aria-label", `Retake the ${text(scene.name) || "Scene"} quiz`);
        retake.addEventListener("click", () => {
          results.delete(scene.id);
          hideSummaryNow();
          if (sceneId() === scene.id) {
            resetQuizUiForNewScene();
            maybeShowRoomQuizPrompt();
          } else deps.openScene(scene.id);
        });
        status.append(" ", retake);
      } else {
        earned += result.score;
        possible += result.total;
        status.textContent = `${result.score}/${result.total}${result.status === "passed" ? " ✓" : ""}`;
        if (result.status === "failed") row.classList.add("failed");
      }
      row.append(status);
      rows.push(row);
    }
    ui.summaryList?.replaceChildren(...rows);
    if (ui.summaryOverall) {
      ui.summaryOverall.textContent =
        possible > 0 ? `Overall score: ${earned}/${possible} (${Math.round((100 * earned) / possible)}%)` : "No quizzes completed yet.";
    }
    // A summary opened again while the last one was fading out stays open.
    if (summaryHideTimer !== null) clearTimeout(summaryHideTimer);
    summaryHideTimer = null;
    if (suspended || inVr()) {
      if (suspended) suspended.summary = true;
      return;
    }
    summary.classList.remove("dismissed");
    summary.hidden = false;
    ui.summaryClose?.focus({ preventScroll: true });
  }

  function hideSummaryNow(): void {
    if (summaryHideTimer !== null) clearTimeout(summaryHideTimer);
    summaryHideTimer = null;
    if (!ui.summary) return;
    ui.summary.classList.add("dismissed");
    ui.summary.hidden = true;
  }

  function dismissSummary(): void {
    const summary = ui.summary;
    if (!summary || summary.hidden) return;
    summary.classList.add("dismissed");
    if (summaryHideTimer !== null) clearTimeout(summaryHideTimer);
    summaryHideTimer = setTimeout(() => {
      summaryHideTimer = null;
      summary.hidden = true;
    }, SUMMARY_HIDE_MS);
    if (ui.pill && !ui.pill.hidden) ui.pill.focus({ preventScroll: true });
  }

  // ---- VR --------------------------------------------------------------------------------------
  function suspendTrainingUiForVr(): void {
    if (suspended) return;
    const showing = (element: HTMLElement | null) => Boolean(element && !element.hidden);
    const summaryShowing = showing(ui.summary) && !ui.summary!.classList.contains("dismissed");
    suspended = { modeChoice: showing(ui.modeChoice), prompt: showing(ui.prompt), panel: showing(ui.panel), summary: summaryShowing };
    for (const element of [ui.modeChoice, ui.prompt, ui.panel, ui.summary, ui.pill]) if (element) element.hidden = true;
  }

  function resumeTrainingUiAfterVr(): void {
    const was = suspended;
    suspended = null;
    if (was?.modeChoice && ui.modeChoice) ui.modeChoice.hidden = false;
    if (was?.panel && ui.panel && asking) ui.panel.hidden = false;
    if (was?.summary) renderTrainingResults();
    // The room may have changed in VR: the prompt shows when it is due now, whether or not it showed.
    maybeShowRoomQuizPrompt();
  }

  function setTrainingMode(on: boolean): void {
    modes.set({ trainingActive: on === true });
    if (!on) {
      resetQuizUiForNewScene();
      hideSummaryNow();
    }
    maybeShowRoomQuizPrompt();
  }

  ui.promptStart?.addEventListener("click", takeQuiz);
  ui.promptSkip?.addEventListener("click", skipRoom);
  ui.pill?.addEventListener("click", renderTrainingResults);
  ui.summaryClose?.addEventListener("click", dismissSummary);

  return {
    setTrainingMode,
    maybeShowRoomQuizPrompt,
    resetQuizUiForNewScene,
    handleQuizHotspotClick,
    suspendTrainingUiForVr,
    resumeTrainingUiAfterVr,
    renderTrainingResults,
    dismissSummary,
    updateTrainingStatusPill,
    summaryOpen: () => Boolean(ui.summary && !ui.summary.hidden && !ui.summary.classList.contains("dismissed")),
    results: () => new Map(results),
    asking: () => (asking ? { question: asking.question, missed: asking.missed, completed: asking.completed } : null),
    quizScore: () => (quiz ? { score: quiz.score, total: quiz.total, index: quiz.index } : null),
  };
}
