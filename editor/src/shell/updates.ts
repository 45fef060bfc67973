// The application update: asked once at start-up, installed from the toolbar button. Installing
// restarts the application, so unsaved work is offered a save first, as closing the window does.
import type { DialogController } from "./dialogs";
import { errorText, type ShellBridge, type UpdateInfo } from "./host";
import type { Notify } from "./notify";
import { Observable } from "./observable";
import type { EditorStore } from "./store";

export interface UpdateState {
  available: UpdateInfo | null;
  installing: boolean;
}

// What the update needs of the rest of the editor; absent in browser mode and in unit tests.
export interface UpdateContext {
  store: EditorStore;
  dialogs: DialogController;
  save(): Promise<boolean>;
  deleteSnapshot(path: string): Promise<void>;
}

// The window event the host sends while the update downloads (total 0 when unknown).
export const UPDATE_PROGRESS_EVENT = "orbisk-update-progress";

export function updateFailureMessage(error: unknown): string {
  const reason = errorText(error).trim();
  return reason && reason !== "Update failed" ? `Update failed: ${reason}` : "Update failed";
}

// "Downloading update 1.4.0 (45%)": the byte count is too fine to read, a percentage is not.
export function downloadLabel(version: string, downloaded: number, total: number): string {
  if (!(total > 0)) return `update ${version}`;
  const percent = Math.max(0, Math.min(100, Math.floor((downloaded / total) * 100)));
  return `update ${version} (${percent}%)`;
}

export function releaseDetail(info: UpdateInfo): string {
  const notes = typeof info.notes === "string" ? info.notes.trim() : "";
  return notes ? `Version ${info.version}: ${notes}` : `Version ${info.version}`;
}

export class UpdateController extends Observable<UpdateState> {
  constructor(
    private readonly bridge: ShellBridge | undefined,
    private readonly notify: Notify,
    private readonly context?: UpdateContext,
  ) {
    super({ available: null, installing: false });
  }

  // Any failure, like an answer without a version, means there is no update.
  async check(): Promise<void> {
    if (!this.bridge) return;
    try {
      const found = await this.bridge.updater.check();
      const version = found && typeof found === "object" ? (found as UpdateInfo).version : undefined;
      if (typeof version === "string" && version) this.setState({ ...this.state, available: { ...found, version } });
    } catch {
      // Offline or no release service: the editor simply offers nothing.
    }
  }

  // Answers whether the restart may go ahead: saved, discarded on purpose, or nothing to lose.
  private async unsavedWorkSettled(info: UpdateInfo): Promise<boolean> {
    const context = this.context;
    if (!context || !context.store.getState().unsaved) return true;
    const choice = await context.dialogs.askSaveChoice({
      title: "Save changes before restarting?",
      message: "Installing the update restarts Orbisk Studio. You have unsaved changes; if you restart without saving, they'll be lost.",
      detail: releaseDetail(info),
      saveLabel: "Save and restart",
      discardLabel: "Don't save",
    });
    if (choice === "cancel") return false;
    if (choice === "save") return context.save();
    await context.deleteSnapshot(context.store.getState().projectPath);
    return true;
  }

  async install(): Promise<void> {
    const info = this.state.available;
    if (!this.bridge || !info || this.state.installing) return;
    this.setState({ ...this.state, installing: true });
    let settled = false;
    try {
      settled = await this.unsavedWorkSettled(info);
    } finally {
      if (!settled) this.setState({ ...this.state, installing: false });
    }
    if (!settled) return;
    this.notify("Downloading update...", "quiet");
    const store = this.context?.store;
    store?.setProgress({ verb: "Downloading", label: downloadLabel(info.version, 0, 0) });
    const onProgress = (event: Event) => {
      const detail = (event as CustomEvent<{ downloaded?: number; total?: number }>).detail ?? {};
      store?.setProgress({ verb: "Downloading", label: downloadLabel(info.version, Number(detail.downloaded) || 0, Number(detail.total) || 0) });
    };
    window.addEventListener(UPDATE_PROGRESS_EVENT, onProgress);
    try {
      await this.bridge.updater.downloadAndInstall();
      store?.setProgress({ verb: "Restarting", label: `with version ${info.version}` });
      await this.bridge.process.relaunch();
    } catch (error) {
      store?.setProgress(null);
      this.notify(updateFailureMessage(error), "danger");
      this.setState({ ...this.state, installing: false });
    } finally {
      window.removeEventListener(UPDATE_PROGRESS_EVENT, onProgress);
    }
  }
}
