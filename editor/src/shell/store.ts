// The editor's state and the one way every editor part changes the document: commit.
import { effectiveStartSceneId, touchProject, type TourProject } from "../../../model";
import { DEFAULT_PROJECT_NAME, type WorkspaceId } from "./constants";
import type { ProjectSummary } from "./host";
import type { ActionOutcome, EditorAction, SelectionRepair } from "./actions";
import type { Notify, ToastChoice } from "./notify";
import { Observable } from "./observable";
import { emptyHistory, recordCommit, redoStep, undoStep, type HistoryChoice, type UndoHistory } from "./undoHistory";

export interface ViewPose {
  yaw: number;
  pitch: number;
  fov: number;
}

export interface FocusRequest {
  yaw: number;
  pitch: number;
  id: string;
}

export interface ArrivalPick {
  sceneId: string;
  hotspotId: string;
  targetSceneId: string;
}

export interface Progress {
  verb?: string;
  label: string;
  done?: number;
  total?: number;
}

export interface ExportOptions {
  createZip: boolean;
  optimiseImages: boolean;
  removeBadge: boolean;
  includeVrSync: boolean;
  /** Also carry each panorama, picture, 3D model and PDF document as a script, so the package plays when index.html is opened from disk. */
  openFromDisk: boolean;
}

export interface EditorState {
  project: TourProject;
  projectPath: string;
  unsaved: boolean;
  history: UndoHistory<TourProject>;
  activeSceneId: string;
  selectedHotspotId: string | null;
  cameraPose: ViewPose;
  focusRequest: FocusRequest | null;
  arrivalPick: ArrivalPick | null;
  // A hotspot waiting to be placed by a click in the panorama; its shape belongs to the viewer.
  pendingPlacement: unknown | null;
  busy: boolean;
  progress: Progress | null;
  workspace: WorkspaceId;
  managedProjects: readonly ProjectSummary[];
  savedBrowserProject: TourProject | null;
  selectedFloorplanId: string | null;
  exportOptions: ExportOptions;
  // Counts every time the document became saved or was replaced; a snapshot written across
  // such a moment belongs to a state that no longer exists.
  savedEpoch: number;
}

// How a committed document enters the history, and what the author is told about it.
export interface CommitChoice {
  history: HistoryChoice;
  toast: ToastChoice | null;
}

export interface StoreOptions {
  notify: Notify;
  selectionRepairs?: readonly SelectionRepair[];
  now?: () => number;
  revokeObjectUrl?: (url: string) => void;
}

type Scene = TourProject["scenes"][number];

function sceneById(project: TourProject, id: string): Scene | undefined {
  return project.scenes.find((scene) => scene.id === id);
}

function startScene(project: TourProject): string {
  return effectiveStartSceneId(project) ?? "";
}

export function projectDisplayName(project: TourProject): string {
  const name: unknown = project.name;
  return typeof name === "string" && name.trim() ? name : DEFAULT_PROJECT_NAME;
}

export class EditorStore extends Observable<EditorState> {
  private readonly notify: Notify;
  private readonly repairs: SelectionRepair[];
  private readonly now: () => number;
  private readonly revokeObjectUrl: (url: string) => void;
  // The document as last opened or saved: undoing or redoing back to it leaves nothing unsaved.
  private savedDocument: TourProject;

  constructor(initial: { project: TourProject; projectPath: string; savedBrowserProject?: TourProject | null }, options: StoreOptions) {
    super({
      project: initial.project,
      projectPath: initial.projectPath,
      unsaved: false,
      history: emptyHistory(),
      activeSceneId: startScene(initial.project),
      selectedHotspotId: null,
      cameraPose: { yaw: 0, pitch: 0, fov: 75 },
      focusRequest: null,
      arrivalPick: null,
      pendingPlacement: null,
      busy: false,
      progress: null,
      workspace: "scenes",
      managedProjects: [],
      savedBrowserProject: initial.savedBrowserProject ?? null,
      selectedFloorplanId: null,
      exportOptions: { createZip: false, optimiseImages: true, removeBadge: false, includeVrSync: false, openFromDisk: false },
      savedEpoch: 0,
    });
    this.savedDocument = initial.project;
    this.notify = options.notify;
    this.repairs = [...(options.selectionRepairs ?? [])];
    this.now = options.now ?? Date.now;
    this.revokeObjectUrl =
      options.revokeObjectUrl ?? ((url) => (typeof URL.revokeObjectURL === "function" ? URL.revokeObjectURL(url) : undefined));
  }

  private patch(changes: Partial<EditorState>): void {
    this.setState({ ...this.state, ...changes });
  }

  // Runs an action against the current state; answers whether it changed anything.
  run = <Args>(action: EditorAction<Args>, args: Args): boolean => {
    const outcome = action.perform(this.state, args);
    if (!outcome) return false;
    this.apply(outcome);
    return true;
  };

  // The document-only form of run, for callers that computed the new document themselves.
  commit = (project: TourProject, choice: CommitChoice): void => {
    this.apply({ project, history: choice.history, toast: choice.toast });
  };

