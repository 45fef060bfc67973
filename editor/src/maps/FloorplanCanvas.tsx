import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { Floorplan, TourProject } from "../../../model";
import { assetSource } from "../explorer/queries";
import { angleTo, pinConnections, pinNumber, wrapHeading, type Edge, type PinFields } from "./operations";

const DRAG_START_PX = 6;

interface Props {
  project: TourProject;
  plan: Floorplan;
  edges: readonly Edge[];
  selectedPin: string | null;
  onSelectPin: (id: string | null) => void;
  onAddPin: (x: number, y: number) => void;
  onUpdatePin: (pinId: string, fields: PinFields) => void;
  onNorth: (north: number) => void;
  onOpenScene: (sceneId: string) => void;
}

type Live = { kind: "drag"; id: string; x: number; y: number; moved: boolean; startX: number; startY: number } | { kind: "cone"; id: string; heading: number } | { kind: "compass"; angle: number };

export function FloorplanCanvas({ project, plan, edges, selectedPin, onSelectPin, onAddPin, onUpdatePin, onNorth, onOpenScene }: Props) {
  const picture = useRef<HTMLDivElement>(null);
  const [live, setLive] = useState<Live | null>(null);
  const justDragged = useRef<string | null>(null);
  const source = assetSource(project.assets.find((asset) => asset.id === plan.assetId));
  const style = plan.pinStyle ?? "dot";
  const fraction = (event: { clientX: number; clientY: number }) => {
    const box = picture.current!.getBoundingClientRect();
    return { x: Math.min(1, Math.max(0, (event.clientX - box.left) / box.width)), y: Math.min(1, Math.max(0, (event.clientY - box.top) / box.height)) };
  };
  const centreOf = (el: Element) => {
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  };

  if (!source) return <p className="floorplan-missing">The floorplan image is not available in this project.</p>;

  const connections = pinConnections(project, plan, edges);
  const at = (id: string) => {
    const marker = plan.markers.find((m) => m.id === id)!;
    return live?.kind === "drag" && live.id === id && live.moved ? { x: live.x, y: live.y } : { x: marker.x, y: marker.y };
  };
  const north = live?.kind === "compass" ? live.angle : plan.north;

  const pointerUp = (event: ReactPointerEvent) => {
    if (!live) return;
    if (live.kind === "drag" && live.moved) {
      justDragged.current = live.id;
      onUpdatePin(live.id, { x: live.x, y: live.y });
    }
    if (live.kind === "cone") onUpdatePin(live.id, { heading: live.heading });
    if (live.kind === "compass") onNorth(live.angle);
    (event.target as Element).releasePointerCapture?.(event.pointerId);
    setLive(null);
  };

  return (
    <div className="floorplan-canvas">
      <div ref={picture} className="floorplan-picture" onPointerUp={pointerUp} onPointerCancel={() => setLive(null)}>
        <img
          src={source}
          alt={plan.name || "Map"}
          draggable={false}
          onClick={(event) => {
            const point = fraction(event);
            onAddPin(point.x, point.y);
          }}
        />
        <svg className="floorplan-lines" viewBox="0 0 100 100" preserveAspectRatio="none" aria-hidden="true">
          {connections.map(({ from, to }) => {
            const a = at(from.id);
            const b = at(to.id);
            return <line key={`${from.id}-${to.id}`} x1={a.x * 100} y1={a.y * 100} x2={b.x * 100} y2={b.y * 100} vectorEffect="non-scaling-stroke" />;
          })}
        </svg>
        {plan.markers.map((marker, index) => {
          const scene = project.scenes.find((s) => s.id === marker.sceneId);
          const point = at(marker.id);
          const heading = live?.kind === "cone" && live.id === marker.id ? live.heading : marker.heading ?? 0;
          const turn = heading + (scene?.initialView?.yaw ?? 0);
          const selected = selectedPin === marker.id;
          const thumb = assetSource(project.assets.find((asset) => asset.id === (scene?.thumbnailAssetId ?? scene?.panoramaAssetId)));
          const dragging = live?.kind === "drag" && live.id === marker.id && live.moved;
          return (
            <div key={marker.id} className="floorplan-pin" style={{ left: `${point.x * 100}%`, top: `${point.y * 100}%` }}>
              <svg className="floorplan-cone" viewBox="-50 -50 100 100" style={{ transform: `rotate(${turn}deg)` }} aria-hidden="true">
                <path d="M0 0 L-24 -44 A50 50 0 0 1 24 -44 Z" fill={plan.pinColor ?? "#f59e0b"} />
              </svg>
              {selected && (
                <span
                  className="cone-handle"
                  role="slider"
                  tabIndex={0}
                  aria-label={`Turn the view direction of ${marker.label}`}
                  aria-valuemin={0}
                  aria-valuemax={359}
                  aria-valuenow={wrapHeading(heading)}
                  style={{ transform: `rotate(${turn}deg) translateY(-40px)` }}
                  onKeyDown={(event) => {
                    const step = event.key === "ArrowRight" || event.key === "ArrowUp" ? 5 : event.key === "ArrowLeft" || event.key === "ArrowDown" ? -5 : 0;
                    if (!step) return;
                    event.preventDefault();
                    onUpdatePin(marker.id, { heading: heading + step });
                  }}
                  onPointerDown={(event) => {
                    event.stopPropagation();
                    event.currentTarget.setPointerCapture(event.pointerId);
                    setLive({ kind: "cone", id: marker.id, heading });
                  }}
                  onPointerMove={(event) => {
                    if (live?.kind !== "cone") return;
                    const centre = centreOf(event.currentTarget.parentElement!);
                    setLive({ ...live, heading: wrapHeading(angleTo(centre, { x: event.clientX, y: event.clientY }) - (scene?.initialView?.yaw ?? 0)) });
                  }}
                />
              )}
              <button
                type="button"
                className={`floorplan-marker pin-${style}${dragging ? " dragging" : ""}${selected ? " selected" : ""}`}
                style={plan.pinColor ? { ["--pin-color" as string]: plan.pinColor } : undefined}
                aria-label={`Select ${marker.label} (double-click to open the scene)`}
                onPointerDown={(event) => {
                  if (event.button !== 0) return;
                  event.currentTarget.setPointerCapture(event.pointerId);
                  setLive({ kind: "drag", id: marker.id, x: marker.x, y: marker.y, moved: false, startX: event.clientX, startY: event.clientY });
                }}
                onPointerMove={(event) => {
                  if (live?.kind !== "drag" || live.id !== marker.id) return;
                  const moved = live.moved || Math.hypot(event.clientX - live.startX, event.clientY - live.startY) >= DRAG_START_PX;
                  if (!moved) return;
                  setLive({ ...live, ...fraction(event), moved });
                }}
                onClick={() => {
                  if (justDragged.current === marker.id) {
                    justDragged.current = null;
                    return;
                  }
                  onSelectPin(marker.id);
                }}
                onDoubleClick={() => onOpenScene(marker.sceneId)}
              >
                {style === "thumbnail" && thumb && <img src={thumb} alt="" />}
              </button>
              {/* The number sits over the marker, outside its name: the name says what pressing does. */}
              {(style === "number" || (style === "thumbnail" && !thumb)) && (
                <span className="pin-face" aria-hidden="true">
                  {pinNumber(plan, index)}
                </span>
              )}
              <span className="floorplan-pin-label">{marker.label}</span>
            </div>
          );
        })}
        {north !== undefined && (
          <span
            className="compass-dial"
            role="slider"
            tabIndex={0}
            aria-label={`North is ${Math.round(north)} degrees - drag to turn`}
            aria-valuemin={0}
            aria-valuemax={359}
            aria-valuenow={Math.round(north)}
            onClick={(event) => event.stopPropagation()}
            onKeyDown={(event) => {
              const step = event.key === "ArrowRight" || event.key === "ArrowUp" ? 5 : event.key === "ArrowLeft" || event.key === "ArrowDown" ? -5 : 0;
              if (!step) return;
              event.preventDefault();
              onNorth(north + step);
            }}
            onPointerDown={(event) => {
              event.stopPropagation();
              event.currentTarget.setPointerCapture(event.pointerId);
              setLive({ kind: "compass", angle: north });
            }}
            onPointerMove={(event) => {
              if (live?.kind !== "compass") return;
              setLive({ kind: "compass", angle: wrapHeading(angleTo(centreOf(event.currentTarget), { x: event.clientX, y: event.clientY })) });
            }}
          >
            <svg viewBox="-50 -50 100 100" aria-hidden="true">
              <circle r="46" className="compass-ring" />
              <g transform={`rotate(${north})`}>
                <path d="M0 -40 L9 0 L-9 0 Z" className="compass-north" />
                <path d="M0 40 L9 0 L-9 0 Z" className="compass-south" />
                <text y="-22" textAnchor="middle" className="compass-letter">
                  N
                </text>
              </g>
            </svg>
          </span>
        )}
      </div>
    </div>
  );
}
