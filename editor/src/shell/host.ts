// The editor's only way to reach the desktop host. Desktop mode is exactly when the shell's
// bridge object exists; in a plain browser every host call is unavailable.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface UpdateInfo {
  version: string;
  currentVersion?: string;
  notes?: string;
  date?: string;
}

export interface MessageOptions {
  message: string;
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
  cancelLabel?: string;
}

// One report of a long host command (window "orbisk-command-progress" events carry the same).
export interface CommandProgress {
  id: string;
  command: string;
  done: number;
  total: number; // 0 when unknown
  stage?: string;
}

export interface InvokeOptions {
  onProgress?: (progress: CommandProgress) => void;
  // Aborting cancels the call; it then rejects with "Cancelled".
  signal?: AbortSignal;
}

export interface ShellBridge {
  // The desktop shell's promise also carries the call's id for cancel() as `commandId`.
  invoke(command: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<unknown>;
  // Stops a queued call and asks a running one to stop; false when no such call is left.
  cancel?(commandId: string): Promise<boolean>;
  convertFileSrc(path: string): string;
  dialog: {
    // One path, several paths, or null when the author cancels.
    open(options?: OpenDialogOptions): Promise<string | string[] | null>;
    save(options?: SaveDialogOptions): Promise<string | null>;
    message(message: string | MessageOptions, options?: Omit<MessageOptions, "message"> | string): Promise<null>;
    ask(message: string | MessageOptions, options?: Omit<MessageOptions, "message"> | string): Promise<boolean>;
    confirm(message: string | MessageOptions, options?: Omit<MessageOptions, "message"> | string): Promise<boolean>;
  };
  process: { exit(code?: number): Promise<void>; relaunch(): Promise<void> };
  updater: {
    // The newer release, or null when there is none.
    check(): Promise<UpdateInfo | null>;
    download(): Promise<unknown>;
    install(): Promise<unknown>;
    downloadAndInstall(): Promise<unknown>;
  };
  // While a handler is registered, closing the window asks it; the window closes only when it
  // answers true. Returns the function that removes the handler.
  onCloseRequested?(handler: (() => boolean | Promise<boolean>) | null): () => void;
}

declare global {
  interface Window {
    __SHELL__?: ShellBridge;
  }
}

export function shellBridge(): ShellBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__SHELL__;
}

export function isDesktopMode(): boolean {
  return shellBridge() !== undefined;
}

export async function invokeHost<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) throw new Error(`"${command}" needs the desktop app`);
  return (await bridge.invoke(command, args)) as T;
}

// Host failures arrive as plain strings; anything else is the editor's own error.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// What the author is told when an operation fails: the editor's own errors speak for
// themselves; a host failure (a plain string) is replaced by the operation's fixed text.
export function failureMessage(error: unknown, fixedText: string): string {
  return error instanceof Error && error.message ? error.message : fixedText;
}

export interface ProjectSummary {
  path: string;
  name: string;
  sceneCount: number;
  updatedAt: number;
}

export interface ProjectFileResponse {
  path: string;
  contents: string;
}

export interface ImportedAssetResponse {
  absolutePath: string;
  relativePath: string;
  sizeBytes: number;
}

export const hostCommands = {
  listProjects: () => invokeHost<ProjectSummary[]>("list_projects"),
  createProjectFolder: (name: string) => invokeHost<string>("create_project_folder", { name }),
  deleteProjectFolder: (path: string) => invokeHost<null>("delete_project_folder", { path }),
  loadProjectFile: (path: string) => invokeHost<ProjectFileResponse | null>("load_project_file", { path }),
  saveProjectFile: (path: string, contents: string) =>
    invokeHost<ProjectFileResponse>("save_project_file", { request: { path, contents } }),
  deleteRecoveryFile: (path: string) => invokeHost<null>("delete_recovery_file", { path }),
  saveImportedAsset: (projectPath: string, fileName: string, base64Contents: string) =>
    invokeHost<ImportedAssetResponse>("save_imported_asset", { request: { projectPath, fileName, base64Contents } }),
  getProjectsRootDir: () => invokeHost<string>("get_projects_root_dir"),
  getAppInfo: () => invokeHost<{ name: string; version: string; platform: string }>("get_app_info"),
};
