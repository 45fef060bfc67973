// The project lifecycle: start-up, new, open, save, delete, the demo, recovery snapshots and
// closing. Each operation reports through the notifier and asks through the shell's dialogs.
import { createSampleProject, newProject, touchProject, type TourProject } from "../../../model";
import { BROWSER_STORAGE_PATH, DEFAULT_PROJECT_NAME, SAMPLE_PATH } from "../shell/constants";
import type { DialogController } from "../shell/dialogs";
import { failureMessage, hostCommands, type ProjectSummary, type ShellBridge } from "../shell/host";
import { moveInlineMediaIntoProject } from "./inlineMedia";
import { browserSaveFileName, deleteProjectMessage, projectNameProblem, suggestedProjectName } from "./names";
import type { Notify } from "../shell/notify";
import type { KeyValueStorage } from "../shell/preferences";
import {
  browserSnapshots,
  browserText,
  desktopSnapshots,
  loadProjectFile,
  parseBrowserProject,
  projectFolderOf,
  readBrowserProject,
  saveProjectFile,
  writeBrowserProject,
  type SnapshotStore,
} from "./projectFiles";
import { isSnapshotNewer, recoveryOfferMessage } from "./recovery";
import { projectDisplayName, type EditorStore } from "../shell/store";
import { saveTextFile } from "./browserFiles";

export const STORAGE_FULL_PROJECT = "Browser storage is full: could not keep a copy of the project in this browser";
export const STORAGE_FULL_SNAPSHOT = "Browser storage is full: could not keep a recovery copy of your changes";

// What a guard hands to the action it let through. The action calls discarded() once it has
// really replaced the document, and only then is the old snapshot dropped: an action that is
// cancelled half-way (a file dialog closed) leaves the unsaved work and its snapshot alone.
export interface Approval {
  discarded(): void;
}

export interface LifecycleOptions {
  store: EditorStore;
  notify: Notify;
  dialogs: DialogController;
  bridge?: ShellBridge;
  storage?: KeyValueStorage;
}

export class ProjectLifecycle {
  readonly desktop: boolean;
  readonly snapshots: SnapshotStore;
  private readonly store: EditorStore;
  private readonly notify: Notify;
  private readonly dialogs: DialogController;
  private readonly bridge?: ShellBridge;
  private readonly storage?: KeyValueStorage;
  private pendingFileApproval: Approval | null = null;
  private snapshotQuotaTold = false;
  // Set by the page: opens the hidden project file input (browser mode).
  chooseBrowserFile: (() => void) | null = null;

  constructor(options: LifecycleOptions) {
    this.store = options.store;
    this.notify = options.notify;
    this.dialogs = options.dialogs;
    this.bridge = options.bridge;
    this.storage = options.storage;
    this.desktop = !!options.bridge;
    this.snapshots = this.desktop
      ? desktopSnapshots
      : browserSnapshots(
          this.storage,
          () => {
            if (this.snapshotQuotaTold) return;
            this.snapshotQuotaTold = true;
            this.notify(STORAGE_FULL_SNAPSHOT, "danger");
          },
          (path) => path === SAMPLE_PATH,
        );
  }

  private get state() {
    return this.store.getState();
  }

  async deleteSnapshot(path: string): Promise<void> {
    try {
      await this.snapshots.remove(path);
    } catch {
      // A snapshot left behind is offered once more and then dropped when it is not newer.
    }
  }

  async writeSnapshot(project: TourProject, path: string): Promise<void> {
    await this.snapshots.write(project, path);
    this.snapshotQuotaTold = false;
  }

  async guard(actionText: string): Promise<Approval | null> {
    const { unsaved, projectPath } = this.state;
    if (!unsaved) return { discarded: () => undefined };
    const yes = await this.dialogs.confirm({
      title: "Unsaved changes",
      message: `You have unsaved changes. ${actionText}?`,
      confirmLabel: "Continue",
    });
    if (!yes) return null;
    let done = false;
    return {
      discarded: () => {
        if (done) return;
        done = true;
        void this.deleteSnapshot(projectPath);
      },
    };
  }

  async refreshProjects(): Promise<void> {
    if (!this.desktop) return;
    try {
      const list = await hostCommands.listProjects();
      this.store.setManagedProjects(Array.isArray(list) ? list : []);
    } catch {
      // The list keeps what it showed; the next refresh tries again.
    }
  }

  // Desktop: resume the most recently changed managed project. Every failure keeps the sample.
  async startUp(): Promise<void> {
    if (!this.desktop) return;
    let list: ProjectSummary[];
    try {
      list = await hostCommands.listProjects();
    } catch {
      return;
    }
    if (!Array.isArray(list)) return;
    this.store.setManagedProjects(list);
    const first = list[0];
    if (!first || this.state.busy) return;
    this.store.setBusy(true);
    let project: TourProject;
    try {
      project = await loadProjectFile(first.path);
    } catch {
      return;
    } finally {
      this.store.setBusy(false);
    }
    // The author may have opened something else meanwhile; never replace their choice.
    if (this.state.projectPath !== SAMPLE_PATH || this.state.unsaved) return;
    this.store.openDocument(project, first.path);
    this.notify(`Resumed ${projectDisplayName(project)}`, "default");
    await this.recoveryOffer(first.path, project);
  }

