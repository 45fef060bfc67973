// Media a tour opened straight from disk can read. A page at a file: address may show the pictures
// and videos beside it but not hand them to WebGL, and may not fetch them either; a classic script
// may still be loaded from beside it. A package made to open from disk therefore carries, next to
// each file the page must read or upload (panoramas, pictures, 3D models, PDF documents), `<file>.js`, which
// hands the file's bytes to the page as Base64. The player, when it runs from file:, loads such a
// medium through its script: a panorama shows from an object address, a model or a document is
// parsed from the bytes. The desktop host writes the same script text (host/src/export/export_package.cpp).
import type { Asset } from "../model";

/** The page global the scripts add their media to: an array of [file name, Base64 of the bytes]. */
export const DISK_MEDIA_GLOBAL = "orbiskDiskMedia";

/**
 * The media a page opened from disk must read through a script: what goes to WebGL (panoramas, still
 * or video, and the pictures and floor plans the VR panels draw), and what the player parses itself
 * (glTF models, PDF documents drawn by pdf.js). Sounds, videos and text documents play from disk as they are.
 */
export function needsDiskScript(asset: Pick<Asset, "kind" | "name" | "relativePath" | "mimeType">): boolean {
  if (asset.kind === "panorama" || asset.kind === "object" || asset.kind === "image" || asset.kind === "floorplan") return true;
  const pdfName = (value: unknown) => typeof value === "string" && /\.pdf$/i.test(value.trim());
  return asset.kind === "document" && (/^application\/pdf\b/i.test(asset.mimeType ?? "") || pdfName(asset.name) || pdfName(asset.relativePath));
}

export function diskMediaScriptName(fileName: string): string {
  return `${fileName}.js`;
}

export function diskMediaScript(fileName: string, base64: string): string {
  return `(window.${DISK_MEDIA_GLOBAL} = window.${DISK_MEDIA_GLOBAL} || []).push([${JSON.stringify(fileName)}, "${base64}"]);\n`;
}
