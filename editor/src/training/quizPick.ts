// Picking a quiz question's hotspots by clicking them in the panorama view. The quiz editor
// starts a pick; the view shows a banner and gathers the clicked hotspots; "Done" writes them
// to the question in one step, Cancel or Escape changes nothing.
import type { QuizQuestion, TourProject } from "../../../model";
import { Observable } from "../shell/observable";
import type { EditorStore } from "../shell/store";
import { addSequenceHotspot, setHotspotRole, setReadHotspot } from "./operations";

export type QuizPickRole = "sequence" | "correct" | "decoy" | "read";

export interface QuizPick {
  sceneId: string;
  /** The question's place in the scene's quiz. */
  at: number;
  role: QuizPickRole;
  /** The hotspots clicked so far, in click order. */
  picked: readonly string[];
}

export class QuizPickState extends Observable<QuizPick | null> {
  constructor() {
    super(null);
  }
  set = (pick: QuizPick | null): void => this.setState(pick);
}

const states = new WeakMap<EditorStore, QuizPickState>();

/**
 * The pick of one editor page. A pick belongs to its scene's 360 view: it ends when another scene
 * or workspace is shown, or a placement or an arrival pick takes the view.
 */
export function quizPickFor(store: EditorStore): QuizPickState {
  let state = states.get(store);
  if (!state) {
    const created = new QuizPickState();
    store.subscribe(() => {
      const pick = created.getState();
      const now = store.getState();
      if (pick && (now.workspace !== "scenes" || now.activeSceneId !== pick.sceneId || now.pendingPlacement || now.arrivalPick)) created.set(null);
    });
    states.set(store, created);
    state = created;
  }
  return state;
}

const ROLE_TYPES: Record<QuizPickRole, QuizQuestion["type"]> = { sequence: "sequence", correct: "find-correct", decoy: "find-correct", read: "read-confirm" };

export const PICK_BANNERS: Record<QuizPickRole, string> = {
  sequence: "Click the hotspots in the order visitors should find them",
  correct: "Click the hotspots that are correct answers",
  decoy: "Click the hotspots that are decoys",
  read: "Click the hotspot visitors should read first",
};

/** A click on a hotspot: sequence steps may repeat a hotspot only after another; other roles toggle it. */
export function pickHotspot(pick: QuizPick, hotspotId: string): QuizPick {
  if (pick.role === "read") return { ...pick, picked: [hotspotId] };
  if (pick.role === "sequence") {
    if (pick.picked.at(-1) === hotspotId) return { ...pick, picked: pick.picked.slice(0, -1) };
    return { ...pick, picked: [...pick.picked, hotspotId] };
  }
  return pick.picked.includes(hotspotId) ? { ...pick, picked: pick.picked.filter((id) => id !== hotspotId) } : { ...pick, picked: [...pick.picked, hotspotId] };
}

/** The question the pick writes to, while it is still there and still of the kind it was. */
export function pickedQuestion(project: TourProject, pick: QuizPick): QuizQuestion | null {
  const question = project.scenes.find((scene) => scene.id === pick.sceneId)?.quiz?.questions[pick.at];
  return question && question.type === ROLE_TYPES[pick.role] ? question : null;
}

/** The document with the picked hotspots written to the question, or null when there is nothing to write. */
export function applyQuizPick(project: TourProject, pick: QuizPick): TourProject | null {
  if (!pickedQuestion(project, pick) || pick.picked.length === 0) return null;
  const hotspots = new Set(project.scenes.find((scene) => scene.id === pick.sceneId)?.hotspots.map((hotspot) => hotspot.id) ?? []);
  let next: TourProject | null = project;
  for (const id of pick.picked) {
    if (!next || !hotspots.has(id)) continue;
    if (pick.role === "sequence") next = addSequenceHotspot(next, pick.sceneId, pick.at, id);
    else if (pick.role === "read") next = setReadHotspot(next, pick.sceneId, pick.at, id);
    else next = setHotspotRole(next, pick.sceneId, pick.at, id, pick.role);
  }
  return next === project ? null : next;
}

export function pickMessage(pick: QuizPick): string {
  const n = pick.at + 1;
  const count = pick.picked.length;
  if (pick.role === "sequence") return `Added ${count} ${count === 1 ? "step" : "steps"} to question ${n}`;
  if (pick.role === "read") return `Set the hotspot to read for question ${n}`;
  return `Marked ${count} ${count === 1 ? "hotspot" : "hotspots"} as ${pick.role === "correct" ? "correct" : count === 1 ? "a decoy" : "decoys"} in question ${n}`;
}

/** The mark each picked hotspot shows in the view: its step number, or the role's sign. */
export function pickMarks(pick: QuizPick, existingSteps = 0): Map<string, string> {
  const marks = new Map<string, string>();
  pick.picked.forEach((id, index) => {
    const mark = pick.role === "sequence" ? String(existingSteps + index + 1) : pick.role === "correct" ? "✓" : pick.role === "decoy" ? "✗" : "•";
    marks.set(id, marks.has(id) ? `${marks.get(id)}, ${mark}` : mark);
  });
  return marks;
}