  async newProject(): Promise<void> {
    if (this.state.busy) return;
    const approval = await this.guard("Create a new project and discard changes");
    if (!approval) return;
    const names = this.state.managedProjects.map((summary) => summary.name);
    const answer = await this.dialogs.prompt({
      title: "New project",
      label: "Project name",
      defaultValue: suggestedProjectName(names),
      confirmLabel: "Create",
      validate: (value) => projectNameProblem(value, names),
    });
    if (answer === null) return;
    const name = answer || DEFAULT_PROJECT_NAME;
    const project = newProject(name);
    if (!this.desktop) {
      this.store.openDocument(project, SAMPLE_PATH);
      approval.discarded();
      this.notify("New project created", "default");
      return;
    }
    if (this.state.busy) return;
    this.store.setBusy(true);
    try {
      const path = await hostCommands.createProjectFolder(name);
      if (!path) {
        this.notify("Could not create project folder", "danger");
        return;
      }
      const saved = await saveProjectFile(project, path);
      this.store.openDocument(project, saved);
      approval.discarded();
      await this.refreshProjects();
      this.notify("New project created", "default");
    } catch (error) {
      this.notify(failureMessage(error, "Could not create project folder"), "danger");
    } finally {
      this.store.setBusy(false);
    }
  }

  // Toolbar "Open".
  async openProject(): Promise<void> {
    const approval = await this.guard("Open a project and discard changes");
    if (!approval) return;
    if (!this.bridge) {
      this.pendingFileApproval = approval;
      this.chooseBrowserFile?.();
      return;
    }
    let choice: string | string[] | null;
    try {
      choice = await this.bridge.dialog.open({
        title: "Open project",
        multiple: false,
        directory: false,
        defaultPath: await this.openDialogFolder(),
        filters: [{ name: "VR Tour project", extensions: ["json"] }],
      });
    } catch (error) {
      this.notify(failureMessage(error, "Could not open project file"), "danger");
      return;
    }
    const path = Array.isArray(choice) ? (choice.length === 1 ? choice[0] : null) : choice;
    if (typeof path !== "string" || !path) return;
    await this.openPath(path, approval);
  }

  // The open dialog starts beside the open project, else in the projects folder.
  private async openDialogFolder(): Promise<string | undefined> {
    const path = this.state.projectPath;
    if (path !== SAMPLE_PATH && /[\\/]/.test(path)) return projectFolderOf(path);
    try {
      const root = await hostCommands.getProjectsRootDir();
      return typeof root === "string" && root ? root : undefined;
    } catch {
      return undefined;
    }
  }

  async openManagedProject(summary: ProjectSummary): Promise<void> {
    if (this.state.busy) return;
    const approval = await this.guard("Open a project and discard changes");
    if (!approval) return;
    await this.openPath(summary.path, approval);
  }

  async openPath(path: string, approval?: Approval): Promise<void> {
    if (this.state.busy) return;
    this.store.setBusy(true);
    this.notify("Opening project...", "quiet");
    let project: TourProject;
    try {
      project = await loadProjectFile(path);
      this.store.openDocument(project, path);
      approval?.discarded();
      this.notify(`Opened ${projectDisplayName(project)}`, "default");
    } catch (error) {
      this.notify(failureMessage(error, "Could not open project file"), "danger");
      return;
    } finally {
      this.store.setBusy(false);
    }
    await this.recoveryOffer(path, project);
  }

  // Browser mode: the project file the author picked in the hidden input.
  async openBrowserFile(file: File): Promise<void> {
    const approval = this.pendingFileApproval;
    this.pendingFileApproval = null;
    if (this.state.busy) return;
    let project: TourProject;
    try {
      project = parseBrowserProject(await file.text());
    } catch (error) {
      this.notify(failureMessage(error, "Could not open project file"), "danger");
      return;
    }
    this.store.setSavedBrowserProject(project);
    if (!writeBrowserProject(this.storage, project)) this.notify(STORAGE_FULL_PROJECT, "danger");
    this.store.openDocument(project, file.name);
    approval?.discarded();
    this.notify(`Opened ${file.name}`, "default");
    await this.recoveryOffer(file.name, project);
  }

  async openSavedBrowserProject(): Promise<void> {
    const approval = await this.guard("Open the saved project and discard changes");
    if (!approval) return;
    const saved = this.state.savedBrowserProject ?? readBrowserProject(this.storage);
    if (!saved) {
      this.notify("No browser-saved project found", "default");
      return;
    }
    this.store.setSavedBrowserProject(saved);
    this.store.openDocument(saved, BROWSER_STORAGE_PATH);
    approval.discarded();
    this.notify("Opened browser-saved project", "default");
    await this.recoveryOffer(BROWSER_STORAGE_PATH, saved);
  }

