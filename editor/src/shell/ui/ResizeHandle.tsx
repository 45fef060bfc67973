import { useRef } from "react";
import type { PanelId } from "../preferences";
import { useObservable, useServices } from "../EditorContext";

// Dragging right widens the explorer (on the left) and narrows the properties panel (on the right).
export function ResizeHandle({ panel, label }: { panel: PanelId; label: string }) {
  const { layout } = useServices();
  const { widths } = useObservable(layout);
  const drag = useRef<{ x: number; width: number } | null>(null);
  const direction = panel === "explorer" ? 1 : -1;

  const stop = (target: HTMLElement, pointerId: number) => {
    drag.current = null;
    document.body.classList.remove("is-resizing-panel");
    if (target.hasPointerCapture?.(pointerId)) target.releasePointerCapture(pointerId);
  };

  return (
    <div
      className="resize-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={widths[panel]}
      tabIndex={0}
      title="Drag to resize, double-click to reset"
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        drag.current = { x: event.clientX, width: widths[panel] };
        event.currentTarget.setPointerCapture?.(event.pointerId);
        document.body.classList.add("is-resizing-panel");
      }}
      onPointerMove={(event) => {
        if (!drag.current) return;
        layout.setWidth(panel, drag.current.width + direction * (event.clientX - drag.current.x));
      }}
      onPointerUp={(event) => stop(event.currentTarget, event.pointerId)}
      onPointerCancel={(event) => stop(event.currentTarget, event.pointerId)}
      onDoubleClick={() => layout.resetWidth(panel)}
      onKeyDown={(event) => {
        if (event.key === "ArrowLeft" || event.key === "ArrowRight") {
          event.preventDefault();
          const step = (event.key === "ArrowRight" ? 16 : -16) * direction;
          layout.setWidth(panel, widths[panel] + step);
        }
      }}
    />
  );
}
