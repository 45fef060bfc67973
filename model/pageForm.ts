// The page form of the document (the copy inside the player page) and the package file names of
// assets, which the page form and the package share.
import { effectiveAreas } from "./queries";
import { storedAssetName } from "./storedName";
import type { Asset, TourProject } from "./types";

const MEDIA_TYPE_EXTENSIONS: Readonly<Record<string, string>> = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/webp": "webp",
  "image/gif": "gif",
  "image/svg+xml": "svg",
  "video/mp4": "mp4",
  "video/webm": "webm",
  "audio/mpeg": "mp3",
  "audio/wav": "wav",
  "audio/ogg": "ogg",
  "application/pdf": "pdf",
  "model/gltf-binary": "glb",
};

const KNOWN_EXTENSIONS = new Set([...Object.values(MEDIA_TYPE_EXTENSIONS), "jpeg", "gltf", "mov", "m4a", "aac"]);

function extensionOf(path: unknown): string | null {
  if (typeof path !== "string") return null;
  const match = /\.([A-Za-z0-9]{1,5})$/.exec(path);
  return match ? match[1].toLowerCase() : null;
}

function mediaTypeOf(asset: Pick<Asset, "mimeType" | "dataUrl">): string | null {
  if (typeof asset.mimeType === "string" && asset.mimeType !== "") return asset.mimeType.toLowerCase();
  const named = typeof asset.dataUrl === "string" ? /^data:([^;,]+)/i.exec(asset.dataUrl) : null;
  return named ? named[1].toLowerCase() : null;
}

/**
 * The name under which an asset's file is written into a package's assets folder. The id is taken
 * through the stored-name rule (ids come from the document, so `../x` must not pick a folder) and
 * control characters in the name become "-" like the other characters no file name may hold.
 */
export function packageFileName(asset: Pick<Asset, "id" | "name" | "relativePath" | "mimeType" | "dataUrl">): string {
  const id = storedAssetName(typeof asset.id === "string" ? asset.id : "");
  const trimmed = typeof asset.name === "string" ? asset.name.trim() : "";
  const cleaned = trimmed.replace(/[<>:"/\\|?*\u0000-\u001f\u007f]/g, "-");
  const base = cleaned === "" ? `${id}.bin` : cleaned;
  const stem = `${id}-${base}`;
  const mediaType = mediaTypeOf(asset);
  const extension = extensionOf(asset.relativePath) ?? (mediaType ? MEDIA_TYPE_EXTENSIONS[mediaType] : undefined) ?? null;
  const own = extensionOf(stem);
  const name = extension !== null && !(own !== null && KNOWN_EXTENSIONS.has(own)) ? `${stem}.${extension}` : stem;
  // A run of dots would read as a parent folder to the writer, which refuses the whole package; a name
  // never ends in a dot or space either, so "<name>.js" beside it is a plain name too (and Windows keeps it).
  return name.replace(/\.{2,}/g, ".").replace(/[. ]+$/, "");
}

/** Whether an asset has bytes to write into a package: data carried in the document or a file on disk. */
export function hasPackageFile(asset: Pick<Asset, "dataUrl" | "filePath">): boolean {
  return (typeof asset.dataUrl === "string" && asset.dataUrl !== "") || (typeof asset.filePath === "string" && asset.filePath !== "");
}

/** A relative path as a page address: each segment URL-encoded, so names like "Room #2.jpg" load. */
export function pageAddressForPath(path: string): string {
  return path.split("/").map((segment) => encodeURIComponent(segment)).join("/");
}

function pageAsset(asset: Asset): Asset {
  const copy: Asset = { ...asset };
  delete copy.dataUrl;
  delete copy.objectUrl;
  delete copy.filePath;
  const path = hasPackageFile(asset) ? `assets/${packageFileName(asset)}` : asset.relativePath;
  if (typeof path === "string") copy.relativePath = pageAddressForPath(path);
  return copy;
}

/**
 * The copy of a prepared project that the player page carries: no publish record and no credentials,
 * the effective areas, and assets addressed by their files beside the page instead of carrying data.
 */
export function toPageForm(doc: TourProject): TourProject {
  const page: TourProject = {
    ...doc,
    areas: effectiveAreas(doc),
    assets: (Array.isArray(doc.assets) ? doc.assets : []).map(pageAsset),
  };
  delete page.publish;
  if (doc.aiBot && typeof doc.aiBot === "object") page.aiBot = { ...doc.aiBot, apiKey: "" };
  return page;
}
