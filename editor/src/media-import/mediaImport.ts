// The one way every editor part brings a file into the project. In the desktop window a file
// chosen in the native dialog, or dropped on the window, is copied by the host straight from its
// path; any other file the page holds (from the page's own chooser) goes to the host in bounded
// chunks, posted as raw bytes to the address the host gives when the import begins; in a plain
// browser the file becomes a data address inside the document. No path keeps a whole large
// file in the page's memory.
import { makeId, type AssetKind } from "../../../model";
import type { ImportedAssetResponse, ShellBridge } from "../shell/host";

// A file the page holds, or one the native dialog named by its path.
export type MediaSource =
  | { kind: "file"; file: File; name: string; type: string; size: number }
  | { kind: "path"; path: string; name: string; type: string; size?: number };

/**
 * Whether a drag carries files. Browsers say "Files"; the desktop window shows a file manager's drag
 * as "text/uri-list" until it is dropped (the files arrive with the drop).
 */
export function dragCarriesFiles(types: ReadonlyArray<string>): boolean {
  return types.includes("Files") || types.includes("text/uri-list");
}

/** What a drop event carried, read while the event lasts (a DataTransfer empties afterwards). */
export interface DropContents {
  files: File[];
  types: string[];
}

export function readDrop(transfer: DataTransfer): DropContents {
  return { files: Array.from(transfer.files), types: Array.from(transfer.types) };
}

/**
 * The media a drop brings. The page's own files when the drop event holds them; otherwise, in the
 * desktop window, the files the host saw dropped (a file manager's drag reaches the page as
 * addresses it may not read), named by their paths so the host copies them from disk.
 */
export async function droppedSources(drop: DropContents, bridge?: ShellBridge): Promise<MediaSource[]> {
  if (drop.files.length > 0) return drop.files.map(fileSource);
  if (!bridge || !dragCarriesFiles(drop.types)) return [];
  try {
    const taken = (await bridge.invoke("take_dropped_files")) as { files?: Array<{ sourcePath: string; sizeBytes: number }> } | null;
    return (taken?.files ?? []).map((file) => ({ ...pathSource(file.sourcePath), size: file.sizeBytes }));
  } catch {
    return [];
  }
}

export function fileSource(file: File): MediaSource {
  return { kind: "file", file, name: file.name, type: file.type, size: file.size };
}

export interface ImportedMedia {
  relativePath: string;
  sizeBytes: number;
  filePath?: string;
  dataUrl?: string;
  // What the page shows the media from.
  objectUrl?: string;
}

export interface MediaImportTarget {
  // Desktop mode: the bridge; absent in a plain browser.
  bridge?: ShellBridge;
  // The project file; a project without a folder yet keeps its media in the document.
  projectPath: string;
  hasProjectFolder: boolean;
  onBytes?: (done: number, total: number) => void;
}

export const CHUNK_BYTES = 4 * 1024 * 1024;
// Media kept inside the document (browser mode, a project without a folder, a failed copy) are
// read whole; beyond this size that is refused rather than exhausting the page's memory.
export const INLINE_LIMIT_BYTES = 256 * 1024 * 1024;

export function newAssetId(kind: AssetKind | string): string {
  return makeId(`asset-${kind}`);
}

// Two imports never share a stored file: the asset id leads the name.
export function storedFileName(assetId: string, fileName: string): string {
  return `${assetId}-${fileName}`;
}

// The relative path a browser-mode import records.
export function safeBrowserName(name: string): string {
  return name.trim().replace(/[<>:"/\\|?*]/g, "-") || "asset-preview.bin";
}

const TYPES_BY_EXTENSION: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  webp: "image/webp",
  gif: "image/gif",
  mp4: "video/mp4",
  webm: "video/webm",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  m4a: "audio/mp4",
  pdf: "application/pdf",
  txt: "text/plain",
  glb: "model/gltf-binary",
  gltf: "model/gltf+json",
};

// The type of a file named by a dialog path, from its extension.
export function typeForName(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot >= 0 && TYPES_BY_EXTENSION[name.slice(dot + 1).toLowerCase()]) || "";
}

export function pathSource(path: string): MediaSource {
  const name = path.split(/[\\/]/).pop() || path;
  return { kind: "path", path, name, type: typeForName(name) };
}

function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const step = 0x8000;
  for (let i = 0; i < bytes.length; i += step) binary += String.fromCharCode(...bytes.subarray(i, i + step));
  return btoa(binary);
}

export async function readAsDataUrl(file: Blob, type: string): Promise<string> {
  if (file.size > INLINE_LIMIT_BYTES) {
    throw new Error("This file is too large to keep inside the project; open a saved project in the desktop app to import it");
  }
  return file.arrayBuffer().then(
    (buffer) => `data:${type || "application/octet-stream"};base64,${bytesToBase64(new Uint8Array(buffer))}`,
    () => Promise.reject(new Error("The file could not be read")),
  );
}

