// Pointer dragging of scene cards: a press records the drag, moving 6 px starts it, the area and
// card under the pointer give the drop target, release moves the scene. The click that ends a
// drag selects nothing.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";

export const DRAG_THRESHOLD_PX = 6;
export const SCENE_DRAG_TYPE = "application/x-lumora-scene-id";

export interface DropTarget {
  areaId: string;
  beforeId: string | null;
}

interface Pending {
  sceneId: string;
  pointerId: number;
  startX: number;
  startY: number;
  started: boolean;
  element: Element;
}

export interface DragView {
  draggedId: string | null;
  hoverAreaId: string | null;
  target: DropTarget | null;
}

const IDLE: DragView = { draggedId: null, hoverAreaId: null, target: null };

export function dropTargetAt(x: number, y: number, draggedId: string): DropTarget | null {
  const under = document.elementFromPoint(x, y);
  const zone = under?.closest<HTMLElement>("[data-drop-zone]");
  if (!under || !zone) return null;
  const areaId = zone.dataset.dropZone as string;
  const card = under.closest<HTMLElement>(".scene-card");
  if (!card || !zone.contains(card)) return { areaId, beforeId: null };
  const cardId = card.dataset.sceneId as string;
  if (cardId === draggedId) return { areaId, beforeId: draggedId };
  const box = card.getBoundingClientRect();
  if (y < box.top + box.height / 2) return { areaId, beforeId: cardId };
  let next = card.nextElementSibling as HTMLElement | null;
  while (next && (!next.classList.contains("scene-card") || next.dataset.sceneId === draggedId)) {
    next = next.nextElementSibling as HTMLElement | null;
  }
  return { areaId, beforeId: next ? (next.dataset.sceneId as string) : null };
}

export function useSceneDrag(onDrop: (sceneId: string, target: DropTarget) => void) {
  const pending = useRef<Pending | null>(null);
  const suppress = useRef(false);
  const [view, setView] = useState<DragView>(IDLE);
  const drop = useRef(onDrop);
  drop.current = onDrop;

  const finish = useCallback((event: PointerEvent, cancelled: boolean) => {
    const drag = pending.current;
    if (!drag || event.pointerId !== drag.pointerId) return;
    pending.current = null;
    if (drag.element.hasPointerCapture?.(drag.pointerId)) drag.element.releasePointerCapture(drag.pointerId);
    setView(IDLE);
    if (!drag.started) return;
    // The click the browser sends after this release belongs to the drag.
    suppress.current = true;
    setTimeout(() => (suppress.current = false), 0);
    if (cancelled) return;
    const target = dropTargetAt(event.clientX, event.clientY, drag.sceneId);
    if (target) drop.current(drag.sceneId, target);
  }, []);

  useEffect(() => {
    const move = (event: PointerEvent) => {
      const drag = pending.current;
      if (!drag || event.pointerId !== drag.pointerId) return;
      if (!drag.started) {
        if (Math.hypot(event.clientX - drag.startX, event.clientY - drag.startY) < DRAG_THRESHOLD_PX) return;
        drag.started = true;
        // Captured only once it is a drag: a press that stays a click must reach the card's button.
        try {
          drag.element.setPointerCapture(drag.pointerId);
        } catch {
          /* a pointer that is already gone */
        }
      }
      event.preventDefault();
      const target = dropTargetAt(event.clientX, event.clientY, drag.sceneId);
      setView({ draggedId: drag.sceneId, hoverAreaId: target?.areaId ?? null, target });
    };
    const up = (event: PointerEvent) => finish(event, false);
    const cancel = (event: PointerEvent) => finish(event, true);
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", cancel);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", cancel);
    };
  }, [finish]);

  const onPointerDown = useCallback((event: ReactPointerEvent, sceneId: string) => {
    if (event.button !== 0) return;
    const target = event.target as Element;
    if (target.closest(".scene-card-actions, input, textarea, select")) return;
    const element = event.currentTarget as Element;
    pending.current = { sceneId, pointerId: event.pointerId, startX: event.clientX, startY: event.clientY, started: false, element };
  }, []);

  const clickSuppressed = useCallback(() => suppress.current || !!pending.current?.started, []);

  // The scene a native drop carries, else the running pointer drag's.
  const draggedSceneId = useCallback(() => pending.current?.sceneId ?? null, []);

  return { view, onPointerDown, clickSuppressed, draggedSceneId };
}
