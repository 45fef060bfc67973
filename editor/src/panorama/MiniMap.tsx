// The hotspot mini-map: the whole panorama flattened, one pin per hotspot, pins draggable.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { Asset, Hotspot } from "../../../model";
import { hotspotGlyph } from "../hotspots/icons";
import { isMapDrag, mapPointDirection, pinPlace } from "./miniMapMaths";
import { hotspotColor, markerSize } from "./view/markers";

interface MiniMapProps {
  hotspots: readonly Hotspot[];
  panorama: Asset | undefined;
  selectedHotspotId: string | null;
  onSelect: (id: string) => void;
  onMove: (id: string, yaw: number, pitch: number) => void;
  /**
   * Select when the press ends instead of when it starts: where selecting swaps this map for the
   * hotspot's own panel, a drag begun here can still finish here.
   */
  selectOnRelease?: boolean;
}

export function MiniMap({ hotspots, panorama, selectedHotspotId, onSelect, onMove, selectOnRelease }: MiniMapProps) {
  const box = useRef<HTMLDivElement>(null);
  const drag = useRef<{ id: string; start: { x: number; y: number }; moving: boolean } | null>(null);
  const [dragging, setDragging] = useState(false);
  const picture = panorama?.objectUrl || panorama?.dataUrl;

  const moveTo = (id: string, event: ReactPointerEvent) => {
    const rect = box.current!.getBoundingClientRect();
    const { yaw, pitch } = mapPointDirection((event.clientX - rect.left) / rect.width, (event.clientY - rect.top) / rect.height);
    onMove(id, yaw, pitch);
  };
  const onDown = (hotspot: Hotspot, event: ReactPointerEvent<HTMLButtonElement>) => {
    if (!selectOnRelease) onSelect(hotspot.id);
    if (hotspot.locked) {
      if (selectOnRelease) onSelect(hotspot.id);
      return;
    }
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { id: hotspot.id, start: { x: event.clientX, y: event.clientY }, moving: false };
  };
  const onMovePointer = (event: ReactPointerEvent) => {
    const current = drag.current;
    if (!current) return;
    if (!current.moving && !isMapDrag(current.start, { x: event.clientX, y: event.clientY })) return;
    current.moving = true;
    setDragging(true);
    moveTo(current.id, event);
  };
  const end = () => {
    const ended = drag.current;
    drag.current = null;
    setDragging(false);
    if (ended && selectOnRelease) onSelect(ended.id);
  };

  return (
    <div className="hotspot-mini-map">
      <div
        ref={box}
        className={`hotspot-mini-map-canvas${dragging ? " dragging" : ""}`}
        style={picture ? { backgroundImage: `url("${picture.replace(/"/g, "%22")}")` } : undefined}
        onPointerMove={onMovePointer}
        onPointerUp={end}
        onPointerCancel={end}
      >
        {!picture && <span className="hotspot-mini-map-empty">Generated panorama</span>}
        {hotspots.map((hotspot) => {
          const { left, top } = pinPlace(hotspot.position.yaw, hotspot.position.pitch);
          const size = Math.round(markerSize(hotspot) / 3);
          const Glyph = hotspotGlyph(hotspot);
          return (
            <button
              key={hotspot.id}
              type="button"
              className={`hotspot-mini-map-pin ${hotspot.type}${hotspot.id === selectedHotspotId ? " selected" : ""}`}
              style={{ left: `${left}%`, top: `${top}%`, width: size, height: size, background: hotspotColor(hotspot) }}
              aria-label={`Select or drag ${hotspot.label}`}
              title={`Drag ${hotspot.label} to reposition`}
              onPointerDown={(event) => onDown(hotspot, event)}
            >
              <Glyph size={10} aria-hidden="true" />
            </button>
          );
        })}
      </div>
      <p className="prop-hint">Drag a marker to reposition it, or click to edit.</p>
    </div>
  );
}
