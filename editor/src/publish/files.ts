// The files a published tour consists of: the page, then every prepared asset that carries bytes.
// Nothing is read here; each file opens its bytes when the upload asks, one file at a time.
import { hasPackageFile, packageFileName, type Asset } from "../../../model";
import type { PreparedOutput } from "../export/prepare";
import { PublishError } from "./client";
import type { PublishFile } from "./upload";

export interface FileAccess {
  /** The web view's address of a file on disk (desktop); absent in a plain browser. */
  convertFileSrc?: (path: string) => string;
  fetch?: typeof fetch;
}

function dataUrlBlob(dataUrl: string): Blob {
  const comma = dataUrl.indexOf(",");
  const head = dataUrl.slice(0, comma);
  const body = dataUrl.slice(comma + 1);
  const type = head.slice(5).split(";")[0] || "application/octet-stream";
  if (!/;base64$/i.test(head)) return new Blob([decodeURIComponent(body)], { type });
  const binary = atob(body);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

const assetName = (asset: Asset) => (typeof asset.name === "string" && asset.name.trim() ? asset.name.trim() : asset.id);

function assetFile(asset: Asset, access: FileAccess): PublishFile {
  const displayName = assetName(asset);
  const path = `assets/${packageFileName(asset)}`;
  const dataUrl = typeof asset.dataUrl === "string" && asset.dataUrl !== "" ? asset.dataUrl : null;
  const onDisk = typeof asset.filePath === "string" && asset.filePath !== "" ? asset.filePath : null;
  const address = onDisk && access.convertFileSrc ? access.convertFileSrc(onDisk) : asset.objectUrl || null;
  return {
    path,
    displayName,
    async open() {
      if (dataUrl) {
        try {
          return dataUrlBlob(dataUrl);
        } catch {
          throw new PublishError(`Couldn't read ${displayName}`, "read_failed");
        }
      }
      if (!address) throw new PublishError(`${displayName} has no file to upload`, "no_file");
      try {
        const response = await (access.fetch ?? fetch)(address);
        if (!response.ok) throw new Error(String(response.status));
        // A blob from a response stays with the browser's blob store, not in this page's memory.
        return await response.blob();
      } catch {
        throw new PublishError(`Couldn't read ${displayName}`, "read_failed");
      }
    },
  };
}

export function tourFiles(prepared: PreparedOutput, access: FileAccess = {}): PublishFile[] {
  const html = prepared.builder.createStandaloneTourPlayer(prepared.project, {
    includeVrSync: false,
    removeBranding: true,
    sceneThumbnails: prepared.sceneThumbnails,
    panoramaVariants: prepared.panoramaVariants,
  });
  const page: PublishFile = { path: "index.html", displayName: "index.html", open: async () => new Blob([html], { type: "text/html" }) };
  return [page, ...prepared.project.assets.filter(hasPackageFile).map((asset) => assetFile(asset, access))];
}
