// Writes a recovery snapshot 2000 ms after the last change while there are unsaved changes.
import type { TourProject } from "../../../model";
import { SNAPSHOT_DELAY_MS } from "../shell/constants";
import type { EditorState, EditorStore } from "../shell/store";

export interface SnapshotWriter {
  writeSnapshot(project: TourProject, path: string): Promise<void>;
  deleteSnapshot(path: string): Promise<void>;
}

export class SnapshotScheduler {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private last: Pick<EditorState, "project" | "projectPath" | "unsaved">;
  private unsubscribe: (() => void) | null = null;
  // Resolves when the write in flight (if any) has finished; lets tests and the page wait.
  idle: Promise<void> = Promise.resolve();

  constructor(
    private readonly store: EditorStore,
    private readonly writer: SnapshotWriter,
    private readonly delayMs = SNAPSHOT_DELAY_MS,
  ) {
    const { project, projectPath, unsaved } = store.getState();
    this.last = { project, projectPath, unsaved };
  }

  start(): void {
    this.unsubscribe ??= this.store.subscribe(this.onChange);
  }

  stop(): void {
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.clear();
  }

  private clear(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private onChange = (): void => {
    const { project, projectPath, unsaved } = this.store.getState();
    const changed = project !== this.last.project || projectPath !== this.last.projectPath || unsaved !== this.last.unsaved;
    this.last = { project, projectPath, unsaved };
    if (!changed) return;
    this.clear();
    if (unsaved) this.timer = setTimeout(this.fire, this.delayMs);
  };

  private fire = (): void => {
    this.timer = null;
    const { project, projectPath, savedEpoch, unsaved } = this.store.getState();
    if (!unsaved) return;
    this.idle = this.write(project, projectPath, savedEpoch);
  };

  private async write(project: TourProject, path: string, epoch: number): Promise<void> {
    try {
      await this.writer.writeSnapshot(project, path);
    } catch {
      return;
    }
    // Saved, discarded or moved while the write ran: this snapshot belongs to nothing now.
    const now = this.store.getState();
    if (now.savedEpoch !== epoch || now.projectPath !== path) await this.writer.deleteSnapshot(path);
  }
}
