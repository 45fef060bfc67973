// Brings one chosen file into the project for the Settings and Maps workspaces. It is the one
// place to swap for the shared media import once that lands; callers only see the result.
import { makeId, type Asset, type AssetKind } from "../../../model";
import { BROWSER_STORAGE_PATH, SAMPLE_PATH } from "../shell/constants";
import { hostCommands, type ShellBridge } from "../shell/host";

export interface ImportContext {
  bridge?: ShellBridge;
  projectPath: string;
}

function base64Of(buffer: ArrayBuffer): string {
  const bytes = new Uint8Array(buffer);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function readDataUrl(file: File, type: string): Promise<string> {
  return file.arrayBuffer().then(
    (buffer) => `data:${type};base64,${base64Of(buffer)}`,
    () => Promise.reject(new Error("The file could not be read")),
  );
}

/** Whether the project has a folder the host can copy into. */
export function hasProjectFolder(context: ImportContext): boolean {
  return !!context.bridge && context.projectPath !== SAMPLE_PATH && context.projectPath !== BROWSER_STORAGE_PATH;
}

/**
 * The asset record of one imported file, stored as "<asset id>-<file name>". In the desktop
 * window the host copies it into the project's assets folder; otherwise the document carries
 * it as a data address until it is saved. Host failures reject with the host's plain text.
 */
export async function importFileAsAsset(file: File, kind: AssetKind, fallbackType: string, context: ImportContext): Promise<Asset> {
  const id = makeId(`asset-${kind}`);
  const mimeType = file.type || fallbackType;
  const storedName = `${id}-${file.name}`;
  const base = { id, name: file.name, kind, mimeType, sizeBytes: file.size };
  if (context.bridge && hasProjectFolder(context)) {
    const written = await hostCommands.saveImportedAsset(context.projectPath, storedName, base64Of(await file.arrayBuffer()));
    return {
      ...base,
      relativePath: written.relativePath,
      filePath: written.absolutePath,
      sizeBytes: written.sizeBytes,
      objectUrl: context.bridge.convertFileSrc(written.absolutePath),
    };
  }
  const dataUrl = await readDataUrl(file, mimeType);
  return { ...base, relativePath: `assets/${storedName.replace(/[<>:"/\\|?*]/g, "-")}`, dataUrl };
}

/** What the page shows an asset from. */
export function assetSource(asset: Asset | undefined): string | undefined {
  return asset?.objectUrl || asset?.dataUrl || undefined;
}
