// Training mode in the page: wires the quiz rooms (quiz.ts) to the page elements, scene changes, hotspot
// activations, VR and Escape.
import type { PlayerCore } from "../core";
import { trapFocus } from "../chrome/dom";
import { PAGE_IDS as ID } from "../page/elementIds";
import { createTraining } from "./quiz";

export { createTraining, sceneHasQuiz, sceneTotalPoints, roomPercent } from "./quiz";

declare module "../core/services" {
  interface TrainingServices {
    renderTrainingResults?(): void;
  }
}

export function install(core: PlayerCore): void {
  const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;
  const training = createTraining({
    project: core.project,
    modes: core.modes,
    activeScene: () => core.activeScene(),
    openScene: (id) => void core.openScene(id),
    elements: {
      pill: byId<HTMLButtonElement>(ID.trainingStatusPill),
      prompt: byId(ID.quizPrompt),
      promptText: byId(ID.quizPromptText),
      promptStart: byId<HTMLButtonElement>(ID.quizPromptStart),
      promptSkip: byId<HTMLButtonElement>(ID.quizPromptSkip),
      panel: byId(ID.quizPanel),
      summary: byId(ID.trainingResultsScreen),
      summaryList: byId(ID.trainingResultsList),
      summaryOverall: byId(ID.trainingResultsOverall),
      summaryClose: byId<HTMLButtonElement>(ID.trainingResultsClose),
      modeChoice: byId(ID.modeChoiceScreen),
      overlay: core.elements.overlay,
    },
  });
  // The pill sits under the scene name in the header, so it shows and hides with the chrome.
  const pill = byId(ID.trainingStatusPill);
  const titleBlock = byId(ID.sceneName)?.parentElement;
  if (pill && titleBlock) {
    titleBlock.append(pill);
    pill.classList.add("in-header");
  }
  const summary = byId(ID.trainingResultsScreen);
  if (summary) trapFocus(summary);
  const panel = byId(ID.quizPanel);
  if (panel) panel.tabIndex = -1;
  byId(ID.quizPanel)?.setAttribute("aria-live", "polite");
  byId(ID.quizPanel)?.setAttribute("aria-label", "Quiz");
  byId(ID.quizPrompt)?.setAttribute("role", "region");
  byId(ID.quizPrompt)?.setAttribute("aria-label", "Room quiz");

  core.provide("training", {
    setTrainingMode: training.setTrainingMode,
    maybeShowRoomQuizPrompt: training.maybeShowRoomQuizPrompt,
    quizTakesChoice: training.handleQuizHotspotClick,
    suspendTrainingUiForVr: training.suspendTrainingUiForVr,
    resumeTrainingUiAfterVr: training.resumeTrainingUiAfterVr,
    renderTrainingResults: training.renderTrainingResults,
  });

  core.events.on("contentCleared", () => training.resetQuizUiForNewScene());
  core.events.on("panoramaShown", () => training.maybeShowRoomQuizPrompt());
  core.events.on("sceneOpened", () => training.updateTrainingStatusPill());
  core.events.on("vrEntered", () => training.suspendTrainingUiForVr());
  core.events.on("vrLeft", () => training.resumeTrainingUiAfterVr());
  core.events.on("escape", () => {
    if (training.summaryOpen()) training.dismissSummary();
  });
  // However VR is entered or left, the quiz interface follows (both calls are idempotent).
  core.modes.onChange((state, changed) => {
    if (!changed.includes("vrActive")) return;
    if (state.vrActive) training.suspendTrainingUiForVr();
    else training.resumeTrainingUiAfterVr();
  });
  // The prompt waits while the welcome page or the mode choice is up, and offers itself once they go.
  core.modes.onChange((state, changed) => {
    if ((changed.includes("welcomeOpen") || changed.includes("modeChoiceShown")) && !state.welcomeOpen && !state.modeChoiceShown) {
      training.maybeShowRoomQuizPrompt();
    }
  });
}
