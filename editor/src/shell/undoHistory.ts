// Undo history: two stacks of whole documents. Quick runs of "Updated ..." commits (a drag that
// commits on every move) collapse into one step, so one undo takes the whole run back.
import { MERGE_WINDOW_MS, UNDO_DEPTH } from "./constants";

export interface UndoHistory<T> {
  undo: readonly T[];
  redo: readonly T[];
  lastCommitAt: number;
  lastIncremental: boolean;
}

export function emptyHistory<T>(): UndoHistory<T> {
  return { undo: [], redo: [], lastCommitAt: 0, lastIncremental: false };
}

export function isIncrementalMessage(message: string): boolean {
  return message.startsWith("Updated ") || message === "Unsaved changes";
}

function pushTrimmed<T>(stack: readonly T[], entry: T): T[] {
  const next = [...stack, entry];
  return next.length > UNDO_DEPTH ? next.slice(next.length - UNDO_DEPTH) : next;
}

// Records the document a commit is about to replace.
export function recordCommit<T>(history: UndoHistory<T>, current: T, incremental: boolean, now: number): UndoHistory<T> {
  const merges = incremental && history.lastIncremental && now - history.lastCommitAt < MERGE_WINDOW_MS;
  return {
    undo: merges ? history.undo : pushTrimmed(history.undo, current),
    redo: [],
    lastCommitAt: now,
    lastIncremental: incremental,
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
    history: { undo: history.undo.slice(0, -1), redo: pushTrimmed(history.redo, current), lastCommitAt: 0, lastIncremental: false },
  };
}

export function redoStep<T>(history: UndoHistory<T>, current: T): HistoryStep<T> | null {
  if (history.redo.length === 0) return null;
  const document = history.redo[history.redo.length - 1];
  return {
    document,
    history: { undo: pushTrimmed(history.undo, current), redo: history.redo.slice(0, -1), lastCommitAt: 0, lastIncremental: false },
  };
}
