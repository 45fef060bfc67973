// The application update: asked once at start-up, installed from the toolbar button.
import type { ShellBridge, UpdateInfo } from "./host";
import type { Notify } from "./notify";
import { Observable } from "./observable";

export interface UpdateState {
  available: UpdateInfo | null;
  installing: boolean;
}

export class UpdateController extends Observable<UpdateState> {
  constructor(
    private readonly bridge: ShellBridge | undefined,
    private readonly notify: Notify,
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

  async install(): Promise<void> {
    if (!this.bridge || !this.state.available || this.state.installing) return;
    this.setState({ ...this.state, installing: true });
    this.notify("Downloading update...", "quiet");
    try {
      await this.bridge.updater.downloadAndInstall();
      await this.bridge.process.relaunch();
    } catch (error) {
      this.notify(error instanceof Error && error.message ? error.message : "Update failed", "danger");
      this.setState({ ...this.state, installing: false });
    }
  }
}
