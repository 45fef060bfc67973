// Undo history: two stacks of whole documents. Each commit says how it enters the history: a
// new step, a merge into the step before when that step carries the same key and came less
// than the merge window ago (a drag that commits on every move undoes in one step), or no
// record at all. Nothing here reads the commit's message.
import { MERGE_WINDOW_MS, UNDO_DEPTH } from "./constants";

export type HistoryChoice = { kind: "push" } | { kind: "merge"; key: string } | { kind: "skip" };

export const PUSH: HistoryChoice = { kind: "push" };
export const SKIP: HistoryChoice = { kind: "skip" };
export function mergeBy(key: string): HistoryChoice {
  return { kind: "merge", key };
}

export interface UndoHistory<T> {
  undo: readonly T[];
  redo: readonly T[];
  lastCommitAt: number;
  // The merge key of the last recorded commit; null after a plain step, an undo or a redo.
  lastMergeKey: string | null;
}

export function emptyHistory<T>(): UndoHistory<T> {
  return { undo: [], redo: [], lastCommitAt: 0, lastMergeKey: null };
}

function pushTrimmed<T>(stack: readonly T[], entry: T): T[] {
  const next = [...stack, entry];
  return next.length > UNDO_DEPTH ? next.slice(next.length - UNDO_DEPTH) : next;
}

// Records the document a commit is about to replace.
export function recordCommit<T>(history: UndoHistory<T>, current: T, choice: HistoryChoice, now: number): UndoHistory<T> {
  if (choice.kind === "skip") return history;
  const key = choice.kind === "merge" ? choice.key : null;
  const merges = key !== null && history.lastMergeKey === key && now - history.lastCommitAt < MERGE_WINDOW_MS;
  return {
    undo: merges ? history.undo : pushTrimmed(history.undo, current),
    redo: [],
    lastCommitAt: now,
    lastMergeKey: key,
  };
}

export interface HistoryStep<T> {
  history: UndoHistory<T>;
  document: T;
}

export function undoStep<T>(history: UndoHistory<T>, current: T): HistoryStep<T> | null {
  if (history.undo.length === 0) return null;
  const document = history.undo[history.undo.length - 1];
  return {
    document,
    history: { undo: history.undo.slice(0, -1), redo: pushTrimmed(history.redo, current), lastCommitAt: 0, lastMergeKey: null },
  };
}

export function redoStep<T>(history: UndoHistory<T>, current: T): HistoryStep<T> | null {
  if (history.redo.length === 0) return null;
  const document = history.redo[history.redo.length - 1];
  return {
    document,
    history: { undo: pushTrimmed(history.undo, current), redo: history.redo.slice(0, -1), lastCommitAt: 0, lastMergeKey: null },
  };
}
