// The interactive 360-degree view of one scene: the panorama on the inside of a sphere, the
// hotspots drawn over it, look-around by dragging, placing by clicking, dragging hotspots and
// highlight corners. Loaded on demand so the editor starts without three.js.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MutableRefObject, type PointerEvent as ReactPointerEvent } from "react";
import { Canvas, useFrame, useThree } from "@react-three/fiber";
import {
  CanvasTexture,
  DoubleSide,
  LinearFilter,
  SRGBColorSpace,
  TextureLoader,
  Vector3,
  VideoTexture,
  PerspectiveCamera,
  type Material,
  type Texture,
} from "three";
import { OrbitControls } from "three/examples/jsm/controls/OrbitControls.js";
import { Compass, ImageOff, LoaderCircle } from "lucide-react";
import {
  clamp,
  directionToVector,
  easeInOut,
  hotspotShape,
  isVideoPanorama,
  midpoint,
  shiftPolygon,
  slerpDirection,
  vectorToDirection,
  wrapYaw,
  type Asset,
  type Direction,
  type Hotspot,
  type TourProject,
} from "../../../../model";
import type { FocusRequest, ViewPose } from "../../shell/store";
import { HotspotMarker, type MarkerHandlers } from "./HotspotMarker";
import { distanceScale, floorBasis, outsideView, planeCorners, planeUnitsPerPixel, quadTransform, wallBasis, type ScreenPoint } from "./anchorMaths";
import type { Anchor, AnchorEntry, Placement } from "./anchors";
import { MarkerLayer } from "./markerLayer/MarkerLayer";
import type { MarkerPictures } from "./markerLayer/markerPictures";
import { watchPictures } from "./markerLayer/pictureUpkeep";
import { highlightBand, highlightFill } from "./highlightGeometry";
import { easeOpacity, HIGHLIGHT_START, highlightColour, highlightTargets, pulseAt, settled } from "./highlightLook";
import { drawPlaceholderPanorama } from "./placeholder";
import { directionAtScreen, insidePolygon, MARKER_RADIUS, PANORAMA_RADIUS } from "./pointerMaths";
import { hotspotColor, markerForm } from "./markers";

type Scene = TourProject["scenes"][number];

export interface PanoramaViewerProps {
  scene: Scene;
  panorama: Asset | undefined;
  assets: readonly Asset[];
  selectedHotspotId: string | null;
  focusRequest: FocusRequest | null;
  onSelect: (id: string) => void;
  onActivate: (hotspot: Hotspot) => void;
  onPose: (pose: ViewPose) => void;
  onMove?: (id: string, yaw: number, pitch: number) => void;
  onPolygon?: (id: string, corners: Direction[] | null) => void;
  onPlace?: (yaw: number, pitch: number) => void;
  /** Present while hotspots are being picked for something else: a click picks instead of selecting. */
  onPick?: (hotspot: Hotspot) => void;
  /** Marks shown on picked hotspots (a step number, or a word), by hotspot id. */
  pickMarks?: ReadonlyMap<string, string>;
}

type Drag =
  | { kind: "point"; id: string; offset: Direction | null }
  | { kind: "corner"; id: string; index: number }
  | { kind: "shape"; id: string; start: Direction; polygon: Direction[] };

// What the frame loop and the pointer handlers share without re-rendering.
interface Rig {
  camera: PerspectiveCamera | null;
  controls: OrbitControls | null;
  element: HTMLElement | null;
  anchors: Map<string, AnchorEntry>;
  sizes: ResizeObserver | null;
  invalidate: (() => void) | null;
  /** Places the drawn elements for the camera as it is, without drawing a new frame. */
  place: (() => void) | null;
  /** Turns the view to a direction, as a focus request does. */
  turnTo: ((to: Direction) => void) | null;
  /** The layer the drawn elements sit in (see-through: their pictures are drawn in the 3D scene). */
  overlay: HTMLElement | null;
  /** The elements' pictures, once the 3D scene is up. */
  pictures: MarkerPictures | null;
  /**
   * Whether the camera is on the move: the elements then stay where they were placed (and let
   * presses through) while their pictures follow the camera; they are placed when it comes to rest.
   */
  moving: boolean;
}

const CLICK_SLOP = 4;
// An element wholly out of the view (or behind the camera) waits far off the screen; it stays in
// the page, focusable and named, and focusing it turns the view to it.
const PARKED = "translate(-100000px, -100000px)";
// Room around an element for its focus ring, selection outline and glow.
const OUTLINE_ROOM = 24;
const LOOK = 0.1;

/** `camera` posed as the view opens on `view`, for the element's shape. */
function openingCamera(camera: PerspectiveCamera, view: { yaw: number; pitch: number; fov?: number } | undefined, element: HTMLElement): PerspectiveCamera {
  const { width, height } = element.getBoundingClientRect();
  camera.fov = view?.fov ?? 75;
  camera.aspect = width / Math.max(1, height);
  camera.position.set(0, 0, LOOK);
  const [x, y, z] = directionToVector(view?.yaw ?? 0, view?.pitch ?? 0);
  camera.lookAt(x * LOOK, y * LOOK, LOOK + z * LOOK);
  camera.updateProjectionMatrix();
  camera.updateMatrixWorld();
  return camera;
}

