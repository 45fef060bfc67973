// Scene quiz operations: project in, project out. They write exactly the quiz fields the player
// reads (type, prompt, points, options, the hotspot lists, feedback) and nothing else.
import {
  DEFAULT_PASS_THRESHOLD,
  validateProject,
  type QuizQuestion,
  type QuizQuestionType,
  type Scene,
  type SceneQuiz,
  type TourProject,
} from "../../../model";

export const QUESTION_TYPES: readonly { type: QuizQuestionType; label: string; hint: string }[] = [
  { type: "multiple-choice", label: "Multiple choice", hint: "Visitors pick the one correct answer." },
  { type: "sequence", label: "Hotspot sequence", hint: "Visitors click the scene's hotspots in this order." },
  { type: "find-correct", label: "Find the hotspot", hint: "Visitors click a correct hotspot; decoys tell them they are wrong." },
  { type: "read-confirm", label: "Read and confirm", hint: "Visitors open a hotspot, read it and confirm." },
];

export const DEFAULT_QUESTION_POINTS = 10;

export function quizOf(scene: Pick<Scene, "quiz"> | undefined): SceneQuiz {
  return { enabled: false, ...scene?.quiz, questions: scene?.quiz?.questions ?? [] };
}

function withQuiz(project: TourProject, sceneId: string, change: (quiz: SceneQuiz) => SceneQuiz | null): TourProject | null {
  const index = project.scenes.findIndex((scene) => scene.id === sceneId);
  if (index < 0) return null;
  const quiz = change(quizOf(project.scenes[index]));
  if (!quiz) return null;
  const scenes = [...project.scenes];
  scenes[index] = { ...scenes[index], quiz };
  return { ...project, scenes };
}

function withQuestion(project: TourProject, sceneId: string, at: number, change: (question: QuizQuestion) => QuizQuestion): TourProject | null {
  return withQuiz(project, sceneId, (quiz) => {
    if (at < 0 || at >= quiz.questions.length) return null;
    const questions = [...quiz.questions];
    questions[at] = change({ ...questions[at] });
    return { ...quiz, questions };
  });
}

export function newQuestion(type: QuizQuestionType): QuizQuestion {
  const base: QuizQuestion = { type, prompt: "", points: DEFAULT_QUESTION_POINTS };
  switch (type) {
    case "multiple-choice":
      return { ...base, options: [{ text: "", isCorrect: true }, { text: "", isCorrect: false }] };
    case "sequence":
      return { ...base, sequenceHotspotIds: [] };
    case "find-correct":
      return { ...base, correctHotspotIds: [], decoyHotspotIds: [] };
    case "read-confirm":
      return base;
  }
}

export function setQuizEnabled(project: TourProject, sceneId: string, enabled: boolean): TourProject | null {
  return withQuiz(project, sceneId, (quiz) => ({ ...quiz, enabled }));
}

/** The pass threshold in whole percent, 0..100; an empty field returns to the player's 70. */
export function setPassThreshold(project: TourProject, sceneId: string, value: string): TourProject | null {
  return withQuiz(project, sceneId, (quiz) => {
    const next = { ...quiz };
    const number = value.trim() === "" ? NaN : Number(value);
    if (value.trim() === "") delete next.passThreshold;
    else if (!Number.isFinite(number)) return null;
    else next.passThreshold = Math.min(100, Math.max(0, Math.round(number)));
    return next;
  });
}

export function passThresholdOf(quiz: SceneQuiz): number {
  return quiz.passThreshold ?? DEFAULT_PASS_THRESHOLD;
}

export function addQuestion(project: TourProject, sceneId: string, type: QuizQuestionType): TourProject | null {
  // The first question switches the scene's quiz on: a quiz being written is meant to be asked.
  return withQuiz(project, sceneId, (quiz) => ({
    ...quiz,
    enabled: quiz.enabled || quiz.questions.length === 0,
    questions: [...quiz.questions, newQuestion(type)],
  }));
}

export function moveQuestion(project: TourProject, sceneId: string, at: number, step: -1 | 1): TourProject | null {
  return withQuiz(project, sceneId, (quiz) => {
    const target = at + step;
    if (at < 0 || target < 0 || target >= quiz.questions.length) return null;
    const questions = [...quiz.questions];
    [questions[at], questions[target]] = [questions[target], questions[at]];
    return { ...quiz, questions };
  });
}

export function removeQuestion(project: TourProject, sceneId: string, at: number): TourProject | null {
  return withQuiz(project, sceneId, (quiz) =>
    at < 0 || at >= quiz.questions.length ? null : { ...quiz, questions: quiz.questions.filter((_, index) => index !== at) },
  );
}

export type QuestionText = "prompt" | "feedbackCorrect" | "feedbackIncorrect";

/** The prompt is always kept; empty feedback removes its key (the player then uses its own). */
export function setQuestionText(project: TourProject, sceneId: string, at: number, key: QuestionText, text: string): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => {
    if (key !== "prompt" && text === "") delete question[key];
    else question[key] = text;
    return question;
  });
}

/** Points are whole and not negative; an empty field counts 0 and removes the key. */
export function setQuestionPoints(project: TourProject, sceneId: string, at: number, value: string): TourProject | null {
  const number = value.trim() === "" ? 0 : Number(value);
  if (!Number.isFinite(number)) return null;
  return withQuestion(project, sceneId, at, (question) => {
    const points = Math.max(0, Math.round(number));
    if (value.trim() === "") delete question.points;
    else question.points = points;
    return question;
  });
}

