// The full-screen dialog: the same model in the large view, with its name and a "Close" button.
import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { ModelViewSlot } from "./ModelViewSlot";

export interface FullscreenModelViewerProps {
  label: string;
  source: string;
  onClose: () => void;
}

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function FullscreenModelViewer({ label, source, onClose }: FullscreenModelViewerProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    dialog.current?.querySelector<HTMLElement>(".model-fullscreen-close")?.focus();
    // Escape closes the dialog wherever the focus is (a click on the model leaves it on the page).
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      close.current();
    };
    // While the dialog is up, keys stay with it: the editor's own shortcuts (undo, delete the
    // selected hotspot...) listen on the window and must not act on what the dialog covers.
    const keepInside = (event: KeyboardEvent) => event.stopPropagation();
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("keydown", keepInside);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("keydown", keepInside);
      previous?.focus?.();
    };
  }, []);

  return createPortal(
    <div
      className="model-fullscreen-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close.current();
      }}
    >
      <div
        ref={dialog}
        className="model-fullscreen-dialog"
        role="dialog"
        aria-modal="true"
        aria-label={`Fullscreen 3D model viewer for ${label}`}
        onKeyDown={(event) => {
          if (event.key !== "Tab" || !dialog.current) return;
          const items = [...dialog.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
          if (items.length === 0) return;
          const first = items[0];
          const last = items[items.length - 1];
          if (event.shiftKey && document.activeElement === first) {
            event.preventDefault();
            last.focus();
          } else if (!event.shiftKey && document.activeElement === last) {
            event.preventDefault();
            first.focus();
          }
        }}
      >
        <header className="model-fullscreen-header">
          <div>
            <p className="eyebrow">3D model</p>
            <h2>{label}</h2>
          </div>
          <button type="button" className="button model-fullscreen-close" onClick={() => close.current()}>
            <X size={16} aria-hidden="true" />
            Close
          </button>
        </header>
        <div className="model-fullscreen-stage">
          <ModelViewSlot source={source} label={label} compact={false} />
        </div>
      </div>
    </div>,
    document.body,
  );
}
