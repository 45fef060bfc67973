// Several files through the media import, one after another, with the progress banner counting
// files (and the bytes of the file on its way) and each failure told in the caller's own words.
import type { Progress } from "../shell/store";
import { failureMessage } from "../shell/host";
import { importMedia, storedFileName, type ImportedMedia, type MediaImportTarget, type MediaSource } from "./mediaImport";

export interface BatchEntry {
  source: MediaSource;
  assetId: string;
}

export interface BatchResult extends BatchEntry {
  media?: ImportedMedia;
}

export interface BatchOptions {
  // "panoramas", "media": the banner's word.
  label: string;
  // The caller's fixed text for a host failure of this file.
  failureText: (fileName: string) => string;
  target: Omit<MediaImportTarget, "onBytes">;
  setProgress: (progress: Progress | null) => void;
  notify: (message: string) => void;
  importer?: typeof importMedia;
}

export function byteText(bytes: number): string {
  if (bytes >= 1024 ** 3) return `${(bytes / 1024 ** 3).toFixed(1)} GB`;
  if (bytes >= 1024 ** 2) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

export async function importBatch(entries: readonly BatchEntry[], options: BatchOptions): Promise<BatchResult[]> {
  const importer = options.importer ?? importMedia;
  const total = entries.length;
  const results: BatchResult[] = [];
  const show = (done: number, bytes?: { done: number; total: number }) =>
    options.setProgress({
      verb: "Importing",
      label: bytes && bytes.total > 0 ? `${options.label} (${byteText(bytes.done)} of ${byteText(bytes.total)})` : options.label,
      done,
      total,
    });
  try {
    show(0);
    for (const [index, entry] of entries.entries()) {
      // Byte progress arrives often; the banner is redrawn at most for every whole percent.
      let shownPercent = -1;
      const onBytes = (done: number, all: number) => {
        const percent = all > 0 ? Math.floor((done / all) * 100) : 0;
        if (percent === shownPercent) return;
        shownPercent = percent;
        show(index, { done, total: all });
      };
      try {
        const media = await importer(entry.source, storedFileName(entry.assetId, entry.source.name), { ...options.target, onBytes });
        results.push({ ...entry, media });
      } catch (error) {
        options.notify(failureMessage(error, options.failureText(entry.source.name)));
        results.push({ ...entry });
      }
      show(index + 1);
    }
  } finally {
    options.setProgress(null);
  }
  return results;
}
