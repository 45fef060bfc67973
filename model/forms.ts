// The forms in which the document leaves the editor, and the run-time file access given on load.
import { effectiveAreas } from "./queries";
import type { Asset, TourProject } from "./types";

function withoutFields(asset: Asset, fields: readonly (keyof Asset)[]): Asset {
  const copy = { ...asset };
  for (const field of fields) delete copy[field];
  return copy;
}

function mapAssets<T extends { assets?: Asset[] }>(doc: T, fields: readonly (keyof Asset)[]): T {
  return { ...doc, assets: (Array.isArray(doc.assets) ? doc.assets : []).map((a) => withoutFields(a, fields)) };
}

/** What project.json and its recovery snapshot hold: no objectUrl, dataUrl or filePath. */
export function toStoredForm(doc: TourProject): TourProject {
  return mapAssets(doc, ["objectUrl", "dataUrl", "filePath"]);
}

/** What browser storage holds: media travel inside as dataUrl; areas made effective. */
export function toBrowserForm(doc: TourProject): TourProject {
  return { ...mapAssets(doc, ["objectUrl", "filePath"]), areas: effectiveAreas(doc) };
}

/**
 * The relative path rule shared with the host: a trimmed, `/`-separated path inside a folder, with
 * no empty, `.` or `..` part, no leading separator, no `\` and no `:` (so no drive letter).
 * Returns the trimmed path, or null when it breaks the rule.
 */
export function safeRelativePath(path: unknown): string | null {
  if (typeof path !== "string") return null;
  const trimmed = path.trim();
  if (trimmed === "" || trimmed.startsWith("/") || trimmed.startsWith("\\") || trimmed.includes(":")) return null;
  const parts = trimmed.split("/");
  if (parts.some((part) => part === "" || part === "." || part === ".." || part.includes("\\"))) return null;
  return trimmed;
}

/** Imported files always live in the project's assets folder; anything else never had a file there. */
const IMPORTED_FOLDER = "assets/";

/**
 * Gives a document read from disk run-time file access. `filePath` and `objectUrl` are run-time
 * fields that are never written, so whatever a file holds under those names is dropped first: a
 * stored `/etc/shadow` would otherwise be copied into the next package. Then each asset without
 * `dataUrl` whose relativePath is a safe path into the assets folder gets `filePath` (the project
 * folder joined with it, in the folder's own separator) and `objectUrl` (the web view's address for
 * it). Paths that break the relative path rule, and assets that were never imported (such as the
 * sample's generated placeholder), get no file access.
 */
export function withFileAccess<T extends { assets?: Asset[] }>(
  doc: T,
  projectFolder: string,
  convertFileSrc: (path: string) => string,
): T {
  if (!Array.isArray(doc.assets)) return doc;
  const separator = projectFolder.includes("\\") ? "\\" : "/";
  const folder = projectFolder.replace(/[\\/]+$/, "");
  return {
    ...doc,
    assets: doc.assets.map((stored) => {
      if (!stored || typeof stored !== "object") return stored;
      const asset = withoutFields(stored, ["filePath", "objectUrl"]);
      if (asset.dataUrl) return asset;
      const relative = safeRelativePath(asset.relativePath);
      if (relative === null || !relative.startsWith(IMPORTED_FOLDER)) return asset;
      const filePath = `${folder}${separator}${relative.split("/").join(separator)}`;
      return { ...asset, filePath, objectUrl: convertFileSrc(filePath) };
    }),
  };
}
