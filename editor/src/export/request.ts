// The package a prepared project becomes: the host's ExportPackageRequest, which the browser
// writer reads too, so both write the same files.
import { hasPackageFile, packageFileName, type Asset, type TourProject } from "../../../model";
import { needsDiskScript } from "../../../packaging/diskMedia";
import { projectFileName } from "./names";
import { packageFormText } from "./packageForm";
import type { PreparedOutput } from "./prepare";

/**
 * One package file. `diskScript` asks for `<fileName>.js` beside it, the script a page opened from disk
 * reads the medium through (packaging/diskMedia.ts).
 */
export type ExportPackageAsset =
  | { fileName: string; base64Contents: string; diskScript?: boolean }
  | { fileName: string; sourcePath: string; diskScript?: boolean };

export interface ExportPluginFile {
  relativePath: string;
  base64Contents: string;
}

export interface ExportPackageRequest {
  destinationDir: string;
  projectFileName: string;
  projectContents: string;
  playerHtml: string;
  assets: ExportPackageAsset[];
  pluginFiles?: ExportPluginFile[];
  removeBranding: boolean;
  createZip: boolean;
}

export interface ExportPackageResponse {
  fileName: string;
  assetCount: number;
  zipPath?: string | null;
}

export interface PackageChoices {
  includeVrSync: boolean;
  removeBranding: boolean;
  createZip: boolean;
  /** Carry each panorama, picture, 3D model and PDF document as a script too, so index.html plays when opened from disk. */
  openFromDisk?: boolean;
}

export function utf8Base64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export function packageAssets(project: TourProject, openFromDisk = false): ExportPackageAsset[] {
  return project.assets.filter(hasPackageFile).map((asset) => {
    const fileName = packageFileName(asset);
    const entry: ExportPackageAsset = asset.dataUrl
      ? { fileName, base64Contents: asset.dataUrl.slice(asset.dataUrl.indexOf(",") + 1) }
      : { fileName, sourcePath: asset.filePath as string };
    if (openFromDisk && needsDiskScript(asset)) entry.diskScript = true;
    return entry;
  });
}

export function pluginFiles(prepared: Pick<PreparedOutput, "project" | "builder">, includeVrSync: boolean): ExportPluginFile[] {
  const provider = prepared.builder.exportPluginProvider;
  const texts = [...(includeVrSync ? provider.vrSyncPluginFiles : [])];
  const aiBot = prepared.project.aiBot;
  if (aiBot?.enabled === true) {
    texts.push(...provider.aiBotPluginFiles, {
      relativePath: "ai-bot-plugin/src/config.js",
      contents: provider.buildAiBotConfigFileContents({ ...aiBot, apiKey: "" }),
    });
  }
  return texts.map((file) => ({ relativePath: file.relativePath, base64Contents: utf8Base64(file.contents) }));
}

export function buildExportRequest(prepared: PreparedOutput, destinationDir: string, choices: PackageChoices): ExportPackageRequest {
  const { project, builder } = prepared;
  const plugins = pluginFiles(prepared, choices.includeVrSync);
  const request: ExportPackageRequest = {
    destinationDir,
    projectFileName: projectFileName(project.name),
    projectContents: packageFormText(project),
    playerHtml: builder.createStandaloneTourPlayer(project, {
      includeVrSync: choices.includeVrSync,
      removeBranding: choices.removeBranding,
      sceneThumbnails: prepared.sceneThumbnails,
      panoramaVariants: prepared.panoramaVariants,
    }),
    assets: packageAssets(project, choices.openFromDisk === true),
    removeBranding: choices.removeBranding,
    createZip: choices.createZip,
  };
  if (plugins.length > 0) request.pluginFiles = plugins;
  return request;
}
