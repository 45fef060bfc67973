// The editor's only way to reach the desktop host. Desktop mode is exactly when the shell's
// bridge object exists; in a plain browser every host call is unavailable.

export interface ShellBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  convertFileSrc(path: string): string;
  dialog: Record<string, (args?: unknown) => Promise<unknown>>;
  process: { exit(code?: number): Promise<void>; relaunch(): Promise<void> };
  updater: Record<string, (args?: unknown) => Promise<unknown>>;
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

export interface ProjectSummary {
  path: string;
  name: string;
  sceneCount: number;
  updatedAt: number;
}

export const hostCommands = {
  listProjects: () => invokeHost<ProjectSummary[]>("list_projects"),
  createProjectFolder: (name: string) => invokeHost<string>("create_project_folder", { name }),
  deleteProjectFolder: (path: string) => invokeHost<null>("delete_project_folder", { path }),
  getAppInfo: () => invokeHost<{ name: string; version: string; platform: string }>("get_app_info"),
};
