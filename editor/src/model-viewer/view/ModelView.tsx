// The three.js part of the 3D model viewer: the canvas with its camera, lights and orbit
// controls, the loaded model (`ModelAssetObject`) and the overlays around it. Loaded on demand.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Canvas, useFrame, useThree, type ThreeEvent } from "@react-three/fiber";
import { Spherical, Vector3, type Camera, type Object3D, type PerspectiveCamera } from "three";
import { OrbitControls } from "three/examples/jsm/controls/OrbitControls.js";
import { Layers, Maximize, MousePointer2, Rotate3d } from "lucide-react";
import { autoRotation, planExplosion, stepExplosion } from "../explode";
import { frameModel } from "../framing";
import { partLabel } from "../labels";
import { holdModel, releaseModel } from "../modelCache";
import { ModelLoading, ModelUnavailable, type ModelViewProps } from "../ModelViewSlot";

export interface HoveredPart {
  label: string;
  x: number;
  y: number;
}

export default function ModelView({ source, label, compact, className, onOpenFullscreen }: ModelViewProps) {
  const [status, setStatus] = useState<"loading" | "ready" | "failed">("loading");
  const [explodable, setExplodable] = useState(false);
  const [exploded, setExploded] = useState(false);
  const [hovered, setHovered] = useState<HoveredPart | null>(null);
  const container = useRef<HTMLDivElement>(null);
  const rig = useRef<Rig>({ controls: null, camera: null });
  const interactive = !compact && explodable && exploded;
  const reducedMotion = usePrefersReducedMotion();
  const visible = useOnScreen(container, status !== "failed");

  useEffect(() => {
    if (!interactive) setHovered(null);
  }, [interactive]);

  const onHover = useCallback((part: HoveredPart | null) => setHovered(part), []);
  const onSettled = useCallback((state: string, positions: string) => {
    container.current?.setAttribute("data-explosion", state);
    container.current?.setAttribute("data-part-positions", positions);
  }, []);

  if (status === "failed") return <ModelUnavailable className={className} compact={compact} />;
  const rotation = autoRotation(compact, exploded, reducedMotion);

  return (
    <div
      ref={container}
      className={`model-viewer${compact ? " compact" : ""}${className ? ` ${className}` : ""}`}
      role="group"
      aria-label={`3D model viewer for ${label}`}
      aria-busy={status === "loading"}
      data-state={status}
      onPointerLeave={() => setHovered(null)}
      tabIndex={compact ? undefined : 0}
      aria-keyshortcuts={compact ? undefined : "ArrowLeft ArrowRight ArrowUp ArrowDown + -"}
      onKeyDown={(event) => {
        if (compact || event.target !== event.currentTarget) return;
        if (turnWithKey(rig.current, event.key)) event.preventDefault();
      }}
    >
      <Canvas
        className="model-viewer-canvas"
        dpr={[1, 1.5]}
        // Out of sight (scrolled away in a long list), the view stops drawing.
        frameloop={visible ? "always" : "never"}
        gl={{ antialias: true, alpha: true }}
        camera={{ position: [0, 0.7, 3.2], fov: 42, near: 0.01, far: 100 }}
      >
        <ambientLight intensity={0.9} />
        <directionalLight intensity={1.25} position={[3, 4, 5]} />
        <directionalLight intensity={0.45} position={[-4, 2, -3]} />
        <ModelControls rig={rig} autoRotate={rotation.enabled} speed={rotation.speed} />
        <ModelAssetObject
          source={source}
          exploded={exploded}
          hoverable={interactive}
          onLoaded={() => setStatus("ready")}
          onFailed={() => setStatus("failed")}
          onExplodable={setExplodable}
          onHoverPart={onHover}
          onSettled={onSettled}
        />
      </Canvas>
      {status === "loading" && <ModelLoading compact={compact} className="model-viewer-loading" />}
      {onOpenFullscreen && (
        <button
          type="button"
          className="model-viewer-button model-viewer-fullscreen"
          aria-label="Full screen"
          title="Full screen"
          onClick={() => onOpenFullscreen(label, source)}
        >
          <Maximize size={15} aria-hidden="true" />
          {!compact && <span>Full screen</span>}
        </button>
      )}
      {!compact && status === "ready" && (
        <div className="model-viewer-footer">
          <p className="model-viewer-hint">
            {exploded && explodable ? <MousePointer2 size={14} aria-hidden="true" /> : <Rotate3d size={14} aria-hidden="true" />}
            {exploded && explodable ? "Hover over a part to see its name" : "Drag to rotate, scroll to zoom"}
          </p>
          {explodable && (
            <button type="button" className="model-viewer-button model-viewer-explode" onClick={() => setExploded((value) => !value)}>
              <Layers size={15} aria-hidden="true" />
              {exploded ? "Show assembled view" : "Show exploded view"}
            </button>
          )}
        </div>
      )}
      {interactive &&
        hovered &&
        createPortal(
          <div className="model-viewer-part-tooltip" role="status" style={{ left: hovered.x + 14, top: hovered.y + 14 }}>
            <strong>{hovered.label}</strong>
          </div>,
          document.body,
        )}
    </div>
  );
}

