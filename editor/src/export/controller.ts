// The two things the Export workspace, the toolbar and the guide start: building a package and
// previewing the tour in the system browser. Both share the shell's busy flag with open and save.
import { touchProject, validateProject, type TourProject } from "../../../model";
import type { EditorServices } from "../shell/services";
import type { ExportOptions } from "../shell/store";
import { STORAGE_FULL_PROJECT } from "../projects/lifecycle";
import { browserText, isQuotaError } from "../projects/projectFiles";
import { STORAGE_KEYS } from "../shell/constants";
import type { KeyValueStorage } from "../shell/preferences";
import { EXPORT_CANCELLED, hasFolderAccess, pickPackageFolder, saveProjectFileOnly, writePackageToFolder, type FolderHandle } from "./browserPackage";
import { hostPictureMaker, type HostPictureMaker } from "./hostPictures";
import { prepareOutput } from "./prepare";
import { buildExportRequest, type ExportPackageRequest, type ExportPackageResponse } from "./request";
import { flowFailureMessage, savedPackageMessage } from "./summary";

export const DESKTOP_PREVIEW_ONLY = "Preview in browser is available in the desktop app";
export const DESKTOP_EXPORT_ONLY = "Desktop export is only available in the installed app";
export const NO_FOLDER_ACCESS =
  "This browser cannot write a folder, so only the project file was saved, without its media. Export from the desktop app or a browser with folder access for a complete package.";

export const STORAGE_UNAVAILABLE = "Could not keep a copy of the project in this browser";

// Keeps the exported document as the browser's saved project; answers the failure text, or null.
function keepInBrowser(storage: KeyValueStorage | undefined, project: TourProject): string | null {
  if (!storage) return STORAGE_UNAVAILABLE;
  try {
    storage.setItem(STORAGE_KEYS.browserProject, browserText(project));
    return null;
  } catch (error) {
    return isQuotaError(error) ? STORAGE_FULL_PROJECT : STORAGE_UNAVAILABLE;
  }
}

// The folder chooser opens where this project was last exported.
const EXPORT_FOLDER_PREFIX = "lumora-editor-export-folder:";

function lastExportFolder(storage: KeyValueStorage | undefined, projectId: string): string | undefined {
  try {
    return storage?.getItem(EXPORT_FOLDER_PREFIX + projectId) || undefined;
  } catch {
    return undefined;
  }
}

function rememberExportFolder(storage: KeyValueStorage | undefined, projectId: string, folder: string): void {
  try {
    storage?.setItem(EXPORT_FOLDER_PREFIX + projectId, folder);
  } catch {
    // The next export asks from the default folder.
  }
}

const controllers = new WeakMap<object, ExportController>();

/** The one controller of an editor page. */
export function exportControllerFor(services: Services): ExportController {
  let controller = controllers.get(services);
  if (!controller) {
    controller = new ExportController(services);
    controllers.set(services, controller);
  }
  return controller;
}

export function isReady(project: TourProject): boolean {
  return project.scenes.length > 0 && validateProject(project).length === 0;
}

type Services = Pick<EditorServices, "store" | "notifier" | "lifecycle" | "bridge" | "storage" | "onboarding">;

export class ExportController {
  constructor(private readonly services: Services) {}

  /** The host's folders of panorama versions for the package being written. */
  private hostPictures: HostPictureMaker | null = null;

  private async discardHostPictures(): Promise<void> {
    const made = this.hostPictures;
    this.hostPictures = null;
    await made?.discard();
  }

  private get state() {
    return this.services.store.getState();
  }

  private notify(text: string, tone: "default" | "danger" | "quiet" = "default"): void {
    this.services.notifier.notify(text, tone);
  }

  private async prepareRequest(project: TourProject, destinationDir: string, options: ExportOptions, createZip: boolean): Promise<ExportPackageRequest> {
    const { store, bridge } = this.services;
    const projectPath = this.state.projectPath;
    this.hostPictures = bridge && projectPath ? hostPictureMaker(bridge, projectPath) : null;
    const prepared = await prepareOutput(project, {
      optimiseImages: options.optimiseImages,
      host: this.hostPictures ?? undefined,
      onProgress: (done, total) =>
        store.setProgress(done < total ? { verb: "Optimizing", label: "panoramas for fast loading", done: done + 1, total } : null),
    });
    store.setProgress(null);
    return buildExportRequest(prepared, destinationDir, {
      includeVrSync: options.includeVrSync,
      removeBranding: options.removeBadge,
      createZip,
      openFromDisk: options.openFromDisk,
    });
  }