interface ProgressEvent {
  detail?: { done?: number; total?: number; command?: string };
}

// Byte progress the host reports for the running path import (commands run one at a time, so
// the running one is this call).
function listenForBytes(onBytes: MediaImportTarget["onBytes"]): () => void {
  if (!onBytes || typeof window === "undefined") return () => {};
  const listener = (event: Event) => {
    const detail = (event as unknown as ProgressEvent).detail;
    if (detail?.command !== "import_asset_from_path") return;
    if (typeof detail.done === "number" && typeof detail.total === "number") onBytes(detail.done, detail.total);
  };
  window.addEventListener(IMPORT_PROGRESS_EVENT, listener);
  return () => window.removeEventListener(IMPORT_PROGRESS_EVENT, listener);
}

export const IMPORT_PROGRESS_EVENT = "orbisk-command-progress";

// Where a file the page got from a drop on the window lies on disk, when the host saw that drop.
async function droppedPath(bridge: ShellBridge, file: File): Promise<string | null> {
  try {
    const found = (await bridge.invoke("find_dropped_file", {
      request: { fileName: file.name, sizeBytes: file.size, lastModifiedMs: Math.max(0, Math.round(file.lastModified || 0)) || undefined },
    })) as { sourcePath?: string | null } | null;
    return typeof found?.sourcePath === "string" && found.sourcePath !== "" ? found.sourcePath : null;
  } catch {
    // An older host without the look-up: the bytes go in chunks.
    return null;
  }
}

async function copyFromPath(bridge: ShellBridge, source: Extract<MediaSource, { kind: "path" }>, projectPath: string, targetName: string, onBytes: MediaImportTarget["onBytes"]) {
  const stop = listenForBytes(onBytes);
  try {
    return (await bridge.invoke("import_asset_from_path", {
      request: { projectPath, sourcePath: source.path, fileName: targetName },
    })) as ImportedAssetResponse;
  } finally {
    stop();
  }
}

// One chunk's raw bytes to the host's import address (desktop window): no base64, no JSON.
async function postChunk(uploadAddress: string, offset: number, chunk: Blob): Promise<void> {
  const response = await fetch(`${uploadAddress}/${offset}`, { method: "POST", body: await chunk.arrayBuffer() });
  if (!response.ok) throw new Error((await response.text().catch(() => "")) || "The file could not be sent to the app");
}

async function sendInChunks(bridge: ShellBridge, file: Blob, projectPath: string, targetName: string, onBytes: MediaImportTarget["onBytes"]) {
  const { importId, uploadAddress } = (await bridge.invoke("begin_asset_import", { request: { projectPath, fileName: targetName } })) as {
    importId: string;
    uploadAddress?: string;
  };
  try {
    for (let offset = 0; offset < file.size; offset += CHUNK_BYTES) {
      const chunk = file.slice(offset, offset + CHUNK_BYTES);
      if (uploadAddress) await postChunk(uploadAddress, offset, chunk);
      else {
        const bytes = new Uint8Array(await chunk.arrayBuffer());
        await bridge.invoke("append_asset_import", { request: { importId, base64Chunk: bytesToBase64(bytes) } });
      }
      onBytes?.(Math.min(file.size, offset + CHUNK_BYTES), file.size);
    }
    return (await bridge.invoke("finish_asset_import", { request: { importId } })) as ImportedAssetResponse;
  } catch (error) {
    await bridge.invoke("cancel_asset_import", { request: { importId } }).catch(() => undefined);
    throw error;
  }
}

// Copies one file into the project under `targetName`. Host failures reject with the host's
// plain text; the editor's own failures with an Error.
export async function importMedia(source: MediaSource, targetName: string, target: MediaImportTarget): Promise<ImportedMedia> {
  const { bridge } = target;
  if (bridge && target.hasProjectFolder) {
    const onDisk = source.kind === "path" ? source : await droppedPath(bridge, source.file).then((path) => (path ? { ...source, kind: "path" as const, path } : null));
    const written = onDisk
      ? await copyFromPath(bridge, onDisk, target.projectPath, targetName, target.onBytes)
      : await sendInChunks(bridge, (source as Extract<MediaSource, { kind: "file" }>).file, target.projectPath, targetName, target.onBytes);
    return {
      relativePath: written.relativePath,
      filePath: written.absolutePath,
      sizeBytes: written.sizeBytes,
      objectUrl: bridge.convertFileSrc(written.absolutePath),
    };
  }
  if (source.kind === "path") throw new Error("Save the project once before importing files from disk");
  // No project folder to copy into: the document carries the file until it is saved.
  const dataUrl = await readAsDataUrl(source.file, source.type);
  return { relativePath: `assets/${safeBrowserName(targetName)}`, sizeBytes: source.size, dataUrl };
}
