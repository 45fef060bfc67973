// The asset library's rules and document changes: kinds, usage, rename, assign, delete and the
// result of a bulk import. Each change returns the new project and its message, or null.
import { assetKindForFile, UNTITLED_ASSET_NAME, usedAssetIds, type Asset, type AssetKind, type TourProject } from "../../../model";
import type { ImportedMedia } from "../media-import/mediaImport";

export const KIND_LABELS: readonly { kind: AssetKind; label: string }[] = [
  { kind: "panorama", label: "Panoramas" },
  { kind: "image", label: "Images" },
  { kind: "video", label: "Video" },
  { kind: "audio", label: "Audio" },
  { kind: "document", label: "Documents" },
  { kind: "object", label: "3D models" },
  { kind: "floorplan", label: "Floorplans" },
];

// What a file can be in a tour (PDF and plain text are the only documents).
export const mediaKindForFile = assetKindForFile;

export const MEDIA_ACCEPT = "image/jpeg,image/png,image/webp,image/gif,video/mp4,video/webm,audio/*,application/pdf,text/plain,.pdf,.txt,.glb,.gltf,model/gltf-binary,model/gltf+json";
export const PANORAMA_TYPES = ["image/jpeg", "image/png", "image/webp", "video/mp4", "video/webm"];

export interface AssetUsage {
  scenes: number;
  hotspots: number;
  floorplans: number;
  // In use by some other reference (theme, welcome page, an info picture...).
  settings: boolean;
}

export function assetUsage(project: TourProject, assetId: string, used: ReadonlySet<string> = usedAssetIds(project)): AssetUsage {
  let scenes = 0;
  let hotspots = 0;
  for (const scene of project.scenes) {
    if (scene.panoramaAssetId === assetId) scenes += 1;
    for (const hotspot of scene.hotspots) {
      if (hotspot.assetId === assetId || (hotspot.type === "info" && hotspot.objectAssetId === assetId) || hotspot.iconAssetId === assetId) {
        hotspots += 1;
      }
    }
  }
  const floorplans = project.floorplans.filter((plan) => plan.assetId === assetId).length;
  return { scenes, hotspots, floorplans, settings: scenes + hotspots + floorplans === 0 && used.has(assetId) };
}

export function usageTotal(usage: AssetUsage): number {
  return usage.scenes + usage.hotspots + usage.floorplans + (usage.settings ? 1 : 0);
}

const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function usageText(usage: AssetUsage): string {
  if (usage.settings) return "Used in tour settings";
  if (usageTotal(usage) === 0) return "Unused";
  let text = counted(usage.scenes, "scene");
  if (usage.hotspots > 0) text += `, ${counted(usage.hotspots, "hotspot")}`;
  if (usage.floorplans > 0) text += `, ${counted(usage.floorplans, "floorplan")}`;
  return text;
}

export function sizeText(asset: Pick<Asset, "sizeBytes">): string {
  if (asset.sizeBytes === undefined || asset.sizeBytes === null) return "Generated";
  return `${Math.max(1, Math.round(asset.sizeBytes / 1024))} KB`;
}

export interface KindFilter {
  kind: AssetKind | "all";
  label: string;
  count: number;
}

// The filter row: absent (empty list) while only one kind exists.
export function kindFilters(assets: readonly Asset[]): KindFilter[] {
  const present = KIND_LABELS.filter(({ kind }) => assets.some((asset) => asset.kind === kind));
  if (present.length <= 1) return [];
  return [
    { kind: "all", label: "All", count: assets.length },
    ...present.map(({ kind, label }) => ({ kind, label, count: assets.filter((asset) => asset.kind === kind).length })),
  ];
}

export function effectiveFilter(assets: readonly Asset[], chosen: AssetKind | "all"): AssetKind | "all" {
  return chosen !== "all" && assets.some((asset) => asset.kind === chosen) && kindFilters(assets).length > 0 ? chosen : "all";
}

export interface AssetChange {
  project: TourProject;
  message: string;
}

export function renameAsset(project: TourProject, assetId: string, text: string): AssetChange | null {
  const asset = project.assets.find((candidate) => candidate.id === assetId);
  if (!asset) return null;
  const name = text.trimStart() || UNTITLED_ASSET_NAME;
  if (name === asset.name) return null;
  return {
    project: { ...project, assets: project.assets.map((candidate) => (candidate.id === assetId ? { ...asset, name } : candidate)) },
    message: `Renamed asset to ${name}`,
  };
}

export function assignToScene(project: TourProject, assetId: string, sceneId: string): AssetChange | null {
  const asset = project.assets.find((candidate) => candidate.id === assetId);
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!asset || !scene || asset.kind !== "panorama" || scene.panoramaAssetId === assetId) return null;
  return {
    project: { ...project, scenes: project.scenes.map((candidate) => (candidate.id === sceneId ? { ...scene, panoramaAssetId: assetId } : candidate)) },
    message: `Assigned ${asset.name} to ${scene.name}`,
  };
}

// The record goes; its object URL stays alive so that undo brings back a working preview.
export function deleteAsset(project: TourProject, assetId: string): AssetChange | { refused: string } | null {
  const asset = project.assets.find((candidate) => candidate.id === assetId);
  if (!asset) return null;
  if (usedAssetIds(project).has(assetId)) return { refused: `${asset.name} is in use and cannot be deleted` };
  return { project: { ...project, assets: project.assets.filter((candidate) => candidate.id !== assetId) }, message: `Deleted ${asset.name}` };
}

export interface LibraryImport {
  assetId: string;
  kind: Asset["kind"];
  fileName: string;
  mimeType: string;
  media?: ImportedMedia;
}

export function addLibraryMedia(project: TourProject, files: readonly LibraryImport[], skipped: number): AssetChange | null {
  const assets: Asset[] = files
    .filter((file) => file.media)
    .map((file) => {
      const media = file.media as ImportedMedia;
      const asset: Asset = {
        id: file.assetId,
        name: file.fileName,
        kind: file.kind,
        relativePath: media.relativePath,
        mimeType: file.mimeType || "application/octet-stream",
        sizeBytes: media.sizeBytes,
      };
      if (media.objectUrl) asset.objectUrl = media.objectUrl;
      if (media.dataUrl) asset.dataUrl = media.dataUrl;
      if (media.filePath) asset.filePath = media.filePath;
      return asset;
    });
  if (assets.length === 0) return null;
  let message = `Added ${counted(assets.length, "file")} to the library`;
  if (skipped > 0) message += ` (${skipped} unsupported file${skipped === 1 ? "" : "s"} skipped)`;
  return { project: { ...project, assets: [...project.assets, ...assets] }, message };
}

export const UNUSABLE_FILES = "Those files can't be used in a tour - choose images, video, audio, documents or 3D models";
