// Media that exist only inside the document (a data address: the sample's model, media of a
// project made in browser mode) have no file on disk. A desktop save writes them into the
// project's assets folder first; the stored form keeps no data addresses, so without this
// step they would be lost.
import type { TourProject } from "../../../model";
import { hostCommands } from "../shell/host";

type Asset = TourProject["assets"][number];

export function needsProjectFile(asset: Asset): boolean {
  return typeof asset.dataUrl === "string" && asset.dataUrl.startsWith("data:") && !asset.filePath;
}

// Imports are stored as "<asset id>-<file name>" so two assets never share a file.
export function inlineAssetFileName(asset: Pick<Asset, "id" | "name" | "relativePath">): string {
  const fromPath = (asset.relativePath ?? "").split(/[\\/]/).filter(Boolean).pop() ?? "";
  const base = fromPath || asset.name?.trim() || "asset.bin";
  return base.startsWith(`${asset.id}-`) ? base : `${asset.id}-${base}`;
}

function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(binary);
}

// The bytes of a data address as base64, or null when it is not one.
export function dataUrlBase64(dataUrl: string): string | null {
  const match = /^data:([^,]*),(.*)$/s.exec(dataUrl);
  if (!match) return null;
  const [, meta, payload] = match;
  if (/;base64$/i.test(meta)) return payload.replace(/\s+/g, "");
  try {
    return bytesToBase64(new TextEncoder().encode(decodeURIComponent(payload)));
  } catch {
    return null;
  }
}

export async function moveInlineMediaIntoProject(
  project: TourProject,
  projectPath: string,
  convertFileSrc: (path: string) => string,
): Promise<TourProject> {
  if (!project.assets.some(needsProjectFile)) return project;
  const assets: Asset[] = [];
  for (const asset of project.assets) {
    const base64 = needsProjectFile(asset) ? dataUrlBase64(asset.dataUrl as string) : null;
    if (base64 === null) {
      assets.push(asset);
      continue;
    }
    let written;
    try {
      written = await hostCommands.saveImportedAsset(projectPath, inlineAssetFileName(asset), base64);
    } catch (error) {
      if (error instanceof Error) throw error;
      throw new Error(`Could not copy "${asset.name || asset.id}" into the project folder`);
    }
    const { dataUrl: _inline, ...rest } = asset;
    assets.push({
      ...rest,
      relativePath: written.relativePath,
      filePath: written.absolutePath,
      sizeBytes: written.sizeBytes,
      objectUrl: asset.objectUrl || convertFileSrc(written.absolutePath),
    });
  }
  return { ...project, assets };
}