const REDUCED_MOTION = "(prefers-reduced-motion: reduce)";

function usePrefersReducedMotion(): boolean {
  const [reduced, setReduced] = useState(() => typeof matchMedia === "function" && matchMedia(REDUCED_MOTION).matches);
  useEffect(() => {
    if (typeof matchMedia !== "function") return;
    const query = matchMedia(REDUCED_MOTION);
    const changed = () => setReduced(query.matches);
    changed();
    query.addEventListener("change", changed);
    return () => query.removeEventListener("change", changed);
  }, []);
  return reduced;
}

function useOnScreen(element: { current: HTMLElement | null }, mounted: boolean): boolean {
  const [visible, setVisible] = useState(true);
  useEffect(() => {
    const target = element.current;
    if (!mounted || !target || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => setVisible(entries.some((entry) => entry.isIntersecting)));
    observer.observe(target);
    return () => observer.disconnect();
  }, [element, mounted]);
  return visible;
}

interface Rig {
  controls: OrbitControls | null;
  camera: Camera | null;
}

const KEY_TURN = Math.PI / 12;
const MIN_DISTANCE = 0.8;
const MAX_DISTANCE = 8;

// The keyboard's way to do what dragging and scrolling do: arrows turn the model, + and - zoom.
function turnWithKey({ controls, camera }: Rig, key: string): boolean {
  if (!controls || !camera) return false;
  const offset = camera.position.clone().sub(controls.target);
  const around = new Spherical().setFromVector3(offset);
  if (key === "ArrowLeft") around.theta -= KEY_TURN;
  else if (key === "ArrowRight") around.theta += KEY_TURN;
  else if (key === "ArrowUp") around.phi -= KEY_TURN;
  else if (key === "ArrowDown") around.phi += KEY_TURN;
  else if (key === "+" || key === "=") around.radius *= 0.85;
  else if (key === "-" || key === "_") around.radius /= 0.85;
  else return false;
  around.phi = Math.min(Math.max(around.phi, 0.05), Math.PI - 0.05);
  around.radius = Math.min(Math.max(around.radius, MIN_DISTANCE), MAX_DISTANCE);
  camera.position.setFromSpherical(around).add(controls.target);
  controls.update();
  return true;
}

// Orbit controls around the origin: no panning, damped, 0.8 to 8 away, turning on its own when asked.
function ModelControls({ rig, autoRotate, speed }: { rig: { current: Rig }; autoRotate: boolean; speed: number }) {
  const camera = useThree((state) => state.camera);
  const element = useThree((state) => state.gl.domElement);
  const current = useRef<OrbitControls | null>(null);
  const turning = useRef({ autoRotate, speed });
  turning.current = { autoRotate, speed };
  useEffect(() => {
    const controls = new OrbitControls(camera, element);
    controls.enablePan = false;
    controls.enableDamping = true;
    controls.minDistance = MIN_DISTANCE;
    controls.maxDistance = MAX_DISTANCE;
    controls.target.set(0, 0, 0);
    controls.autoRotate = turning.current.autoRotate;
    controls.autoRotateSpeed = turning.current.speed;
    controls.update();
    current.current = controls;
    rig.current.controls = controls;
    rig.current.camera = camera;
    return () => {
      controls.dispose();
      current.current = null;
      rig.current.controls = null;
      rig.current.camera = null;
    };
  }, [camera, element, rig]);
  useEffect(() => {
    if (!current.current) return;
    current.current.autoRotate = autoRotate;
    current.current.autoRotateSpeed = speed;
  }, [autoRotate, speed]);
  // A view taller than wide (a phone, a narrow panel) widens its field so the model still fits
  // across; the usual view keeps the vertical field of 42 degrees.
  const aspect = useThree((state) => state.size.width / Math.max(state.size.height, 1));
  useEffect(() => {
    const perspective = camera as PerspectiveCamera;
    if (!perspective.isPerspectiveCamera) return;
    perspective.zoom = Math.min(1, Math.max(aspect, 0.3));
    perspective.updateProjectionMatrix();
  }, [camera, aspect]);
  useFrame((_, delta) => current.current?.update(delta));
  return null;
}

