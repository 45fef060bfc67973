// Builds the editor's services once per page: the store, notifier, dialogs, lifecycle,
// snapshot timer, layout preferences and the update check.
import { createSampleProject } from "../../../model";
import { exportControllerFor } from "../export/controller";
import { SELECTION_REPAIRS } from "../registry";
import { SAMPLE_PATH } from "./constants";
import { DialogController } from "./dialogs";
import { shellBridge, type ShellBridge } from "./host";
import { LayoutPreferences } from "./layout";
import { ProjectLifecycle } from "../projects/lifecycle";
import { pageStorage, type KeyValueStorage } from "./preferences";
import { readBrowserProject } from "../projects/projectFiles";
import { SnapshotScheduler } from "../projects/snapshotScheduler";
import { EditorStore } from "./store";
import { Notifier } from "./toasts";
import { OnboardingFlagsStore } from "./onboarding";
import { UpdateController } from "./updates";

// What other editor parts offer the shell (the keyboard map and the getting-started guide call
// these); a part that is not there leaves its hook empty.
export interface ShellHooks {
  deleteSelectedHotspot?: () => void;
  preview?: () => void;
  openPanoramaInput?: () => void;
  startPlacement?: (type: "navigation" | "info") => void;
}

export interface EditorServices {
  desktop: boolean;
  bridge?: ShellBridge;
  storage?: KeyValueStorage;
  store: EditorStore;
  notifier: Notifier;
  dialogs: DialogController;
  lifecycle: ProjectLifecycle;
  snapshots: SnapshotScheduler;
  layout: LayoutPreferences;
  updates: UpdateController;
  onboarding: OnboardingFlagsStore;
  hooks: ShellHooks;
}

export function createEditorServices(): EditorServices {
  const bridge = shellBridge();
  const desktop = !!bridge;
  const storage = pageStorage();
  const notifier = new Notifier();
  const dialogs = new DialogController();
  const store = new EditorStore(
    {
      project: createSampleProject(),
      projectPath: SAMPLE_PATH,
      savedBrowserProject: desktop ? null : readBrowserProject(storage),
    },
    { notify: notifier.notify, selectionRepairs: SELECTION_REPAIRS },
  );
  const lifecycle = new ProjectLifecycle({ store, notify: notifier.notify, dialogs, bridge, storage });
  const snapshots = new SnapshotScheduler(store, lifecycle);
  const prefersDark = typeof matchMedia === "function" && matchMedia("(prefers-color-scheme: dark)").matches;
  const layout = new LayoutPreferences(storage, prefersDark);
  const updates = new UpdateController(bridge, notifier.notify);
  const onboarding = new OnboardingFlagsStore(storage);
  const services: EditorServices = { desktop, bridge, storage, store, notifier, dialogs, lifecycle, snapshots, layout, updates, onboarding, hooks: {} };
  services.hooks.preview = () => void exportControllerFor(services).preview();
  return services;
}
