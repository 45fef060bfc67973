// pdf.js for the document preview, the same build the player's pages carry, loaded on first use.
// The worker module is imported on the page's own thread first: it registers itself globally and
// pdf.js then parses in-process, with no worker script address to allow in the window.
import type * as PdfJs from "pdfjs-dist";

export type PdfModule = typeof PdfJs;
let loading: Promise<PdfModule> | null = null;

export function loadPdfJs(): Promise<PdfModule> {
  if (!loading) {
    loading = (async () => {
      await import("pdfjs-dist/legacy/build/pdf.worker.mjs");
      return (await import("pdfjs-dist/legacy/build/pdf.mjs")) as unknown as PdfModule;
    })();
    loading.catch(() => {
      loading = null;
    });
  }
  return loading;
}

export function isPdf(asset: { name: string; mimeType?: string }): boolean {
  return asset.mimeType === "application/pdf" || /\.pdf$/i.test(asset.name);
}

export function isPlainText(asset: { name: string; mimeType?: string }): boolean {
  return asset.mimeType === "text/plain" || asset.mimeType === "text/markdown" || /\.(txt|md)$/i.test(asset.name);
}