export interface ModelAssetObjectProps {
  source: string;
  exploded: boolean;
  /** Whether pointer moves report part names (the large view of an exploded model). */
  hoverable: boolean;
  onLoaded?: () => void;
  onFailed?: () => void;
  onExplodable: (explodable: boolean) => void;
  onHoverPart: (part: HoveredPart | null) => void;
  /** Told where the parts are each time they come to rest: "assembled" or "exploded", and their positions. */
  onSettled?: (state: string, positions: string) => void;
}

/** The loaded model: its own framed copy of the cached file, pulled apart while `exploded`. */
export function ModelAssetObject({ source, exploded, hoverable, onLoaded, onFailed, onExplodable, onHoverPart, onSettled }: ModelAssetObjectProps) {
  const [model, setModel] = useState<Object3D | null>(null);
  const callbacks = useRef({ onLoaded, onFailed, onExplodable, onHoverPart, onSettled });
  callbacks.current = { onLoaded, onFailed, onExplodable, onHoverPart, onSettled };

  useEffect(() => {
    let current = true;
    holdModel(source).then(
      (loaded) => {
        if (!current) return;
        setModel(loaded);
        callbacks.current.onLoaded?.();
      },
      () => {
        if (current) callbacks.current.onFailed?.();
      },
    );
    return () => {
      current = false;
      releaseModel(source);
    };
  }, [source]);

  // The cached model stays untouched; this view moves the parts of its own copy (geometries and
  // materials are shared and released with the cached model).
  const view = useMemo(() => {
    if (!model) return null;
    const copy = model.clone(true);
    return { copy, framing: frameModel(copy), plan: planExplosion(copy) };
  }, [model]);

  useEffect(() => {
    if (view) callbacks.current.onExplodable(!!view.plan);
  }, [view]);
  useEffect(() => () => callbacks.current.onHoverPart(null), []);

  const moving = useRef(true);
  useEffect(() => {
    moving.current = true;
  }, [exploded, view]);

  useFrame((_, delta) => {
    if (!view || !moving.current) return;
    moving.current = view.plan ? stepExplosion(view.plan, exploded, delta) : false;
    if (!moving.current) callbacks.current.onSettled?.(exploded && view.plan ? "exploded" : "assembled", describeParts(view.copy, view.plan));
  });

  if (!view) return null;
  const report = (event: ThreeEvent<PointerEvent>) => {
    if (!hoverable) return;
    event.stopPropagation();
    const name = partLabel(event.object);
    callbacks.current.onHoverPart(name ? { label: name, x: event.nativeEvent.clientX, y: event.nativeEvent.clientY } : null);
  };
  return (
    <group scale={view.framing.scale} position={view.framing.position}>
      <primitive
        object={view.copy}
        dispose={null}
        onPointerMove={report}
        onPointerLeave={() => hoverable && callbacks.current.onHoverPart(null)}
      />
    </group>
  );
}

// Where each part is in the view, for whoever watches the view from outside (the browser tests).
function describeParts(root: Object3D, plan: ReturnType<typeof planExplosion>): string {
  if (!plan) return "[]";
  root.updateWorldMatrix(true, true);
  const at = new Vector3();
  return JSON.stringify(
    plan.parts.map((part) => {
      part.object.getWorldPosition(at);
      return { label: partLabel(part.object), layer: part.layer, x: round(at.x), y: round(at.y), z: round(at.z) };
    }),
  );
}

const round = (value: number) => Math.round(value * 1e4) / 1e4;
