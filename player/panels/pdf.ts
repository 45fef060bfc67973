// pdf.js from the page's inline sources, for document pages drawn into canvas pictures: the VR panel, and
// the flat panel in browsers that have no PDF viewer of their own.
import type * as PdfJs from "pdfjs-dist";

export type PdfModule = typeof PdfJs;
type PdfDocument = PdfJs.PDFDocumentProxy;

export interface PdfSources {
  pdfjsMainSource: string;
  pdfjsWorkerSource: string;
}

function importModule(address: string): Promise<unknown> {
  return import(/* @vite-ignore */ address);
}

/**
 * The pdf.js loader, made once per page: nothing when the page carries no pdf.js. The worker module is
 * imported on the page's own thread first: it registers itself globally and pdf.js then runs it in-process,
 * since a worker started from an in-memory module fails without a word on pages opened from disk.
 */
export function createPdfLoader(sources: PdfSources, createModuleUrl: (source: string) => string): () => Promise<PdfModule | null> {
  let loading: Promise<PdfModule | null> | null = null;
  return () => {
    if (!sources.pdfjsMainSource) return Promise.resolve(null);
    if (loading === null) {
      loading = (async () => {
        await importModule(createModuleUrl(sources.pdfjsWorkerSource));
        return (await importModule(createModuleUrl(sources.pdfjsMainSource))) as PdfModule;
      })();
      loading.catch(() => {
        loading = null;
      });
    }
    return loading;
  };
}

/**
 * What pdf.js's loader takes for an address: the address itself, or for a data address its base64 bytes
 * (pdf.js takes no data address as a URL). A data address that is not base64 gives null.
 */
export function buildPdfSource(address: string): { url: string } | { data: Uint8Array } | null {
  if (!/^data:/i.test(address)) return { url: address };
  const comma = address.indexOf(",");
  const header = comma < 0 ? "" : address.slice(0, comma);
  if (!/;base64$/i.test(header)) return null;
  try {
    const binary = atob(address.slice(comma + 1).replace(/\s+/g, ""));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return { data: bytes };
  } catch {
    return null;
  }
}

/** One page drawn on white into a canvas of the given width (the height follows the page). */
export async function renderPdfPageToCanvas(pdf: PdfDocument, pageNumber: number, targetWidth: number): Promise<HTMLCanvasElement> {
  const page = await pdf.getPage(pageNumber);
  const scale = targetWidth / page.getViewport({ scale: 1 }).width;
  const viewport = page.getViewport({ scale });
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.ceil(viewport.width));
  canvas.height = Math.max(1, Math.ceil(viewport.height));
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvas, canvasContext: context, viewport }).promise;
  return canvas;
}
