// A document opened from the preview: PDF pages drawn by pdf.js onto canvases, plain text shown
// as text. The file's bytes are read and drawn here; nothing of it is ever navigated to or run as a
// page of the editor's own.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { LoaderCircle, X } from "lucide-react";
import type { Asset } from "../../../model";
import { isPdf, isPlainText, loadPdfJs } from "./pdf";

type Shown = { state: "loading" } | { state: "pdf"; pages: number } | { state: "text"; text: string } | { state: "failed"; message: string };

// Enough pages to read from; a longer document says how many more there are.
const PAGE_LIMIT = 30;

async function bytesOf(source: string): Promise<Uint8Array> {
  const response = await fetch(source);
  if (!response.ok) throw new Error("The document could not be read");
  return new Uint8Array(await response.arrayBuffer());
}

export function DocumentViewer({
  asset,
  source,
  title,
  startPage = 1,
  onClose,
}: {
  asset: Asset;
  source: string;
  title: string;
  // The page the hotspot opens at; the reader scrolls to it once it is drawn.
  startPage?: number;
  onClose: () => void;
}) {
  const [shown, setShown] = useState<Shown>({ state: "loading" });
  const pagesBox = useRef<HTMLDivElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const opener = useRef<Element | null>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    opener.current = document.activeElement;
    closeButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        close.current();
      } else if (event.key === "Tab") {
        // The reader is modal: the focus stays on its one control.
        event.preventDefault();
        closeButton.current?.focus();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      (opener.current as HTMLElement | null)?.focus?.();
    };
  }, []);

  useEffect(() => {
    let cancelled = false;
    let destroy: (() => void) | null = null;
    (async () => {
      try {
        if (isPlainText(asset)) {
          const text = new TextDecoder().decode(await bytesOf(source));
          if (!cancelled) setShown({ state: "text", text });
          return;
        }
        if (!isPdf(asset)) {
          setShown({ state: "failed", message: "This kind of document can't be shown in the editor. PDF and text documents can." });
          return;
        }
        const [pdfjs, data] = await Promise.all([loadPdfJs(), bytesOf(source)]);
        const task = pdfjs.getDocument({ data });
        destroy = () => void task.destroy();
        const pdf = await task.promise;
        if (cancelled) return;
        setShown({ state: "pdf", pages: pdf.numPages });
        const box = pagesBox.current;
        for (let number = 1; number <= Math.min(pdf.numPages, PAGE_LIMIT) && !cancelled; number += 1) {
          const page = await pdf.getPage(number);
          const width = Math.min(900, (box?.clientWidth ?? 800) - 24);
          const scale = (width / page.getViewport({ scale: 1 }).width) * (window.devicePixelRatio || 1);
          const viewport = page.getViewport({ scale });
          const canvas = document.createElement("canvas");
          canvas.width = Math.max(1, Math.ceil(viewport.width));
          canvas.height = Math.max(1, Math.ceil(viewport.height));
          canvas.style.width = `${width}px`;
          canvas.className = "document-page";
          canvas.setAttribute("role", "img");
          canvas.setAttribute("aria-label", `Page ${number}`);
          const context = canvas.getContext("2d")!;
          context.fillStyle = "#ffffff";
          context.fillRect(0, 0, canvas.width, canvas.height);
          await page.render({ canvas, canvasContext: context, viewport }).promise;
          if (cancelled) break;
          pagesBox.current?.append(canvas);
          if (number === startPage && number > 1) canvas.scrollIntoView?.({ block: "start" });
        }
      } catch {
        if (!cancelled) setShown({ state: "failed", message: "The document could not be opened." });
      }
    })();
    return () => {
      cancelled = true;
      destroy?.();
    };
  }, [asset, source, startPage]);

  return createPortal(
    <div className="document-viewer-backdrop" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div className="document-viewer" role="dialog" aria-modal="true" aria-label={title}>
        <header className="document-viewer-header">
          <h3>{title}</h3>
          <button ref={closeButton} type="button" className="icon-button" aria-label="Close document" title="Close document" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </header>
        <div className="document-viewer-body">
          {shown.state === "loading" && (
            <p className="document-viewer-status" role="status">
              <LoaderCircle size={16} className="spin" aria-hidden="true" />
              Opening document
            </p>
          )}
          {shown.state === "failed" && (
            <p className="document-viewer-status" role="alert">
              {shown.message}
            </p>
          )}
          {shown.state === "text" && <pre className="document-text">{shown.text}</pre>}
          <div ref={pagesBox} className="document-pages" hidden={shown.state !== "pdf"} />
          {shown.state === "pdf" && shown.pages > PAGE_LIMIT && (
            <p className="prop-hint">
              Showing the first {PAGE_LIMIT} of {shown.pages} pages.
            </p>
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