  private apply(outcome: ActionOutcome): void {
    const changes: Partial<EditorState> = { ...outcome.ui };
    if (outcome.project) {
      changes.history = recordCommit(this.state.history, this.state.project, outcome.history, this.now());
      changes.project = touchProject(outcome.project);
      changes.unsaved = true;
    }
    this.patch(changes);
    if (outcome.toast) this.notify(outcome.toast.text, outcome.toast.tone);
    else if (outcome.project) this.notify("Unsaved changes", "quiet");
  }

  // A feature's selection repair after undo and redo; answers its removal.
  addSelectionRepair = (repair: SelectionRepair): (() => void) => {
    this.repairs.push(repair);
    return () => {
      const index = this.repairs.indexOf(repair);
      if (index >= 0) this.repairs.splice(index, 1);
    };
  };

  undo = (): void => {
    const step = undoStep(this.state.history, this.state.project);
    if (!step) return;
    this.restore(step.document, step.history);
    this.notify("Undid last change", "default");
  };

  redo = (): void => {
    const step = redoStep(this.state.history, this.state.project);
    if (!step) return;
    this.restore(step.document, step.history);
    this.notify("Redid change", "default");
  };

  // After undo or redo the selection may name something the restored document does not have.
  // The shell keeps the active scene, else falls back to the start scene; each feature then
  // repairs its own selection (registered repairs, in order).
  private restore(project: TourProject, history: UndoHistory<TourProject>): void {
    const before = this.state;
    const kept = before.activeSceneId ? sceneById(project, before.activeSceneId) : undefined;
    let next: EditorState = {
      ...before,
      project,
      history,
      unsaved: project !== this.savedDocument,
      activeSceneId: kept ? before.activeSceneId : startScene(project),
    };
    for (const repair of this.repairs) next = { ...next, ...repair(project, next, before) };
    this.setState(next);
  }

  openDocument = (project: TourProject, path: string = this.state.projectPath): void => {
    const kept = new Set(project.assets.map((asset) => asset.objectUrl).filter(Boolean));
    for (const asset of this.state.project.assets) {
      const url = asset.objectUrl;
      if (url && url.startsWith("blob:") && !kept.has(url)) this.revokeObjectUrl(url);
    }
    this.savedDocument = project;
    this.patch({
      project,
      projectPath: path,
      activeSceneId: startScene(project),
      selectedHotspotId: null,
      selectedFloorplanId: null,
      focusRequest: null,
      arrivalPick: null,
      pendingPlacement: null,
      unsaved: false,
      workspace: "scenes",
      history: emptyHistory(),
      savedEpoch: this.state.savedEpoch + 1,
    });
  };

  // A recovery snapshot replaces the document as it was left; it still has to be saved.
  restoreSnapshot = (project: TourProject): void => {
    this.patch({
      project,
      activeSceneId: startScene(project),
      selectedHotspotId: null,
      arrivalPick: null,
      pendingPlacement: null,
      unsaved: true,
    });
    this.notify("Restored unsaved changes - save to keep them", "default");
  };

  // The document became what is on disk (or in the saved file). A document committed while
  // the save was running is newer than what was written and stays unsaved.
  markSaved = (written: TourProject, path: string): void => {
    const stillCurrent = this.state.project === written;
    if (stillCurrent) this.savedDocument = written;
    this.patch({
      projectPath: path,
      unsaved: stillCurrent ? false : this.state.unsaved,
      savedEpoch: this.state.savedEpoch + 1,
    });
  };

  // Replaces the document without a commit (a save touching it, media moved into the project).
  replaceDocument = (project: TourProject): void => {
    this.patch({ project });
  };

  // Something outside the undo history changed the document (a publish record): it needs saving.
  markUnsaved = (): void => this.patch({ unsaved: true });

  showWorkspace = (workspace: WorkspaceId): void => this.patch({ workspace });

  selectScene = (id: string): void => {
    if (id === this.state.activeSceneId) return;
    this.patch({ activeSceneId: id, selectedHotspotId: null, pendingPlacement: null, arrivalPick: null });
  };

  selectHotspot = (id: string | null): void => this.patch({ selectedHotspotId: id });
  setProgress = (progress: Progress | null): void => this.patch({ progress });
  setProjectPath = (projectPath: string): void => this.patch({ projectPath });
  setBusy = (busy: boolean): void => this.patch({ busy });
  setManagedProjects = (managedProjects: readonly ProjectSummary[]): void => this.patch({ managedProjects });
  setSavedBrowserProject = (savedBrowserProject: TourProject | null): void => this.patch({ savedBrowserProject });
  setCameraPose = (cameraPose: ViewPose): void => this.patch({ cameraPose });
  requestFocus = (focusRequest: FocusRequest | null): void => this.patch({ focusRequest });
  setArrivalPick = (arrivalPick: ArrivalPick | null): void => this.patch({ arrivalPick });
  setPendingPlacement = (pendingPlacement: unknown | null): void => this.patch({ pendingPlacement });
  selectFloorplan = (selectedFloorplanId: string | null): void => this.patch({ selectedFloorplanId });
  setExportOptions = (changes: Partial<ExportOptions>): void =>
    this.patch({ exportOptions: { ...this.state.exportOptions, ...changes } });
}

export function progressText(progress: Progress): string {
  const verb = progress.verb || "Importing";
  const count = progress.total !== undefined && progress.total > 0 ? `${progress.done ?? 0} of ${progress.total} ` : "";
  return `${verb} ${count}${progress.label}...`;
}
