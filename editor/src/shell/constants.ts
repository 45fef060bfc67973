// Fixed texts and storage keys the editor shell relies on.

// Marks a document that has no file of its own: the sample project, and every new project in
// browser mode. It is never written to and never has a recovery snapshot.
export const SAMPLE_PATH = "C:\\OrbiskStudio\\sample-project.json";

// The project path of the project kept in browser storage.
export const BROWSER_STORAGE_PATH = "browser-local-storage";

export const DEFAULT_PROJECT_NAME = "Untitled VR Tour";

export const STORAGE_KEYS = {
  theme: "lumora-editor-theme",
  navCollapsed: "lumora-editor-nav-collapsed",
  explorerCollapsed: "lumora-editor-explorer-collapsed",
  propertiesCollapsed: "lumora-editor-properties-collapsed",
  explorerWidth: "lumora-editor-explorer-width",
  propertiesWidth: "lumora-editor-properties-width",
  recoveryPrefix: "lumora-editor-recovery:",
  onboardingPrefix: "lumora-editor-onboarding:",
  browserProject: "lumora.browser-project",
} as const;

export const UNDO_DEPTH = 15;
export const MERGE_WINDOW_MS = 800;
export const SNAPSHOT_DELAY_MS = 2000;
export const TOAST_MS = { default: 3200, danger: 6000 } as const;

// The workspace ids follow the registry.
export type { WorkspaceId } from "../registry";