  private async invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
    const bridge = this.services.bridge;
    if (!bridge) throw new Error(command === "export_project_package" ? DESKTOP_EXPORT_ONLY : DESKTOP_PREVIEW_ONLY);
    return (await bridge.invoke(command, args)) as T;
  }

  async preview(): Promise<void> {
    const { store } = this.services;
    if (this.state.busy) return;
    if (!isReady(this.state.project)) {
      this.notify("Fix project validation issues before previewing the tour", "danger");
      return;
    }
    store.setBusy(true);
    this.notify("Building preview...", "quiet");
    try {
      const copy = touchProject(this.state.project);
      const folder = await this.invoke<string>("prepare_tour_preview_dir");
      // The preview is served over http, where the scripts for opening from disk are never read.
      const request = await this.prepareRequest(copy, folder, { ...this.state.exportOptions, openFromDisk: false }, false);
      await this.invoke<ExportPackageResponse>("export_project_package", { request });
      const url = await this.invoke<string>("start_tour_preview");
      await this.invoke("open_in_browser", { url });
      this.notify("Opened the tour preview in your browser");
      this.services.onboarding.set(copy.id, "previewed");
    } catch (error) {
      this.notify(flowFailureMessage(error, "Could not open the preview"), "danger");
    } finally {
      await this.discardHostPictures();
      store.setProgress(null);
      store.setBusy(false);
    }
  }

  async buildExport(destinationDir?: string): Promise<void> {
    if (this.state.busy) return;
    if (!isReady(this.state.project)) {
      this.notify("Fix project validation issues before exporting a package", "danger");
      return;
    }
    if (this.services.bridge) await this.exportOnDesktop(destinationDir);
    else await this.exportInBrowser();
  }

  private async exportOnDesktop(givenFolder?: string): Promise<void> {
    const { store, lifecycle, bridge } = this.services;
    // Saving first gives the sample or a never-saved project its own project folder, as Save does.
    if (!(await lifecycle.save())) return;
    if (this.state.busy) return;
    store.setBusy(true);
    this.notify("Preparing export package...", "quiet");
    try {
      let folder = givenFolder;
      const remembered = lastExportFolder(this.services.storage, this.state.project.id);
      if (!folder) {
        const choice = await bridge!.dialog.open({ title: "Choose export folder", directory: true, multiple: false, defaultPath: remembered });
        folder = (Array.isArray(choice) ? choice[0] : choice) ?? undefined;
      }
      if (!folder) throw new Error(EXPORT_CANCELLED);
      const project = this.state.project;
      const request = await this.prepareRequest(project, folder, this.state.exportOptions, this.state.exportOptions.createZip);
      const response = await this.invoke<ExportPackageResponse>("export_project_package", { request });
      this.finished(project, response);
      rememberExportFolder(this.services.storage, project.id, folder);
      await lifecycle.exportSucceeded();
    } catch (error) {
      this.notify(flowFailureMessage(error, "Package save failed"), "danger");
    } finally {
      await this.discardHostPictures();
      store.setProgress(null);
      store.setBusy(false);
    }
  }

  private async exportInBrowser(): Promise<void> {
    const { store, lifecycle, storage } = this.services;
    store.setBusy(true);
    this.notify("Preparing export package...", "quiet");
    try {
      // The folder is asked for first: the browser grants the picker only right after the click.
      const folder: FolderHandle | null = hasFolderAccess() ? await pickPackageFolder() : null;
      const touched = touchProject(this.state.project);
      const request = await this.prepareRequest(touched, "", this.state.exportOptions, false);
      let response: ExportPackageResponse;
      if (folder) response = await writePackageToFolder(folder, request);
      else {
        await saveProjectFileOnly(request);
        response = { fileName: request.projectFileName, assetCount: 0 };
      }
      const storageProblem = keepInBrowser(storage, touched);
      store.replaceDocument(touched);
      if (folder) this.finished(touched, response);
      else this.notify(NO_FOLDER_ACCESS, "danger");
      if (storageProblem === null) {
        store.setSavedBrowserProject(touched);
        await lifecycle.exportSucceeded();
      } else {
        // Nothing kept the document in this browser: it stays unsaved and its recovery copy stays.
        this.notify(storageProblem, "danger");
      }
    } catch (error) {
      this.notify(flowFailureMessage(error, "Package save failed"), "danger");
    } finally {
      store.setProgress(null);
      store.setBusy(false);
    }
  }

  private finished(project: TourProject, response: ExportPackageResponse): void {
    this.notify(savedPackageMessage(response.fileName, response.assetCount, response.zipPath));
    this.services.onboarding.set(project.id, "exported");
  }
}
