// What the Export workspace says about the package before it is built.
import { hasPackageFile, type Asset, type Scene, type TourProject } from "../../../model";
import { needsDiskScript } from "../../../packaging/diskMedia";

/** The same test the export applies: a scene whose panorama has no bytes to carry gets the stand-in room. */
export function lacksPanorama(project: Pick<TourProject, "assets">, scene: Pick<Scene, "panoramaAssetId">): boolean {
  const asset = project.assets.find((a) => a.id === scene.panoramaAssetId);
  return !asset || (!hasPackageFile(asset) && !asset.objectUrl);
}

export function sizeText(bytes: number): string {
  if (bytes < 1024) return "< 1 KB";
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  const mebibytes = bytes / (1024 * 1024);
  return `${mebibytes < 10 ? mebibytes.toFixed(1) : Math.round(mebibytes)} MB`;
}

export interface ExportSummary {
  scenes: number;
  assets: number;
  estimatedBytes: number;
}

const withBytes = (asset: Asset) => hasPackageFile(asset);

export function exportSummary(project: TourProject): ExportSummary {
  const carried = project.assets.filter(withBytes);
  return {
    scenes: project.scenes.length,
    assets: carried.length,
    estimatedBytes: carried.reduce((sum, asset) => sum + (typeof asset.sizeBytes === "number" && asset.sizeBytes > 0 ? asset.sizeBytes : 0), 0),
  };
}

/** What opening from disk adds: a Base64 script copy (4/3 of the bytes) of every medium carried that needs one. */
export function diskScriptBytes(project: TourProject): number {
  return project.assets
    .filter((asset) => withBytes(asset) && needsDiskScript(asset))
    .reduce((sum, asset) => sum + (typeof asset.sizeBytes === "number" && asset.sizeBytes > 0 ? Math.ceil(asset.sizeBytes / 3) * 4 : 0), 0);
}

export function missingPhotoNote(project: TourProject): string | null {
  const missing = project.scenes.filter((scene) => lacksPanorama(project, scene));
  if (missing.length === 0) return null;
  const who = missing.length === 1 ? `"${missing[0].name}" has` : `${missing.length} scenes have`;
  return `${who} no 360° photo yet, so the export shows a generated stand-in room there. Import a photo for ${missing.length === 1 ? "it" : "them"} before publishing.`;
}

export function savedPackageMessage(fileName: string, assetCount: number, zipPath?: string | null): string {
  const files = `${assetCount} asset file${assetCount === 1 ? "" : "s"}`;
  return `Saved package ${fileName} with ${files}${zipPath ? ` and ${zipPath}` : ""}`;
}

/** A failure as the author reads it: the fixed text, then what the host said when it said anything. */
export function flowFailureMessage(error: unknown, fixedText: string): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error.trim() !== "") return `${fixedText}: ${error.trim()}`;
  return fixedText;
}
