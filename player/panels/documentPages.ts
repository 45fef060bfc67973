// Document pages drawn by pdf.js in the flat panel, for browsers without a PDF viewer of their own
// (phones, above all): one page at a time with previous/next, drawn at the stage's width.
import { pdfSourceFor, type ReadDiskMedia } from "./mediaSource";
import { renderPdfPageToCanvas, type PdfModule } from "./pdf";

export interface DocumentPages {
  element: HTMLElement;
  /** Redraws the page at the stage's new width (full screen on or off). */
  redraw(): void;
  /** Stops loading or drawing and releases the document. */
  dispose(): void;
}

/** Whether the browser shows PDF files itself; a browser that does not say so is taken to. */
export function hasBuiltInPdfViewer(nav: Pick<Navigator, "pdfViewerEnabled"> | undefined = globalThis.navigator): boolean {
  return nav?.pdfViewerEnabled !== false;
}

function control(className: string, text: string, label: string): HTMLButtonElement {
  const button = document.createElement("button");
  button.type = "button";
  button.className = className;
  button.textContent = text;
  button.setAttribute("aria-label", label);
  button.title = label;
  return button;
}

export function createDocumentPages(
  address: string,
  startPage: unknown,
  getPdfjs: () => Promise<PdfModule | null>,
  unavailable: string,
  readDiskMedia?: ReadDiskMedia,
): DocumentPages {
  const element = document.createElement("div");
  element.className = "document-pages";
  const sheet = document.createElement("div");
  sheet.className = "document-page";
  sheet.setAttribute("aria-busy", "true");
  const status = document.createElement("p");
  status.className = "document-status";
  status.textContent = "Loading the document\u2026";
  sheet.append(status);
  const nav = document.createElement("div");
  nav.className = "document-page-nav";
  nav.hidden = true;
  const prev = control("document-page-prev", "\u2039", "Previous page");
  const next = control("document-page-next", "\u203a", "Next page");
  const count = document.createElement("span");
  count.className = "document-page-count";
  count.setAttribute("aria-live", "polite");
  nav.append(prev, count, next);
  element.append(sheet, nav);

  let disposed = false;
  let pdf: Awaited<ReturnType<PdfModule["getDocument"]>["promise"]> | null = null;
  let task: ReturnType<PdfModule["getDocument"]> | null = null;
  let page = 1;
  let drawing = 0;

  const fail = () => {
    if (disposed) return;
    status.textContent = unavailable;
    status.className = "document-empty";
    element.replaceChildren(status);
  };

  async function draw(): Promise<void> {
    if (!pdf || disposed) return;
    const ticket = ++drawing;
    const total = pdf.numPages;
    count.textContent = `Page ${page} of ${total}`;
    prev.disabled = page <= 1;
    next.disabled = page >= total;
    nav.hidden = total < 2;
    try {
      // The whole page fits the sheet; sharp on high-density screens, at most twice the sheet's pixels.
      const size = (await pdf.getPage(page)).getViewport({ scale: 1 });
      const fit = Math.min(sheet.clientWidth || 600, (sheet.clientHeight || 420) * (size.width / size.height));
      const density = Math.min(window.devicePixelRatio || 1, 2);
      const canvas = await renderPdfPageToCanvas(pdf, page, Math.max(1, Math.round(fit * density)));
      // A newer draw, or a closed panel, wins over this one.
      if (ticket !== drawing || disposed) return;
      canvas.className = "document-page-canvas";
      canvas.style.width = `${Math.floor(fit)}px`;
      // Named as a picture only once it shows one.
      sheet.setAttribute("role", "img");
      sheet.setAttribute("aria-label", `Page ${page} of ${total}`);
      sheet.removeAttribute("aria-busy");
      sheet.replaceChildren(canvas);
    } catch {
      if (ticket === drawing) fail();
    }
  }

  prev.addEventListener("click", () => {
    if (page > 1) {
      page -= 1;
      void draw();
    }
  });
  next.addEventListener("click", () => {
    if (pdf && page < pdf.numPages) {
      page += 1;
      void draw();
    }
  });

  void (async () => {
    try {
      const pdfjs = await getPdfjs();
      const source = await pdfSourceFor(address, readDiskMedia);
      if (disposed) return;
      if (!pdfjs || !source) return fail();
      task = pdfjs.getDocument(source);
      const loaded = await task.promise;
      if (disposed) return;
      pdf = loaded;
      const wanted = typeof startPage === "number" && Number.isFinite(startPage) ? Math.round(startPage) : 1;
      page = Math.min(Math.max(1, wanted), pdf.numPages);
      await draw();
    } catch {
      fail();
    }
  })();

  return {
    element,
    redraw: () => void draw(),
    dispose() {
      if (disposed) return;
      disposed = true;
      // Destroying the loading task ends the load or releases the loaded document.
      void task?.destroy();
      pdf = null;
      task = null;
    },
  };
}
