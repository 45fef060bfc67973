// Writing a package from a plain browser: into a folder the author picks where the browser offers
// folder access, else only the project file in its package form (never the browser form, which
// carries credentials and every picture as data).
import { diskMediaScript, diskMediaScriptName } from "../../../packaging/diskMedia";
import { saveTextFile } from "../projects/browserFiles";
import type { ExportPackageRequest, ExportPackageResponse } from "./request";

interface WritableFile {
  write(data: BufferSource | Blob | string): Promise<void>;
  close(): Promise<void>;
}
interface FileHandle {
  createWritable(): Promise<WritableFile>;
}
export interface FolderHandle {
  getDirectoryHandle(name: string, options?: { create?: boolean }): Promise<FolderHandle>;
  getFileHandle(name: string, options?: { create?: boolean }): Promise<FileHandle>;
}
type FolderPicker = (options?: { mode?: "readwrite"; id?: string }) => Promise<FolderHandle>;

export const EXPORT_CANCELLED = "Export cancelled";

function folderPicker(): FolderPicker | null {
  const picker = (window as unknown as { showDirectoryPicker?: FolderPicker }).showDirectoryPicker;
  return typeof picker === "function" ? picker.bind(window) : null;
}

export function hasFolderAccess(): boolean {
  return folderPicker() !== null;
}

/** Asks for the package folder; "Export cancelled" when the author closes the picker. */
export async function pickPackageFolder(): Promise<FolderHandle> {
  const picker = folderPicker();
  if (!picker) throw new Error("This browser cannot write folders");
  try {
    return await picker({ mode: "readwrite", id: "orbisk-export" });
  } catch (error) {
    if (error instanceof DOMException && error.name === "AbortError") throw new Error(EXPORT_CANCELLED);
    throw error;
  }
}

function bytesOfBase64(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function writeFile(folder: FolderHandle, name: string, data: BufferSource | string): Promise<void> {
  const file = await (await folder.getFileHandle(name, { create: true })).createWritable();
  await file.write(data);
  await file.close();
}

async function folderAt(root: FolderHandle, parts: readonly string[]): Promise<FolderHandle> {
  let folder = root;
  for (const part of parts) folder = await folder.getDirectoryHandle(part, { create: true });
  return folder;
}

function safeParts(relativePath: string): string[] {
  const parts = relativePath.split("/");
  if (parts.some((part) => part === "" || part === "." || part === ".." || /[\\:]/.test(part))) {
    throw new Error(`Unsafe file name in export package: ${relativePath}`);
  }
  return parts;
}

export async function writePackageToFolder(root: FolderHandle, request: ExportPackageRequest): Promise<ExportPackageResponse> {
  const assets = await root.getDirectoryHandle("assets", { create: true });
  await writeFile(root, request.projectFileName, request.projectContents);
  await writeFile(root, "index.html", request.playerHtml);
  let assetCount = 0;
  for (const asset of request.assets) {
    // Files on disk exist only beside the desktop app; a browser document carries its media as data.
    if (!("base64Contents" in asset)) continue;
    const name = safeParts(asset.fileName).join("/");
    await writeFile(assets, name, bytesOfBase64(asset.base64Contents));
    if (asset.diskScript) await writeFile(assets, diskMediaScriptName(name), diskMediaScript(name, asset.base64Contents));
    assetCount += 1;
  }
  for (const file of request.pluginFiles ?? []) {
    const parts = safeParts(file.relativePath);
    await writeFile(await folderAt(root, parts.slice(0, -1)), parts[parts.length - 1], bytesOfBase64(file.base64Contents));
  }
  return { fileName: request.projectFileName, assetCount };
}

/** Without folder access only the project file can leave the browser: its package form, through the save picker or a download. */
export async function saveProjectFileOnly(request: ExportPackageRequest): Promise<string> {
  try {
    await saveTextFile(request.projectFileName, request.projectContents);
  } catch (error) {
    if (error instanceof DOMException && error.name === "AbortError") throw new Error(EXPORT_CANCELLED);
    throw error;
  }
  return request.projectFileName;
}