export function addOption(project: TourProject, sceneId: string, at: number): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => {
    const options = question.options ?? [];
    return { ...question, options: [...options, { text: "", isCorrect: !options.some((option) => option.isCorrect) }] };
  });
}

export function setOptionText(project: TourProject, sceneId: string, at: number, option: number, text: string): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => ({
    ...question,
    options: (question.options ?? []).map((item, index) => (index === option ? { ...item, text } : item)),
  }));
}

/** Marks one option correct and every other one not: a multiple-choice question has exactly one. */
export function setCorrectOption(project: TourProject, sceneId: string, at: number, option: number): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => ({
    ...question,
    options: (question.options ?? []).map((item, index) => ({ ...item, isCorrect: index === option })),
  }));
}

/** Removing the correct option passes the mark to the first one left. */
export function removeOption(project: TourProject, sceneId: string, at: number, option: number): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => {
    const before = question.options ?? [];
    const options = before.filter((_, index) => index !== option);
    if (before[option]?.isCorrect && options.length > 0) options[0] = { ...options[0], isCorrect: true };
    return { ...question, options };
  });
}

/** The hotspot a read-and-confirm question asks visitors to open; empty removes it. */
export function setReadHotspot(project: TourProject, sceneId: string, at: number, hotspotId: string): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => {
    if (hotspotId) question.hotspotId = hotspotId;
    else delete question.hotspotId;
    return question;
  });
}

export function addSequenceHotspot(project: TourProject, sceneId: string, at: number, hotspotId: string): TourProject | null {
  if (!hotspotId) return null;
  return withQuestion(project, sceneId, at, (question) => ({ ...question, sequenceHotspotIds: [...(question.sequenceHotspotIds ?? []), hotspotId] }));
}

export function moveSequenceHotspot(project: TourProject, sceneId: string, at: number, position: number, step: -1 | 1): TourProject | null {
  const list = project.scenes.find((scene) => scene.id === sceneId)?.quiz?.questions[at]?.sequenceHotspotIds ?? [];
  const target = position + step;
  if (position < 0 || target < 0 || target >= list.length) return null;
  return withQuestion(project, sceneId, at, (question) => {
    const ids = [...(question.sequenceHotspotIds ?? [])];
    [ids[position], ids[target]] = [ids[target], ids[position]];
    return { ...question, sequenceHotspotIds: ids };
  });
}

export function removeSequenceHotspot(project: TourProject, sceneId: string, at: number, position: number): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => ({
    ...question,
    sequenceHotspotIds: (question.sequenceHotspotIds ?? []).filter((_, index) => index !== position),
  }));
}

export type HotspotRole = "correct" | "decoy" | "none";

export function hotspotRole(question: QuizQuestion, hotspotId: string): HotspotRole {
  if (question.correctHotspotIds?.includes(hotspotId)) return "correct";
  if (question.decoyHotspotIds?.includes(hotspotId)) return "decoy";
  return "none";
}

/** A find-the-hotspot answer: a hotspot is a correct answer, a decoy, or neither, never both. */
export function setHotspotRole(project: TourProject, sceneId: string, at: number, hotspotId: string, role: HotspotRole): TourProject | null {
  return withQuestion(project, sceneId, at, (question) => {
    const correct = (question.correctHotspotIds ?? []).filter((id) => id !== hotspotId);
    const decoys = (question.decoyHotspotIds ?? []).filter((id) => id !== hotspotId);
    if (role === "correct") correct.push(hotspotId);
    if (role === "decoy") decoys.push(hotspotId);
    return { ...question, correctHotspotIds: correct, decoyHotspotIds: decoys };
  });
}

export function totalPoints(quiz: SceneQuiz): number {
  return quiz.questions.reduce((sum, question) => sum + (question.points ?? 0), 0);
}

/** The validation messages about this scene's quiz, from the project validator itself. */
export function quizProblems(project: TourProject, sceneId: string): string[] {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene?.quiz) return [];
  const name = `"${scene.name}"`;
  return validateProject({ scenes: [{ ...scene, hotspots: scene.hotspots.map((h) => ({ ...h, position: { yaw: 0, pitch: 0 } })) }] }).filter(
    (message) => message.startsWith("Quiz question ") || message === `Scene ${name} quiz pass threshold must be between 0 and 100.`,
  );
}

/** The validation messages of one question, worded as validation words them. */
export function questionProblems(project: TourProject, sceneId: string, at: number): string[] {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  const question = scene?.quiz?.questions[at];
  if (!scene || !question) return [];
  const single: Scene = { ...scene, quiz: { ...quizOf(scene), passThreshold: 0, questions: [question] } };
  return quizProblems({ ...project, scenes: [single] }, sceneId);
}

/** What stops a visitor from ever finishing the question, beside what validation blocks. */
export function questionGaps(question: QuizQuestion): string[] {
  const gaps: string[] = [];
  if (question.prompt.trim() === "") gaps.push("Write the question.");
  if (question.type === "multiple-choice" && (question.options ?? []).some((option) => option.text.trim() === "")) gaps.push("Every answer needs a text.");
  if (question.type === "sequence" && (question.sequenceHotspotIds ?? []).length === 0) gaps.push("Add the hotspots to click, in order.");
  if (question.type === "find-correct" && (question.correctHotspotIds ?? []).length === 0) gaps.push("Mark at least one hotspot as correct.");
  return gaps;
}