export default function PanoramaViewer(props: PanoramaViewerProps) {
  const { scene, panorama, selectedHotspotId, onPlace, onPick } = props;
  const rig = useRef<Rig>({ camera: null, controls: null, element: null, anchors: new Map(), sizes: null, invalidate: null, place: null, turnTo: null, overlay: null, pictures: null, moving: false });
  const [hoveredId, setHoveredId] = useState<string | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  const press = useRef<{ x: number; y: number; moved: boolean } | null>(null);
  const lastCornerPress = useRef<{ at: number; key: string } | null>(null);
  const latest = useRef(props);
  latest.current = props;
  // The view's rig and the scene's highlights draw again only when what they show changed, not on
  // every commit of the document.
  const onPose = useCallback((pose: ViewPose) => latest.current.onPose(pose), []);
  const { texture, state } = usePanoramaTexture(scene, panorama);
  const selected = scene.hotspots.find((hotspot) => hotspot.id === selectedHotspotId);
  const editablePolygon =
    selected && hotspotShape(selected) === "highlight" && !selected.locked && props.onPolygon ? selected : undefined;

  const startDrag = (next: Drag | null) => {
    dragRef.current = next;
    setDrag(next);
    if (rig.current.controls) rig.current.controls.enabled = !next;
  };

  // A drag follows the pointer anywhere in the window and ends on any release.
  useEffect(() => {
    if (!drag) return;
    const onMove = (event: PointerEvent) => {
      const current = dragRef.current;
      const { camera, element } = rig.current;
      if (!current || !camera || !element) return;
      if (press.current && Math.hypot(event.clientX - press.current.x, event.clientY - press.current.y) > CLICK_SLOP) press.current.moved = true;
      const at = directionAtScreen(camera, element, event.clientX, event.clientY);
      const hotspot = latest.current.scene.hotspots.find((candidate) => candidate.id === current.id);
      if (!hotspot) return;
      if (current.kind === "point") {
        if (!current.offset) {
          current.offset = { yaw: wrapYaw(at.yaw - hotspot.position.yaw), pitch: at.pitch - hotspot.position.pitch };
          return;
        }
        latest.current.onMove?.(current.id, wrapYaw(at.yaw - current.offset.yaw), clamp(at.pitch - current.offset.pitch, -89, 89));
      } else if (current.kind === "corner" && hotspot.polygon) {
        const corners = hotspot.polygon.map((corner, index) => (index === current.index ? { yaw: round1(at.yaw), pitch: round1(at.pitch) } : corner));
        latest.current.onPolygon?.(current.id, corners);
      } else if (current.kind === "shape") {
        latest.current.onPolygon?.(current.id, shiftPolygon(current.polygon, wrapYaw(at.yaw - current.start.yaw), at.pitch - current.start.pitch));
      }
    };
    const onUp = () => startDrag(null);
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onUp);
    return () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", onUp);
    };
  }, [drag]);

  // Until the view's controls are up (the 3D scene mounts a moment after the canvas), a press is
  // read with the camera the view opens with, so an early click still lands where it was aimed.
  const startCamera = useMemo(() => new PerspectiveCamera(), []);
  const directionOf = (event: { clientX: number; clientY: number }) => {
    const { camera, element } = rig.current;
    if (!element) return null;
    return directionAtScreen(camera ?? openingCamera(startCamera, scene.initialView, element), element, event.clientX, event.clientY);
  };

  const highlights = scene.hotspots.filter((hotspot) => hotspotShape(hotspot) === "highlight");

  // Presses on the panorama itself: a selected, editable highlight is moved as a whole; the
  // look-around controls do not see that press.
  const onCanvasPressCapture = (event: ReactPointerEvent) => {
    press.current = { x: event.clientX, y: event.clientY, moved: false };
    if (onPlace || onPick || !editablePolygon?.polygon) return;
    const at = directionOf(event);
    if (at && insidePolygon(at, editablePolygon.polygon)) {
      event.stopPropagation();
      startDrag({ kind: "shape", id: editablePolygon.id, start: at, polygon: editablePolygon.polygon });
    }
  };
  const onCanvasClick = (event: React.MouseEvent) => {
    const start = press.current;
    if (start && Math.hypot(event.clientX - start.x, event.clientY - start.y) > CLICK_SLOP) return;
    const at = directionOf(event);
    if (!at) return;
    if (onPlace) {
      onPlace(at.yaw, at.pitch);
      return;
    }
    // While the view glides, the elements let presses through to the panorama; a click there may
    // still be meant for the marker drawn under it.
    const marker = rig.current.moving ? markerAtPoint(event.clientX, event.clientY) : null;
    if (marker) {
      onMarkerClick(marker);
      return;
    }
    const hit = highlightAt(at);
    if (hit && onPick) onPick(hit);
    else if (hit) {
      props.onSelect(hit.id);
      props.onActivate(hit);
    }
  };
  const markerAtPoint = (x: number, y: number) => {
    settleAnchors(rig.current);
    const id = (document.elementFromPoint(x, y)?.closest(".viewer-anchor[data-hotspot-id]") as HTMLElement | null)?.dataset.hotspotId;
    return id ? scene.hotspots.find((hotspot) => hotspot.id === id) : undefined;
  };
  const highlightAt = (at: Direction) => [...highlights].reverse().find((hotspot) => insidePolygon(at, hotspot.polygon ?? []));
  // Pointing at a highlight lights it up and shows what a press would do.
  const onCanvasHover = (event: ReactPointerEvent) => {
    if (dragRef.current || event.buttons !== 0 || highlights.length === 0) return;
    const at = directionOf(event);
    const hit = at && !onPlace ? highlightAt(at) : undefined;
    const next = hit?.id ?? null;
    if (next !== hoveredHighlight.current) {
      hoveredHighlight.current = next;
      setHoveredId(next);
    }
  };
  const hoveredHighlight = useRef<string | null>(null);

  const onMarkerPress = (hotspot: Hotspot, event: ReactPointerEvent) => {
    event.stopPropagation();
    press.current = { x: event.clientX, y: event.clientY, moved: false };
    if (onPick) return;
    props.onSelect(hotspot.id);
    if (props.onMove && !hotspot.locked) startDrag({ kind: "point", id: hotspot.id, offset: null });
  };
  const onMarkerClick = (hotspot: Hotspot) => {
    if (press.current?.moved) return;
    if (onPick) {
      onPick(hotspot);
      return;
    }
    props.onSelect(hotspot.id);
    props.onActivate(hotspot);
  };

  // Each marker keeps the same handlers from render to render (so an edit redraws only the
  // markers it changed); they call what the latest render made of them.
  const markerEvents = useRef({ press: onMarkerPress, click: onMarkerClick });
  markerEvents.current = { press: onMarkerPress, click: onMarkerClick };
  const handlerCache = useRef(new Map<string, Pick<MarkerHandlers, "onPointerDown" | "onClick" | "onHover">>());
  const markerHandlers = (id: string) => {
    let handlers = handlerCache.current.get(id);
    if (!handlers) {
      const hotspotOf = () => latest.current.scene.hotspots.find((candidate) => candidate.id === id);
      handlers = {
        onPointerDown: (event) => {
          const hotspot = hotspotOf();
          if (hotspot) markerEvents.current.press(hotspot, event);
        },
        onClick: () => {
          const hotspot = hotspotOf();
          if (hotspot) markerEvents.current.click(hotspot);
        },
        onHover: (inside) => setHoveredId((current) => (inside ? id : current === id ? null : current)),
      };
      handlerCache.current.set(id, handlers);
    }
    return handlers;
  };

  const onCornerPress = (hotspot: Hotspot, index: number, event: ReactPointerEvent) => {
    event.stopPropagation();
    press.current = { x: event.clientX, y: event.clientY, moved: false };
    const key = `${hotspot.id}:${index}`;
    const now = performance.now();
    const previous = lastCornerPress.current;
    lastCornerPress.current = { at: now, key };
    const corners = hotspot.polygon ?? [];
    if (previous && previous.key === key && now - previous.at < 350) {
      lastCornerPress.current = null;
      if (corners.length > 3) props.onPolygon?.(hotspot.id, corners.filter((_, i) => i !== index));
      return;
    }
    startDrag({ kind: "corner", id: hotspot.id, index });
  };
  const onEdgePress = (hotspot: Hotspot, index: number, event: ReactPointerEvent) => {
    event.stopPropagation();
    press.current = { x: event.clientX, y: event.clientY, moved: false };
    const corners = hotspot.polygon ?? [];
    const middle = midpoint(corners[index], corners[(index + 1) % corners.length]);
    const next = [...corners.slice(0, index + 1), middle, ...corners.slice(index + 1)];
    props.onPolygon?.(hotspot.id, next);
    startDrag({ kind: "corner", id: hotspot.id, index: index + 1 });
  };

  // Where every drawn element is anchored and how it follows the view; the frame loop places them.
  const anchors = useMemo(() => {
    const list: Anchor[] = [];
    const screen = (align: "centre" | "bottom" = "centre"): Placement => ({ kind: "screen", align });
    for (const hotspot of scene.hotspots) {
      const { yaw, pitch } = hotspot.position;
      const form = markerForm(hotspot);
      const key = `hotspot:${hotspot.id}`;
      if (form === "highlight") list.push({ key: `label:${hotspot.id}`, direction: hotspot.position, placement: screen() });
      else if (form === "wall-text") list.push({ key, direction: hotspot.position, placement: { kind: "plane", basis: wallBasis(yaw, pitch, finite(hotspot.tilt)) } });
      else if (form === "floor-arrow") {
        list.push({ key, direction: hotspot.position, placement: { kind: "plane", basis: floorBasis(yaw, finite(hotspot.arrowDirection)) } });
        list.push({ key: `floor-label:${hotspot.id}`, direction: hotspot.position, placement: screen(), lift: 0.55 });
      } else if (form === "floor-ring") list.push({ key, direction: hotspot.position, placement: { kind: "plane", basis: floorBasis(yaw) } });
      else if (form === "landmark") list.push({ key, direction: hotspot.position, placement: screen("bottom") });
      else if (form === "pointer") list.push({ key, direction: hotspot.position, placement: screen() });
      else list.push({ key, direction: hotspot.position, placement: { kind: "sprite" } });
    }
    if (editablePolygon?.polygon) {
      const corners = editablePolygon.polygon;
      corners.forEach((corner, index) => {
        list.push({ key: `corner:${index}`, direction: corner, placement: screen() });
        list.push({ key: `edge:${index}`, direction: midpoint(corner, corners[(index + 1) % corners.length]), placement: screen() });
      });
    }
    return list;
  }, [scene.hotspots, editablePolygon]);
  const anchorByKey = useMemo(() => new Map(anchors.map((anchor) => [anchor.key, anchor])), [anchors]);
  const latestAnchors = useRef(anchorByKey);
  latestAnchors.current = anchorByKey;
  // One lasting ref callback per anchor, so React hands over each element once, not every render.
  const refCallbacks = useRef(new Map<string, (element: HTMLElement | null) => void>());
  const anchorRef = (key: string) => {
    let callback = refCallbacks.current.get(key);
    if (!callback) {
      callback = (element: HTMLElement | null) => {
        const entries = rig.current.anchors;
        const previous = entries.get(key);
        if (previous?.element) rig.current.sizes?.unobserve(previous.element);
        entries.delete(key);
        repaint(rig.current, key);
        if (!element) {
          refCallbacks.current.delete(key);
          return;
        }
        const anchor = latestAnchors.current.get(key);
        if (!anchor) return;
        entries.set(key, { direction: anchor.direction, placement: anchor.placement, lift: anchor.lift, element, shown: PARKED });
        element.dataset.anchor = key;
        // Off the screen until placed (never hidden: it stays focusable and named).
        element.style.transform = PARKED;
        observeSize(rig.current, element);
        rig.current.place?.();
      };
      refCallbacks.current.set(key, callback);
    }
    return callback;
  };
  // Hotspots that moved or changed form are placed again at once; the panorama itself needs no
  // new frame for that (a label typed, a hotspot dragged).
  useLayoutEffect(() => {
    let changed = false;
    for (const [key, entry] of rig.current.anchors) {
      const anchor = anchorByKey.get(key);
      if (!anchor) continue;
      // An element is placed again only when where or how it sits changed.
      const moved =
        entry.direction.yaw !== anchor.direction.yaw ||
        entry.direction.pitch !== anchor.direction.pitch ||
        entry.lift !== anchor.lift ||
        JSON.stringify(entry.placement) !== JSON.stringify(anchor.placement);
      entry.direction = anchor.direction;
      entry.lift = anchor.lift;
      if (moved) {
        entry.shown = undefined;
        changed = true;
      }
      entry.placement = anchor.placement;
    }
    if (changed) {
      rig.current.pictures?.markMoved();
      rig.current.invalidate?.();
      rig.current.place?.();
    }
  }, [anchorByKey]);
  useEffect(() => () => rig.current.sizes?.disconnect(), []);
  const anchorEntries = useCallback(() => rig.current.anchors, []);
  const registerPictures = useCallback((pictures: MarkerPictures | null) => {
    rig.current.pictures = pictures;
  }, []);
  const stopWatching = useRef<(() => void) | null>(null);
  const overlayRef = useCallback((element: HTMLDivElement | null) => {
    stopWatching.current?.();
    stopWatching.current = null;
    rig.current.overlay = element;
    if (element) stopWatching.current = watchPictures(element, () => rig.current.pictures, () => rig.current.invalidate?.());
  }, []);

  // A hotspot out of the view that takes the keyboard focus is turned to, so the focus is seen.
  const onOverlayFocus = (event: React.FocusEvent) => {
    const key = (event.target as HTMLElement).dataset?.anchor;
    const entry = key ? rig.current.anchors.get(key) : undefined;
    if (entry?.shown === PARKED) rig.current.turnTo?.(entry.direction);
  };

  const canvasClass = [onPlace ? "placing-hotspot" : "", onPick ? "picking-hotspot" : "", drag?.kind === "point" ? "dragging-hotspot" : ""].filter(Boolean).join(" ");
  const hovered = hoveredId ? scene.hotspots.find((hotspot) => hotspot.id === hoveredId) : undefined;
  const cursor = !onPlace && !drag && hovered && hotspotShape(hovered) === "highlight" ? (hovered === editablePolygon ? "move" : "pointer") : undefined;
  const compass = Math.round(scene.initialView?.yaw ?? 0);
  const watermark = panorama && isVideoPanorama(panorama) ? "360 Video" : panorama && (panorama.objectUrl || panorama.dataUrl) ? "Imported 360 Panorama" : "360 Three.js Preview";

  return (
    <div className={`panorama-stage${drag ? " is-dragging" : ""}`} aria-busy={state === "loading"}>
      <div
        className={`panorama-canvas ${canvasClass}`}
        ref={(element) => {
          rig.current.element = element;
        }}
        onPointerDownCapture={onCanvasPressCapture}
        onPointerMove={onCanvasHover}
        onPointerLeave={() => {
          hoveredHighlight.current = null;
          if (hoveredId && highlights.some((hotspot) => hotspot.id === hoveredId)) setHoveredId(null);
        }}
        onClick={onCanvasClick}
        style={cursor ? { cursor } : undefined}
        data-testid="panorama-canvas"
      >
        <Canvas
          className={canvasClass}
          dpr={[1, 1.5]}
          frameloop="demand"
          gl={{ antialias: false, powerPreference: "high-performance", preserveDrawingBuffer: true }}
          camera={{ fov: scene.initialView?.fov ?? 75, near: 0.01, far: 100, position: [0, 0, LOOK] }}
        >
          <ViewRig rig={rig} sceneId={scene.id} view={scene.initialView} focusRequest={props.focusRequest} onPose={onPose} />
          <mesh scale={[-1, 1, 1]} renderOrder={0}>
            <sphereGeometry args={[PANORAMA_RADIUS, 96, 48]} />
            <meshBasicMaterial map={texture} side={DoubleSide} color={texture ? "#ffffff" : "#1f2933"} />
          </mesh>
          {highlights.map((hotspot) => (
            <HighlightArea key={hotspot.id} hotspot={hotspot} selected={hotspot.id === selectedHotspotId} hovered={hotspot.id === hoveredId} />
          ))}
          <MarkerLayer anchors={anchorEntries} register={registerPictures} />
        </Canvas>
      </div>
      <div className="panorama-overlay" ref={overlayRef} onFocus={onOverlayFocus}>
        {scene.hotspots.map((hotspot) => {
          const selected = hotspot.id === selectedHotspotId;
          const mode = hotspot.labelMode ?? "hover";
          const mark = props.pickMarks?.get(hotspot.id);
          if (hotspotShape(hotspot) === "highlight") {
            const shown = mode === "always" || (mode === "hover" && (selected || hotspot.id === hoveredId));
            return (
              <span
                key={hotspot.id}
                ref={anchorRef(`label:${hotspot.id}`)}
                className={`viewer-anchor viewer-hotspot-polygon-label label-${mode}${selected ? " selected" : ""}${shown ? " shown" : ""}${mark ? " picked" : ""}`}
              >
                {mark && <span className="viewer-pick-mark">{mark}</span>}
                {hotspot.label}
              </span>
            );
          }
          const floorLabel = markerForm(hotspot) === "floor-arrow" && !!hotspot.label;
          const labelShown = mode === "always" || (mode === "hover" && (selected || hotspot.id === hoveredId));
          return (
            <span key={hotspot.id} className="viewer-hotspot-slot">
              <HotspotMarker
                anchorRef={anchorRef(`hotspot:${hotspot.id}`)}
                hotspot={hotspot}
                assets={props.assets}
                selected={selected}
                pickMark={mark}
                {...markerHandlers(hotspot.id)}
              />
              {floorLabel && (
                <span ref={anchorRef(`floor-label:${hotspot.id}`)} className={`viewer-anchor viewer-floor-label${labelShown ? " shown" : ""}`} aria-hidden="true">
                  {hotspot.label}
                </span>
              )}
            </span>
          );
        })}
        {editablePolygon?.polygon?.map((_, index) => (
          <span key={`handles-${index}`}>
            <button
              type="button"
              ref={anchorRef(`corner:${index}`)}
              className="viewer-anchor viewer-polygon-corner"
              aria-label={`Corner ${index + 1} - drag to reshape, double-click to remove`}
              title="Drag to reshape - double-click to remove"
              onPointerDown={(event) => onCornerPress(editablePolygon, index, event)}
            />
            <button
              type="button"
              ref={anchorRef(`edge:${index}`)}
              className="viewer-anchor viewer-polygon-edge"
              aria-label="Add a corner here"
              title="Drag to add a corner"
              onPointerDown={(event) => onEdgePress(editablePolygon, index, event)}
            >
              +
            </button>
          </span>
        ))}
      </div>
      <span className="viewer-chip compass-chip">
        <Compass size={14} aria-hidden="true" />
        {compass} deg
      </span>
      <span className="scene-watermark">{watermark}</span>
      {state === "loading" && (
        <div className="panorama-load-state" role="status">
          <LoaderCircle className="spin" size={22} aria-hidden="true" />
          Loading panorama
        </div>
      )}
      {state === "error" && (
        <div className="panorama-load-state error" role="alert">
          <ImageOff size={24} aria-hidden="true" />
          <strong>Panorama could not be displayed</strong>
          <small>Reassign the original image from Assets and try again.</small>
        </div>
      )}
    </div>
  );
}

