// The 3D model view as the rest of the editor places it: compact in cards and inspectors, at
// normal size in previews, with a "Full screen" button that opens the same model in a dialog.
// This module holds no three.js; the view itself is fetched the first time one is shown.
import { useEffect, useRef, useState } from "react";
import { FullscreenModelViewer } from "./FullscreenModelViewer";
import { ModelUnavailable, ModelViewSlot } from "./ModelViewSlot";

export interface ModelAssetViewerProps {
  /** The model asset's content address (object URL, data URL or file address); none shows "3D model is not available.". */
  source: string | null | undefined;
  /** The model's name, used in accessible names and the full-screen heading. */
  name: string;
  className?: string;
  /** The small form: keeps turning, no explode toggle, hints or part names. */
  compact?: boolean;
  /**
   * Opens the model full screen. When left out, the viewer opens its own full-screen dialog; pass
   * `null` for a view without a "Full screen" button.
   */
  onOpenFullscreen?: ((label: string, source: string) => void) | null;
}

export function ModelAssetViewer({ source, name, className, compact = false, onOpenFullscreen }: ModelAssetViewerProps) {
  const [fullscreen, setFullscreen] = useState<{ label: string; source: string } | null>(null);
  const [near, ref] = useNearViewport();
  if (!source) return <ModelUnavailable className={className} compact={compact} />;
  const open = onOpenFullscreen === null ? undefined : (onOpenFullscreen ?? ((label: string, from: string) => setFullscreen({ label, source: from })));
  return (
    <>
      {near ? (
        <ModelViewSlot source={source} label={name} compact={compact} className={className} onOpenFullscreen={open} />
      ) : (
        <div ref={ref} className={`model-viewer model-viewer-pending${compact ? " compact" : ""}${className ? ` ${className}` : ""}`} aria-label={`3D model viewer for ${name}`} role="group" />
      )}
      {fullscreen && <FullscreenModelViewer label={fullscreen.label} source={fullscreen.source} onClose={() => setFullscreen(null)} />}
    </>
  );
}

// A view draws only once it comes near the visible part of the page, so a long list of models
// does not open a graphics context for each one at once.
function useNearViewport(): [boolean, (element: HTMLElement | null) => void] {
  const [near, setNear] = useState(typeof IntersectionObserver === "undefined");
  const observer = useRef<IntersectionObserver | null>(null);
  useEffect(() => () => observer.current?.disconnect(), []);
  const ref = (element: HTMLElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!element || near) return;
    observer.current = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          observer.current?.disconnect();
          setNear(true);
        }
      },
      { rootMargin: "200px" },
    );
    observer.current.observe(element);
  };
  return [near, ref];
}
