// The interactive 360-degree view of one scene: the panorama on the inside of a sphere, the
// hotspots drawn over it, look-around by dragging, placing by clicking, dragging hotspots and
// highlight corners. Loaded on demand so the editor starts without three.js.
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { Canvas, useFrame, useThree } from "@react-three/fiber";
import {
  CanvasTexture,
  DoubleSide,
  LinearFilter,
  SRGBColorSpace,
  TextureLoader,
  Vector3,
  VideoTexture,
  type PerspectiveCamera,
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
import { HotspotMarker } from "./HotspotMarker";
import { highlightFill, highlightOutline } from "./highlightGeometry";
import { drawPlaceholderPanorama } from "./placeholder";
import { directionAtScreen, insidePolygon, MARKER_RADIUS, PANORAMA_RADIUS } from "./pointerMaths";
import { hotspotColor } from "./markers";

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
  anchors: Map<string, { direction: Direction; element: HTMLElement | null }>;
}

const CLICK_SLOP = 4;
const LOOK = 0.1;

export default function PanoramaViewer(props: PanoramaViewerProps) {
  const { scene, panorama, selectedHotspotId, onPlace } = props;
  const rig = useRef<Rig>({ camera: null, controls: null, element: null, anchors: new Map() });
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  const press = useRef<{ x: number; y: number; moved: boolean } | null>(null);
  const lastCornerPress = useRef<{ at: number; key: string } | null>(null);
  const latest = useRef(props);
  latest.current = props;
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

  const directionOf = (event: { clientX: number; clientY: number }) => {
    const { camera, element } = rig.current;
    return camera && element ? directionAtScreen(camera, element, event.clientX, event.clientY) : null;
  };

  const highlights = scene.hotspots.filter((hotspot) => hotspotShape(hotspot) === "highlight");

  // Presses on the panorama itself: a selected, editable highlight is moved as a whole; the
  // look-around controls do not see that press.
  const onCanvasPressCapture = (event: ReactPointerEvent) => {
    press.current = { x: event.clientX, y: event.clientY, moved: false };
    if (onPlace || !editablePolygon?.polygon) return;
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
    const hit = [...highlights].reverse().find((hotspot) => insidePolygon(at, hotspot.polygon ?? []));
    if (hit) {
      props.onSelect(hit.id);
      props.onActivate(hit);
    }
  };

  const onMarkerPress = (hotspot: Hotspot, event: ReactPointerEvent) => {
    event.stopPropagation();
    press.current = { x: event.clientX, y: event.clientY, moved: false };
    props.onSelect(hotspot.id);
    if (props.onMove && !hotspot.locked) startDrag({ kind: "point", id: hotspot.id, offset: null });
  };
  const onMarkerClick = (hotspot: Hotspot) => {
    if (press.current?.moved) return;
    props.onSelect(hotspot.id);
    props.onActivate(hotspot);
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

  // Where every drawn element is anchored; the frame loop places them.
  const anchors = useMemo(() => {
    const list: { key: string; direction: Direction }[] = [];
    for (const hotspot of scene.hotspots) {
      if (hotspotShape(hotspot) === "highlight" && hotspot.polygon) {
        list.push({ key: `label:${hotspot.id}`, direction: hotspot.position });
      } else list.push({ key: `hotspot:${hotspot.id}`, direction: hotspot.position });
    }
    if (editablePolygon?.polygon) {
      const corners = editablePolygon.polygon;
      corners.forEach((corner, index) => {
        list.push({ key: `corner:${index}`, direction: corner });
        list.push({ key: `edge:${index}`, direction: midpoint(corner, corners[(index + 1) % corners.length]) });
      });
    }
    return list;
  }, [scene.hotspots, editablePolygon]);
  const anchorRef = (key: string, direction: Direction) => (element: HTMLElement | null) => {
    if (element) rig.current.anchors.set(key, { direction, element });
    else rig.current.anchors.delete(key);
  };
  useEffect(() => {
    const keys = new Set(anchors.map((anchor) => anchor.key));
    for (const key of rig.current.anchors.keys()) if (!keys.has(key)) rig.current.anchors.delete(key);
    for (const anchor of anchors) {
      const entry = rig.current.anchors.get(anchor.key);
      if (entry) entry.direction = anchor.direction;
    }
  }, [anchors]);

  const direction = (key: string) => anchors.find((anchor) => anchor.key === key)?.direction ?? { yaw: 0, pitch: 0 };
  const canvasClass = [onPlace ? "placing-hotspot" : "", drag?.kind === "point" ? "dragging-hotspot" : ""].filter(Boolean).join(" ");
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
        onClick={onCanvasClick}
        data-testid="panorama-canvas"
      >
        <Canvas
          className={canvasClass}
          dpr={[1, 1.5]}
          frameloop="demand"
          gl={{ antialias: false, powerPreference: "high-performance", preserveDrawingBuffer: true }}
          camera={{ fov: scene.initialView?.fov ?? 75, near: 0.01, far: 100, position: [0, 0, LOOK] }}
        >
          <ViewRig rig={rig} scene={scene} focusRequest={props.focusRequest} onPose={props.onPose} anchorsVersion={anchors} />
          <mesh scale={[-1, 1, 1]} renderOrder={0}>
            <sphereGeometry args={[PANORAMA_RADIUS, 96, 48]} />
            <meshBasicMaterial map={texture} side={DoubleSide} color={texture ? "#ffffff" : "#1f2933"} />
          </mesh>
          {highlights.map((hotspot) => (
            <HighlightArea key={hotspot.id} hotspot={hotspot} selected={hotspot.id === selectedHotspotId} />
          ))}
        </Canvas>
      </div>
      <div className="panorama-overlay">
        {scene.hotspots.map((hotspot) =>
          hotspotShape(hotspot) === "highlight" ? (
            <span
              key={hotspot.id}
              ref={anchorRef(`label:${hotspot.id}`, direction(`label:${hotspot.id}`))}
              className={`viewer-anchor viewer-hotspot-polygon-label label-${hotspot.labelMode ?? "hover"}${hotspot.id === selectedHotspotId ? " selected" : ""}`}
            >
              {hotspot.label}
            </span>
          ) : (
            <HotspotMarker
              key={hotspot.id}
              anchorRef={anchorRef(`hotspot:${hotspot.id}`, direction(`hotspot:${hotspot.id}`))}
              hotspot={hotspot}
              assets={props.assets}
              selected={hotspot.id === selectedHotspotId}
              onPointerDown={(event) => onMarkerPress(hotspot, event)}
              onClick={() => onMarkerClick(hotspot)}
            />
          ),
        )}
        {editablePolygon?.polygon?.map((_, index) => (
          <span key={`handles-${index}`}>
            <button
              type="button"
              ref={anchorRef(`corner:${index}`, direction(`corner:${index}`))}
              className="viewer-anchor viewer-polygon-corner"
              aria-label={`Corner ${index + 1} - drag to reshape, double-click to remove`}
              title="Drag to reshape - double-click to remove"
              onPointerDown={(event) => onCornerPress(editablePolygon, index, event)}
            />
            <button
              type="button"
              ref={anchorRef(`edge:${index}`, direction(`edge:${index}`))}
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

// Camera, look-around controls, the starting view, focus turns and placing the drawn elements.
function ViewRig({
  rig,
  scene,
  focusRequest,
  onPose,
  anchorsVersion,
}: {
  rig: React.MutableRefObject<Rig>;
  anchorsVersion: unknown;
  scene: Scene;
  focusRequest: FocusRequest | null;
  onPose: (pose: ViewPose) => void;
}) {
  const { camera, gl, size, invalidate } = useThree();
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

  const view = scene.initialView;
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
  }, [scene.id, view?.yaw, view?.pitch, view?.fov, perspective]);

  // New or moved elements are placed by the next frame.
  useEffect(() => invalidate(), [anchorsVersion, invalidate]);

  useEffect(() => {
    const controls = rig.current.controls;
    if (!focusRequest || !controls) return;
    const look = controls.target.clone().sub(perspective.position);
    turn.current = { from: vectorToDirection(look.x, look.y, look.z), to: { yaw: focusRequest.yaw, pitch: focusRequest.pitch }, start: performance.now() };
    invalidate();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focusRequest?.id]);

  const world = useMemo(() => new Vector3(), []);
  const inView = useMemo(() => new Vector3(), []);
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
    if (controls.update()) invalidate();
    perspective.updateMatrixWorld();
    for (const { direction, element } of rig.current.anchors.values()) {
      if (!element) continue;
      const [x, y, z] = directionToVector(direction.yaw, direction.pitch);
      world.set(x * MARKER_RADIUS, y * MARKER_RADIUS, z * MARKER_RADIUS);
      inView.copy(world).applyMatrix4(perspective.matrixWorldInverse);
      if (inView.z >= 0) {
        element.style.visibility = "hidden";
        continue;
      }
      world.project(perspective);
      const left = ((world.x + 1) / 2) * size.width;
      const top = ((1 - world.y) / 2) * size.height;
      element.style.visibility = "";
      element.style.transform = `translate(${left.toFixed(1)}px, ${top.toFixed(1)}px) translate(-50%, -50%)`;
    }
  });
  return null;
}

function HighlightArea({ hotspot, selected }: { hotspot: Hotspot; selected: boolean }) {
  const key = JSON.stringify(hotspot.polygon);
  const fill = useMemo(() => highlightFill(hotspot.polygon ?? []), [key]); // eslint-disable-line react-hooks/exhaustive-deps
  const outline = useMemo(() => highlightOutline(hotspot.polygon ?? []), [key]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => () => fill.dispose(), [fill]);
  useEffect(() => () => outline.dispose(), [outline]);
  const color = hotspotColor(hotspot);
  const hoverOnly = hotspot.polygonHighlight === "hover";
  return (
    <>
      <mesh geometry={fill} renderOrder={2}>
        <meshBasicMaterial color={color} transparent opacity={selected ? 0.3 : hoverOnly ? 0.06 : 0.16} depthTest={false} side={DoubleSide} />
      </mesh>
      <lineLoop geometry={outline} renderOrder={3}>
        <lineBasicMaterial color={selected ? "#ffffff" : color} transparent opacity={selected ? 1 : hoverOnly ? 0.35 : 0.75} depthTest={false} />
      </lineLoop>
    </>
  );
}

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