const round1 = (value: number) => Math.round(value * 10) / 10;
const finite = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// Flat elements need their own size to be laid on their plane, and every element's size tells when
// it is out of the view; it is measured when it changes.
function observeSize(rig: Rig, element: HTMLElement) {
  if (typeof ResizeObserver === "undefined") return;
  rig.sizes ??= new ResizeObserver((records) => {
    for (const record of records) {
      const key = (record.target as HTMLElement).dataset.anchor;
      const entry = key ? rig.anchors.get(key) : undefined;
      if (!key || !entry) continue;
      const target = record.target as HTMLElement;
      entry.size = { width: target.offsetWidth, height: target.offsetHeight };
      entry.shown = undefined;
      rig.pictures?.markDirty(key);
    }
    rig.pictures?.markMoved();
    rig.invalidate?.();
    rig.place?.();
  });
  rig.sizes.observe(element);
}

// Camera, look-around controls, the starting view, focus turns and placing the drawn elements.
const ViewRig = memo(function ViewRig({
  rig,
  sceneId,
  view,
  focusRequest,
  onPose,
}: {
  rig: MutableRefObject<Rig>;
  sceneId: string;
  view: Scene["initialView"];
  focusRequest: FocusRequest | null;
  onPose: (pose: ViewPose) => void;
}) {
  const { camera, gl, invalidate, get } = useThree();
  const perspective = camera as PerspectiveCamera;
  const onPoseRef = useRef(onPose);
  onPoseRef.current = onPose;
  const turn = useRef<{ from: Direction; to: Direction; start: number } | null>(null);

  const report = () => {
    const controls = rig.current.controls;
    if (!controls) return;
    const look = controls.target.clone().sub(perspective.position);
    const { yaw, pitch } = vectorToDirection(look.x, look.y, look.z);
    onPoseRef.current({ yaw, pitch, fov: perspective.fov });
  };

  useEffect(() => {
    const controls = new OrbitControls(perspective, gl.domElement);
    controls.enablePan = false;
    controls.enableDamping = true;
    controls.dampingFactor = 0.08;
    controls.rotateSpeed = -0.45;
    controls.minDistance = LOOK;
    controls.maxDistance = LOOK;
    controls.addEventListener("change", report);
    // Frames are drawn on demand: while the view moves, and when what it shows changes.
    const redraw = () => invalidate();
    controls.addEventListener("change", redraw);
    controls.addEventListener("start", redraw);
    rig.current.camera = perspective;
    rig.current.controls = controls;
    rig.current.invalidate = invalidate;
    return () => {
      controls.removeEventListener("change", report);
      controls.removeEventListener("change", redraw);
      controls.removeEventListener("start", redraw);
      controls.dispose();
      rig.current.controls = null;
    };
    // The controls live as long as the view.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [perspective, gl]);

  useEffect(() => {
    const controls = rig.current.controls;
    if (!controls) return;
    turn.current = null;
    perspective.position.set(0, 0, LOOK);
    const [x, y, z] = directionToVector(view?.yaw ?? 0, view?.pitch ?? 0);
    controls.target.set(x * LOOK, y * LOOK, LOOK + z * LOOK);
    perspective.lookAt(controls.target);
    perspective.fov = view?.fov ?? 75;
    perspective.updateProjectionMatrix();
    controls.update();
    report();
    invalidate();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sceneId, view?.yaw, view?.pitch, view?.fov, perspective]);


  const turnTo = (to: Direction) => {
    const controls = rig.current.controls;
    if (!controls) return;
    const look = controls.target.clone().sub(perspective.position);
    turn.current = { from: vectorToDirection(look.x, look.y, look.z), to: { yaw: to.yaw, pitch: to.pitch }, start: performance.now() };
    invalidate();
  };
  rig.current.turnTo = turnTo;
  useEffect(() => {
    if (focusRequest) turnTo(focusRequest);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focusRequest?.id]);

  const world = useMemo(() => new Vector3(), []);
  const inView = useMemo(() => new Vector3(), []);
  const corner = useMemo(() => new Vector3(), []);
  const middle = useMemo(() => new Vector3(), []);
  // Every drawn element follows its anchor for the camera as it is now; only what changed is written.
  const placeAnchors = () => {
    perspective.updateMatrixWorld();
    // The canvas's size as it is now: the one this component last rendered with can be out of
    // date once the canvas has been resized (say, when the validation list opens below it).
    const { size } = get();
    const unit = planeUnitsPerPixel(size.height);
    // A point of the scene on the screen, or null when it lies behind the camera.
    const toScreen = (point: Vector3): ScreenPoint | null => {
      inView.copy(point).applyMatrix4(perspective.matrixWorldInverse);
      if (inView.z > -0.02) return null;
      point.project(perspective);
      return [((point.x + 1) / 2) * size.width, ((1 - point.y) / 2) * size.height];
    };
    for (const entry of rig.current.anchors.values()) {
      const { direction, element, placement } = entry;
      if (!element) continue;
      if (entry.unit?.of !== direction) entry.unit = { of: direction, vector: directionToVector(direction.yaw, direction.pitch) };
      const [x, y, z] = entry.unit.vector;
      world.set(x * MARKER_RADIUS, y * MARKER_RADIUS + (entry.lift ?? 0), z * MARKER_RADIUS);
      const { width, height } = entry.size ?? { width: 0, height: 0 };
      // How far the element reaches around its anchor on the screen (unknown until measured).
      const reach = (scale: number) => (width > 0 && height > 0 ? Math.max(width, height) * scale + OUTLINE_ROOM : Number.NaN);
      let shown: string | null = null;
      if (placement.kind === "plane") {
        // Far out of the view by its centre, a plane needs no corners worked out.
        const centre = toScreen(middle.copy(world));
        const far = centre && outsideView([centre], reach(distanceScale(perspective.fov, world.distanceTo(perspective.position))), size.width, size.height);
        if (far) shown = PARKED;
        else if (width > 0 && height > 0) {
          const quad = planeCorners([world.x, world.y, world.z], placement.basis, width * unit, height * unit).map((point) =>
            toScreen(corner.set(point[0], point[1], point[2])),
          );
          const corners = quad.every(Boolean) ? (quad as [ScreenPoint, ScreenPoint, ScreenPoint, ScreenPoint]) : null;
          const matrix = corners && quadTransform(width, height, corners);
          if (matrix) shown = outsideView(corners, OUTLINE_ROOM, size.width, size.height) ? PARKED : `matrix3d(${matrix.join(",")})`;
        }
      } else {
        const distance = world.distanceTo(perspective.position);
        const at = toScreen(world);
        if (at) {
          const scale = placement.kind === "sprite" ? distanceScale(perspective.fov, distance) : 1;
          const place = `translate(${at[0].toFixed(1)}px, ${at[1].toFixed(1)}px)`;
          if (outsideView([at], reach(scale), size.width, size.height)) shown = PARKED;
          else if (placement.kind === "sprite") shown = `${place} translate(-50%, -50%) scale(${scale.toFixed(4)})`;
          else shown = `${place} translate(-50%, ${placement.align === "bottom" ? "calc(-100% + 5px)" : "-50%"})`;
        }
      }
      // Only what changed is written. An element behind the camera waits off the screen like one
      // beside the view.
      const next = shown ?? PARKED;
      if (next === entry.shown) continue;
      entry.shown = next;
      element.style.transform = next;
    }
  };
  useFrame(() => {
    const controls = rig.current.controls;
    if (!controls) return;
    if (turn.current) {
      const t = Math.min(1, (performance.now() - turn.current.start) / 500);
      const { yaw, pitch } = slerpDirection(turn.current.from, turn.current.to, easeInOut(t));
      const [x, y, z] = directionToVector(yaw, pitch);
      controls.target.set(perspective.position.x + x * LOOK, perspective.position.y + y * LOOK, perspective.position.z + z * LOOK);
      if (t >= 1) turn.current = null;
      else invalidate();
    }
    // Damping keeps the view gliding for a moment after a drag.
    const gliding = controls.update();
    if (gliding) invalidate();
    // While the camera moves only the pictures follow it (on the GPU); the elements are placed
    // again once it stops.
    if (gliding || turn.current) setMoving(rig.current, true);
    else {
      placeAnchors();
      setMoving(rig.current, false);
    }
  });
  rig.current.place = () => placeAnchors();
  return null;
});

/** The element of `key` looks different (or came, or went): its picture is painted again. */
function repaint(rig: Rig, key: string) {
  rig.pictures?.markDirty(key);
  rig.invalidate?.();
}

function setMoving(rig: Rig, moving: boolean) {
  if (rig.moving === moving) return;
  rig.moving = moving;
  rig.overlay?.toggleAttribute("data-moving", moving);
}

/** Places the elements for the camera as it is now, so they can be pressed where they are drawn. */
function settleAnchors(rig: Rig) {
  rig.place?.();
  setMoving(rig, false);
}

const reducedMotion = () => typeof window !== "undefined" && !!window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;

// A highlight: the area, a soft shadow band and an outline band along its edges; the opacities
// ease toward what selection, hover and the pulse ask for, touching only material values.
const HighlightArea = memo(function HighlightArea({ hotspot, selected, hovered }: { hotspot: Hotspot; selected: boolean; hovered: boolean }) {
  const { invalidate } = useThree();
  const key = JSON.stringify(hotspot.polygon);
  const fill = useMemo(() => highlightFill(hotspot.polygon ?? []), [key]); // eslint-disable-line react-hooks/exhaustive-deps
  const outline = useMemo(() => highlightBand(hotspot.polygon ?? [], 0.32, 0.02), [key]); // eslint-disable-line react-hooks/exhaustive-deps
  const shadow = useMemo(() => highlightBand(hotspot.polygon ?? [], 0.9, 0.01), [key]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => () => fill.dispose(), [fill]);
  useEffect(() => () => outline.dispose(), [outline]);
  useEffect(() => () => shadow.dispose(), [shadow]);
  const materials = useRef<{ fill: Material | null; outline: Material | null; shadow: Material | null }>({ fill: null, outline: null, shadow: null });
  const opacity = useRef({ ...HIGHLIGHT_START });
  const still = useMemo(reducedMotion, []);
  const pulsing = hotspot.pulse === true && !still;
  const state = { selected, hovered, hoverOnly: hotspot.polygonHighlight === "hover", pulse: pulsing };
  // A change of state starts the easing again.
  useEffect(() => invalidate(), [selected, hovered, state.hoverOnly, pulsing, invalidate]);
  useFrame(() => {
    const target = highlightTargets(state, pulseAt(performance.now(), pulsing));
    const next = easeOpacity(opacity.current, target);
    opacity.current = next;
    const { fill: f, outline: o, shadow: s } = materials.current;
    if (f) f.opacity = next.fill;
    if (o) o.opacity = next.outline;
    if (s) s.opacity = next.shadow;
    if (pulsing || !settled(next, target)) invalidate();
  });
  const color = highlightColour(hotspotColor(hotspot));
  return (
    <>
      <mesh geometry={shadow} renderOrder={2}>
        <meshBasicMaterial
          ref={(material: Material | null) => void (materials.current.shadow = material)}
          color="#000000"
          transparent
          opacity={opacity.current.shadow}
          depthTest={false}
          depthWrite={false}
          side={DoubleSide}
        />
      </mesh>
      <mesh geometry={fill} renderOrder={2}>
        <meshBasicMaterial
          ref={(material: Material | null) => void (materials.current.fill = material)}
          color={color}
          transparent
          opacity={opacity.current.fill}
          depthTest={false}
          depthWrite={false}
          side={DoubleSide}
        />
      </mesh>
      <mesh geometry={outline} renderOrder={3}>
        <meshBasicMaterial
          ref={(material: Material | null) => void (materials.current.outline = material)}
          color={selected ? "#ffffff" : color}
          transparent
          opacity={opacity.current.outline}
          depthTest={false}
          depthWrite={false}
          side={DoubleSide}
        />
      </mesh>
    </>
  );
});

type LoadState = "loading" | "ready" | "error";

// The panorama's texture: a video, an image or the generated placeholder; the old one is
// released whenever it is replaced.
function usePanoramaTexture(scene: Scene, panorama: Asset | undefined): { texture: Texture | null; state: LoadState } {
  const source = panorama?.objectUrl || panorama?.dataUrl || "";
  const video = !!panorama && isVideoPanorama(panorama);
  const [result, setResult] = useState<{ texture: Texture | null; state: LoadState }>({ texture: null, state: source ? "loading" : "ready" });
  const placeholderKey = source ? "" : `${scene.id}\n${scene.name}\n${scene.category ?? ""}`;
  useEffect(() => {
    let cancelled = false;
    let texture: Texture | null = null;
    let element: HTMLVideoElement | null = null;
    if (!source) {
      const canvas = document.createElement("canvas");
      drawPlaceholderPanorama(canvas, scene.name, scene.category);
      texture = new CanvasTexture(canvas);
      texture.colorSpace = SRGBColorSpace;
      setResult({ texture, state: "ready" });
    } else if (video) {
      setResult({ texture: null, state: "loading" });
      element = document.createElement("video");
      Object.assign(element, { loop: true, muted: true, playsInline: true, crossOrigin: "anonymous" });
      element.addEventListener("loadeddata", () => {
        if (cancelled || !element) return;
        texture = new VideoTexture(element);
        texture.colorSpace = SRGBColorSpace;
        setResult({ texture, state: "ready" });
        element.play().catch(() => undefined);
      });
      element.addEventListener("error", () => !cancelled && setResult({ texture: null, state: "error" }));
      element.src = source;
    } else {
      setResult({ texture: null, state: "loading" });
      new TextureLoader().load(
        source,
        (loaded) => {
          if (cancelled) return loaded.dispose();
          loaded.colorSpace = SRGBColorSpace;
          loaded.generateMipmaps = false;
          loaded.minFilter = LinearFilter;
          loaded.magFilter = LinearFilter;
          texture = loaded;
          setResult({ texture: loaded, state: "ready" });
        },
        undefined,
        () => !cancelled && setResult({ texture: null, state: "error" }),
      );
    }
    return () => {
      cancelled = true;
      if (element) {
        element.pause();
        element.removeAttribute("src");
        element.load();
      }
      texture?.dispose();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, video, placeholderKey]);
  return result;
}
