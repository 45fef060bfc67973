// Reading and writing project documents: project files and snapshots through the host on the
// desktop, browser storage and local files in browser mode.
import { normalizeProject, toBrowserForm, toStoredForm, withFileAccess, type TourProject } from "../../../model";
import { STORAGE_KEYS } from "../shell/constants";
import { hostCommands, shellBridge } from "../shell/host";
import type { KeyValueStorage } from "../shell/preferences";
import { recoveryPathFor } from "./recovery";

// Turns file text into a document as stored; anything that is not a JSON object is refused
// with a message the author can act on.
export function parseProjectJson(text: string): TourProject {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new Error("Could not open project file: it is not valid JSON");
  }
  if (!value || typeof value !== "object" || Array.isArray(value)) {
    throw new Error("Could not open project file: it does not hold a tour project");
  }
  return value as TourProject;
}

// A document kept in the browser (storage or a chosen file) carries its media inline.
export function parseBrowserProject(text: string): TourProject {
  return normalizeProject(parseProjectJson(text));
}

export function storedText(project: TourProject): string {
  return JSON.stringify(toStoredForm(project), null, 2);
}

export function browserText(project: TourProject): string {
  return JSON.stringify(toBrowserForm(project), null, 2);
}

// The folder that holds a project file: everything before its last separator.
export function projectFolderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  if (cut < 0) return ".";
  return cut === 0 ? path.slice(0, 1) : path.slice(0, cut);
}

function convertFileSrc(path: string): string {
  const bridge = shellBridge();
  return bridge ? bridge.convertFileSrc(path) : path;
}

// Desktop: a project file (or a snapshot, which is one) read and given run-time file access.
export async function loadProjectFile(path: string): Promise<TourProject> {
  const response = await hostCommands.loadProjectFile(path);
  if (!response || typeof response.contents !== "string") throw new Error("Could not read project file");
  const parsed = parseProjectJson(response.contents);
  return normalizeProject(withFileAccess(parsed, projectFolderOf(path), convertFileSrc));
}

export async function saveProjectFile(project: TourProject, path: string): Promise<string> {
  const response = await hostCommands.saveProjectFile(path, storedText(project));
  return response?.path ?? path;
}

// Recovery snapshots. Every failure is swallowed by the callers: a snapshot is a safety net,
// never a reason to interrupt the author.
export interface SnapshotStore {
  write(project: TourProject, path: string): Promise<void>;
  read(path: string): Promise<TourProject | null>;
  remove(path: string): Promise<void>;
}

export const desktopSnapshots: SnapshotStore = {
  async write(project, path) {
    const target = recoveryPathFor(path);
    if (target) await hostCommands.saveProjectFile(target, storedText(project));
  },
  async read(path) {
    const target = recoveryPathFor(path);
    if (!target) return null;
    try {
      return await loadProjectFile(target);
    } catch {
      return null;
    }
  },
  async remove(path) {
    const target = recoveryPathFor(path);
    if (target) await hostCommands.deleteRecoveryFile(target);
  },
};

export function isQuotaError(error: unknown): boolean {
  if (!error || typeof error !== "object") return false;
  const { name, code } = error as { name?: string; code?: number };
  return name === "QuotaExceededError" || name === "NS_ERROR_DOM_QUOTA_REACHED" || code === 22 || code === 1014;
}

// Browser mode: snapshots live in local storage, keyed by the project path. The sample path
// marks a document without a place of its own, so it gets none.
export function browserSnapshots(storage: KeyValueStorage | undefined, onQuota: () => void, isSample: (path: string) => boolean): SnapshotStore {
  return {
    async write(project, path) {
      if (!storage || isSample(path)) return;
      try {
        storage.setItem(STORAGE_KEYS.recoveryPrefix + path, browserText(project));
      } catch (error) {
        if (isQuotaError(error)) onQuota();
        throw error;
      }
    },
    async read(path) {
      try {
        const text = storage?.getItem(STORAGE_KEYS.recoveryPrefix + path);
        return text ? parseBrowserProject(text) : null;
      } catch {
        return null;
      }
    },
    async remove(path) {
      storage?.removeItem(STORAGE_KEYS.recoveryPrefix + path);
    },
  };
}

export function readBrowserProject(storage: KeyValueStorage | undefined): TourProject | null {
  try {
    const text = storage?.getItem(STORAGE_KEYS.browserProject);
    return text ? parseBrowserProject(text) : null;
  } catch {
    return null;
  }
}

// Keeps the project in browser storage. Answers false when the storage is full; other
// failures (storage switched off) are of no consequence to the author.
export function writeBrowserProject(storage: KeyValueStorage | undefined, project: TourProject): boolean {
  try {
    storage?.setItem(STORAGE_KEYS.browserProject, browserText(project));
    return true;
  } catch (error) {
    return !isQuotaError(error);
  }
}
