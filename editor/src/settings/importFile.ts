// Brings one chosen file into the project for the Settings and Maps workspaces, through the shared
// media import (the host copies or streams it in the desktop window; the document carries it in a
// plain browser). Callers only see the asset record.
import type { Asset, AssetKind } from "../../../model";
import { hasProjectFolder } from "../explorer/actions";
import { fileSource, importMedia, newAssetId, storedFileName } from "../media-import/mediaImport";
import type { ShellBridge } from "../shell/host";

export interface ImportContext {
  bridge?: ShellBridge;
  projectPath: string;
}

/**
 * The asset record of one imported file, stored as "<asset id>-<file name>". Host failures reject
 * with the host's plain text.
 */
export async function importFileAsAsset(file: File, kind: AssetKind, fallbackType: string, context: ImportContext): Promise<Asset> {
  const id = newAssetId(kind);
  const mimeType = file.type || fallbackType;
  const media = await importMedia({ ...fileSource(file), type: mimeType }, storedFileName(id, file.name), {
    bridge: context.bridge,
    projectPath: context.projectPath,
    hasProjectFolder: !!context.bridge && hasProjectFolder(context.projectPath),
  });
  const asset: Asset = { id, name: file.name, kind, mimeType, sizeBytes: media.sizeBytes, relativePath: media.relativePath };
  if (media.filePath) asset.filePath = media.filePath;
  if (media.objectUrl) asset.objectUrl = media.objectUrl;
  if (media.dataUrl) asset.dataUrl = media.dataUrl;
  return asset;
}