  // Answers whether the document was saved.
  async save(): Promise<boolean> {
    if (this.state.busy) return false;
    const startPath = this.state.projectPath;
    this.store.setBusy(true);
    this.notify("Saving project...", "quiet");
    try {
      const touched = touchProject(this.state.project);
      this.store.replaceDocument(touched);
      return this.desktop ? await this.saveOnDesktop(touched, startPath) : await this.saveInBrowser(touched, startPath);
    } catch (error) {
      this.notify(failureMessage(error, "Save failed"), "danger");
      return false;
    } finally {
      this.store.setBusy(false);
    }
  }

  private async saveOnDesktop(touched: TourProject, startPath: string): Promise<boolean> {
    let path = startPath;
    // The sample path is not a file: the first save gives the document a project folder.
    if (path === SAMPLE_PATH) {
      let created: string;
      try {
        created = await hostCommands.createProjectFolder(projectDisplayName(touched));
      } catch (error) {
        this.notify(failureMessage(error, "Could not create project folder"), "danger");
        return false;
      }
      if (!created) {
        this.notify("Could not create project folder", "danger");
        return false;
      }
      path = created;
    }
    const convert = (file: string) => this.bridge?.convertFileSrc(file) ?? file;
    const written = await moveInlineMediaIntoProject(touched, path, convert);
    if (written !== touched && this.state.project === touched) this.store.replaceDocument(written);
    const savedPath = await saveProjectFile(written, path);
    this.store.markSaved(this.state.project === written ? written : touched, savedPath);
    this.notify(`Saved to ${savedPath}`, "default");
    await this.refreshProjects();
    await this.deleteSnapshot(startPath);
    return true;
  }

  private async saveInBrowser(touched: TourProject, startPath: string): Promise<boolean> {
    if (!writeBrowserProject(this.storage, touched)) this.notify(STORAGE_FULL_PROJECT, "danger");
    const fileName = browserSaveFileName(touched.name ?? "");
    await saveTextFile(fileName, browserText(touched));
    this.store.setSavedBrowserProject(touched);
    this.store.markSaved(touched, fileName);
    this.notify(`Saved local file ${fileName}`, "default");
    await this.deleteSnapshot(startPath);
    return true;
  }

  // A finished export leaves the document as saved as a save does (the package holds it).
  async exportSucceeded(): Promise<void> {
    const { project, projectPath } = this.state;
    this.store.markSaved(project, projectPath);
    await this.deleteSnapshot(projectPath);
  }

  async deleteProject(summary: ProjectSummary): Promise<void> {
    const yes = await this.dialogs.confirm({
      title: "Delete project?",
      message: deleteProjectMessage(summary.name, summary.sceneCount),
      confirmLabel: "Delete",
      tone: "danger",
    });
    if (!yes) return;
    try {
      await hostCommands.deleteProjectFolder(summary.path);
      await this.refreshProjects();
      if (summary.path === this.state.projectPath) this.store.openDocument(newProject(DEFAULT_PROJECT_NAME), SAMPLE_PATH);
      this.notify(`Deleted ${summary.name}`, "default");
    } catch (error) {
      this.notify(failureMessage(error, "Could not delete project"), "danger");
    }
  }

  async loadDemo(): Promise<void> {
    const approval = await this.guard("Load the demo project and discard changes");
    if (!approval) return;
    this.store.openDocument(createSampleProject(), SAMPLE_PATH);
    approval.discarded();
    this.notify("Demo project loaded", "default");
  }

  async recoveryOffer(path: string, asRead: TourProject): Promise<void> {
    let snapshot: TourProject | null;
    try {
      snapshot = await this.snapshots.read(path);
    } catch {
      snapshot = null;
    }
    if (!snapshot) return;
    if (!isSnapshotNewer(snapshot.updatedAt, asRead.updatedAt)) {
      await this.deleteSnapshot(path);
      return;
    }
    const restore = await this.dialogs.confirm({
      title: "Recover unsaved changes?",
      message: recoveryOfferMessage(projectDisplayName(asRead), snapshot.updatedAt),
      confirmLabel: "Restore changes",
      cancelLabel: "Discard",
    });
    // Another project may have been opened while the question was open.
    if (this.state.projectPath !== path) return;
    if (!restore) {
      await this.deleteSnapshot(path);
      return;
    }
    this.store.restoreSnapshot(snapshot);
  }

  // The window's close request: answers whether the window may close (the application then
  // ends with code 0).
  async closeRequested(): Promise<boolean> {
    if (!this.state.unsaved) return true;
    const choice = await this.dialogs.askClose();
    if (choice === "cancel") return false;
    // A failed save keeps the window open with its error, and its snapshot for the next start.
    if (choice === "save") return this.save();
    await this.deleteSnapshot(this.state.projectPath);
    return true;
  }
}
