// The editor's state and the one way every editor part changes the document: commit.
import { effectiveStartSceneId, touchProject, type TourProject } from "../../../model";
import { DEFAULT_PROJECT_NAME, type WorkspaceId } from "./constants";
import type { ProjectSummary } from "./host";
import { Observable } from "./observable";
import { emptyHistory, isIncrementalMessage, recordCommit, redoStep, undoStep, type UndoHistory } from "./undoHistory";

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

export interface StoreOptions {
  notify: (message: string) => void;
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
  return project.name?.trim() ? project.name : DEFAULT_PROJECT_NAME;
}

export class EditorStore extends Observable<EditorState> {
  private readonly notify: (message: string) => void;
  private readonly now: () => number;
  private readonly revokeObjectUrl: (url: string) => void;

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
      exportOptions: { createZip: false, optimiseImages: true, removeBadge: false, includeVrSync: false },
      savedEpoch: 0,
    });
    this.notify = options.notify;
    this.now = options.now ?? Date.now;
    this.revokeObjectUrl =
      options.revokeObjectUrl ?? ((url) => (typeof URL.revokeObjectURL === "function" ? URL.revokeObjectURL(url) : undefined));
  }

  private patch(changes: Partial<EditorState>): void {
    this.setState({ ...this.state, ...changes });
  }

  commit = (project: TourProject, message = "Unsaved changes"): void => {
    const history = recordCommit(this.state.history, this.state.project, isIncrementalMessage(message), this.now());
    this.patch({ project: touchProject(project), history, unsaved: true });
    this.notify(message);
  };

  undo = (): void => {
    const step = undoStep(this.state.history, this.state.project);
    if (!step) return;
    this.patch({ ...this.repairedSelection(step.document), project: step.document, history: step.history, unsaved: true });
    this.notify("Undid last change");
  };

  redo = (): void => {
    const step = redoStep(this.state.history, this.state.project);
    if (!step) return;
    this.patch({ ...this.repairedSelection(step.document), project: step.document, history: step.history, unsaved: true });
    this.notify("Redid change");
  };

  // After undo or redo the selection may name a scene, hotspot or floor plan that the restored
  // document does not have; those fall back to what the document does have.
  private repairedSelection(project: TourProject): Partial<EditorState> {
    const { activeSceneId, selectedHotspotId, selectedFloorplanId, arrivalPick } = this.state;
    const scene = activeSceneId ? sceneById(project, activeSceneId) : undefined;
    const nextSceneId = scene ? activeSceneId : startScene(project);
    const nextScene = scene ?? sceneById(project, nextSceneId);
    const hotspotExists = !!selectedHotspotId && !!nextScene?.hotspots?.some((hotspot) => hotspot.id === selectedHotspotId);
    const floorplanExists =
      !!selectedFloorplanId && !!project.floorplans?.some((floorplan) => floorplan.id === selectedFloorplanId);
    const pickScene = arrivalPick ? sceneById(project, arrivalPick.sceneId) : undefined;
    const pickValid =
      !!arrivalPick && !!pickScene?.hotspots?.some((hotspot) => hotspot.id === arrivalPick.hotspotId) &&
      !!sceneById(project, arrivalPick.targetSceneId);
    return {
      activeSceneId: nextSceneId,
      selectedHotspotId: hotspotExists ? selectedHotspotId : null,
      selectedFloorplanId: floorplanExists ? selectedFloorplanId : null,
      arrivalPick: pickValid ? arrivalPick : null,
      pendingPlacement: nextSceneId === activeSceneId ? this.state.pendingPlacement : null,
    };
  }

  openDocument = (project: TourProject, path: string = this.state.projectPath): void => {
    const kept = new Set(project.assets.map((asset) => asset.objectUrl).filter(Boolean));
    for (const asset of this.state.project.assets) {
      const url = asset.objectUrl;
      if (url && url.startsWith("blob:") && !kept.has(url)) this.revokeObjectUrl(url);
    }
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
    this.notify("Restored unsaved changes - save to keep them");
  };

  // The document became what is on disk (or in the saved file). A document committed while
  // the save was running is newer than what was written and stays unsaved.
  markSaved = (written: TourProject, path: string): void => {
    const stillCurrent = this.state.project === written;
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
