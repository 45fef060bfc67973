// The 3D model stage of an information panel: its own small renderer on its own canvas, turned by drag,
// zoomed by wheel and buttons, with a full-screen state, the exploded view and part names on hover.
// Only one such renderer lives at a time: clean-up gives its WebGL context back at once, since browsers
// keep only a few contexts and drop the oldest (the tour's own view) when more are made.
import type * as ThreeModule from "three";
import { Minus, Plus } from "lucide";
import { iconBody, strokeSvg } from "../core/iconMarkup";
import type { ModelRuntime } from "../core/modules";
import { clamp } from "../core/utils";
import { loadModelScene, type ReadDiskMedia } from "./mediaSource";
import { explodeParts, findPartLabel, type ExplodePart } from "./parts";

export interface ModelSyncState {
  rotationX: number;
  rotationY: number;
  zoom: number;
  exploded: boolean;
  fullscreen: boolean;
}

export interface ModelSyncHooks {
  getState(): ModelSyncState;
  setRotation(x?: unknown, y?: unknown): void;
  setZoom(zoom: unknown): void;
  setExploded(exploded: boolean): void;
  setFullscreen(fullscreen: boolean): void;
}

/** A stage element carries its own clean-up and sync hooks while a model shows in it. */
export interface ModelStageElement extends HTMLElement {
  cleanupModel?: () => void;
  vrSyncHooks?: ModelSyncHooks;
}

export interface ModelStageOptions {
  autoRotate?: boolean;
  getModelRuntime(): Promise<ModelRuntime>;
  /** On a page opened from disk, the model's bytes from the package (see PlayerCore.readDiskMedia). */
  readDiskMedia?: ReadDiskMedia;
  /** The panel whose full-screen class follows the stage's (the stage's `#message` when not given). */
  panel?: HTMLElement | null;
}

export const MODEL_LOAD_FAILED = "Could not load this 3D model from the export package.";
export const MODEL_VIEWER_UNAVAILABLE = "Could not start the 3D viewer in this browser.";

const ZOOM_MIN = 1.4;
const ZOOM_MAX = 8;
const PITCH_LIMIT = 1.2;

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function button(className: string, text: string): HTMLButtonElement {
  const node = element("button", className, text);
  node.type = "button";
  return node;
}

/** Frees what a loaded model holds on the GPU: geometries, materials and their textures. */
export function disposeObject(root: ThreeModule.Object3D): void {
  root.traverse((object) => {
    const mesh = object as ThreeModule.Mesh;
    mesh.geometry?.dispose?.();
    const materials = Array.isArray(mesh.material) ? mesh.material : mesh.material ? [mesh.material] : [];
    for (const material of materials) {
      for (const value of Object.values(material)) {
        if (value && typeof value === "object" && (value as ThreeModule.Texture).isTexture) (value as ThreeModule.Texture).dispose();
      }
      material.dispose();
    }
  });
}

export function cleanupModelStage(stage: HTMLElement | null | undefined): void {
  (stage as ModelStageElement | null | undefined)?.cleanupModel?.();
}

function showEmpty(stage: HTMLElement, message: string): void {
  stage.replaceChildren(element("div", "model-empty", message));
}

export async function renderModelStage(stage: HTMLElement | null, address: string, options: ModelStageOptions): Promise<void> {
  if (!stage || !address) return;
  const host = stage as ModelStageElement;
  cleanupModelStage(host);
  host.classList.remove("fullscreen");
  const panel = options.panel ?? host.closest<HTMLElement>("#message");

  const canvas = element("canvas", "model-canvas");
  // The model turns from the keyboard too: the canvas takes focus and the arrow keys.
  canvas.tabIndex = 0;
  canvas.setAttribute("role", "img");
  canvas.setAttribute("aria-label", "3D model. Drag or use the arrow keys to turn it");
  const fullscreenButton = button("model-fullscreen", "Full screen");
  const hint = element("div", "model-hint", "Drag to rotate, scroll to zoom");
  const explode = element("div", "model-explode");
  explode.hidden = true;
  const explodeToggle = button("model-explode-toggle", "Show exploded view");
  const explodeHint = element("div", "model-explode-hint", "Hover over a part to see its name");
  explodeHint.hidden = true;
  explode.append(explodeToggle, explodeHint);
  const tooltip = element("div", "model-part-tooltip");
  tooltip.hidden = true;
  tooltip.setAttribute("role", "status");
  const zoom = element("div", "model-zoom");
  const zoomIn = button("model-zoom-in", "");
  const zoomOut = button("model-zoom-out", "");
  for (const [node, label, icon] of [[zoomIn, "Zoom in", Plus], [zoomOut, "Zoom out", Minus]] as const) {
    node.title = label;
    node.setAttribute("aria-label", label);
    node.innerHTML = strokeSvg(iconBody(icon));
  }
  zoom.append(zoomIn, zoomOut);
  host.replaceChildren(canvas, fullscreenButton, hint, explode, tooltip, zoom);

  // Everything the stage starts is undone here, whenever the panel closes or is replaced.
  const listeners = new AbortController();
  let closed = false;
  let frameId = 0;
  let renderer: ThreeModule.WebGLRenderer | null = null;
  let model: ThreeModule.Object3D | null = null;
  const cleanup = () => {
    if (closed) return;
    closed = true;
    cancelAnimationFrame(frameId);
    listeners.abort();
    if (host.cleanupModel === cleanup) {
      delete host.cleanupModel;
      delete host.vrSyncHooks;
    }
    if (model) disposeObject(model);
    if (renderer) {
      renderer.setAnimationLoop(null);
      renderer.dispose();
      renderer.forceContextLoss();
      renderer = null;
    }
  };
  host.cleanupModel = cleanup;

  let runtime: ModelRuntime;
  try {
    runtime = await options.getModelRuntime();
  } catch {
    if (!closed) {
      cleanup();
      showEmpty(host, MODEL_VIEWER_UNAVAILABLE);
    }
    return;
  }
  if (closed) return;
  const { THREE, GLTFLoader } = runtime;
  try {
    renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: false });
  } catch {
    cleanup();
    showEmpty(host, MODEL_VIEWER_UNAVAILABLE);
    return;
  }
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.5));
  renderer.setClearColor("#111827", 1);
  const scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xffffff, 0x334155, 1.8));
  const key = new THREE.DirectionalLight(0xffffff, 2.4);
  key.position.set(3, 4, 5);
  const fill = new THREE.DirectionalLight(0xffffff, 0.7);
  fill.position.set(-4, 2, -3);
  scene.add(key, fill);
  const camera = new THREE.PerspectiveCamera(42, 1, 0.01, 100);
  camera.position.set(0, 0.35, 3.4);
  const root = new THREE.Group();
  scene.add(root);
  const raycaster = new THREE.Raycaster();

  let parts: ExplodePart[] = [];
  let exploded = false;
  let loaded = false;
  let drag: { x: number; y: number; yaw: number; pitch: number; id: number } | null = null;

  function setFullscreen(on: boolean): void {
    host.classList.toggle("fullscreen", on);
    panel?.classList.toggle("model-fullscreen-open", on);
    fullscreenButton.textContent = on ? "Cancel" : "Full screen";
  }
  function setExploded(on: boolean): void {
    exploded = on;
    explodeToggle.textContent = on ? "Show assembled view" : "Show exploded view";
    explodeToggle.setAttribute("aria-pressed", String(on));
    explodeHint.hidden = !on;
    if (!on) tooltip.hidden = true;
  }
  const setZoom = (z: number) => {
    camera.position.z = clamp(z, ZOOM_MIN, ZOOM_MAX);
  };

  const signal = listeners.signal;
  canvas.addEventListener("pointerdown", (event) => {
    drag = { x: event.clientX, y: event.clientY, yaw: root.rotation.y, pitch: root.rotation.x, id: event.pointerId };
    tooltip.hidden = true;
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch {
      // the pointer may be gone already
    }
  }, { signal });
  canvas.addEventListener("pointermove", (event) => {
    if (drag && drag.id === event.pointerId) {
      root.rotation.y = drag.yaw + (event.clientX - drag.x) * 0.01;
      root.rotation.x = clamp(drag.pitch + (event.clientY - drag.y) * 0.008, -PITCH_LIMIT, PITCH_LIMIT);
      return;
    }
    if (!exploded || parts.length === 0) return;
    const box = canvas.getBoundingClientRect();
    const pointer = new THREE.Vector2(((event.clientX - box.left) / Math.max(1, box.width)) * 2 - 1, -((event.clientY - box.top) / Math.max(1, box.height)) * 2 + 1);
    raycaster.setFromCamera(pointer, camera);
    const label = findPartLabel(raycaster.intersectObject(root, true)[0]?.object);
    tooltip.hidden = label === null;
    if (label !== null) {
      tooltip.textContent = label;
      const stageBox = host.getBoundingClientRect();
      tooltip.style.left = `${event.clientX - stageBox.left + 14}px`;
      tooltip.style.top = `${event.clientY - stageBox.top + 14}px`;
    }
  }, { signal });
  const endDrag = (event: PointerEvent) => {
    if (drag?.id !== event.pointerId) return;
    drag = null;
    try {
      if (canvas.hasPointerCapture(event.pointerId)) canvas.releasePointerCapture(event.pointerId);
    } catch {
      // nothing to release
    }
  };
  canvas.addEventListener("pointerup", endDrag, { signal });
  canvas.addEventListener("pointercancel", endDrag, { signal });
  canvas.addEventListener("pointerleave", () => {
    if (!drag) tooltip.hidden = true;
  }, { signal });
  canvas.addEventListener("keydown", (event) => {
    const turns: Record<string, [number, number]> = { ArrowLeft: [0, -0.15], ArrowRight: [0, 0.15], ArrowUp: [-0.1, 0], ArrowDown: [0.1, 0] };
    const turn = turns[event.key];
    if (!turn) return;
    // The arrows turn the model, not the tour's view behind the panel.
    event.preventDefault();
    event.stopPropagation();
    root.rotation.x = clamp(root.rotation.x + turn[0], -PITCH_LIMIT, PITCH_LIMIT);
    root.rotation.y += turn[1];
  }, { signal });
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    setZoom(camera.position.z + Math.sign(event.deltaY) * 0.25);
  }, { passive: false, signal });
  for (const [node, step] of [[zoomIn, -0.4], [zoomOut, 0.4]] as const) {
    node.addEventListener("click", (event) => {
      event.stopPropagation();
      setZoom(camera.position.z + step);
    }, { signal });
  }
  fullscreenButton.addEventListener("click", () => setFullscreen(!host.classList.contains("fullscreen")), { signal });
  explodeToggle.addEventListener("click", () => setExploded(!exploded), { signal });

  host.vrSyncHooks = {
    getState: () => ({ rotationX: root.rotation.x, rotationY: root.rotation.y, zoom: camera.position.z, exploded, fullscreen: host.classList.contains("fullscreen") }),
    setRotation: (x, y) => {
      if (typeof x === "number" && Number.isFinite(x)) root.rotation.x = clamp(x, -PITCH_LIMIT, PITCH_LIMIT);
      if (typeof y === "number" && Number.isFinite(y)) root.rotation.y = y;
    },
    setZoom: (z) => {
      if (typeof z === "number" && Number.isFinite(z)) setZoom(z);
    },
    setExploded: (on) => {
      if (Boolean(on) !== exploded && parts.length > 0) setExploded(Boolean(on));
    },
    setFullscreen: (on) => {
      if (Boolean(on) !== host.classList.contains("fullscreen")) setFullscreen(Boolean(on));
    },
  };

  let drawnWidth = 0;
  let drawnHeight = 0;
  const frame = () => {
    if (closed || !renderer) return;
    const box = host.getBoundingClientRect();
    const width = Math.max(1, Math.floor(box.width));
    const height = Math.max(1, Math.floor(box.height));
    if (width !== drawnWidth || height !== drawnHeight) {
      drawnWidth = width;
      drawnHeight = height;
      renderer.setSize(width, height, false);
      camera.aspect = width / height;
      camera.updateProjectionMatrix();
    }
    if (options.autoRotate !== false && loaded && !drag && !exploded) root.rotation.y += 0.006;
    for (const part of parts) {
      const goal = exploded ? { x: part.base.x + part.offset.x, y: part.base.y + part.offset.y, z: part.base.z + part.offset.z } : part.base;
      const p = part.object.position;
      p.set(p.x + (goal.x - p.x) * 0.12, p.y + (goal.y - p.y) * 0.12, p.z + (goal.z - p.z) * 0.12);
    }
    renderer.render(scene, camera);
    frameId = requestAnimationFrame(frame);
  };
  frameId = requestAnimationFrame(frame);

  let loadedModel: ThreeModule.Object3D;
  try {
    loadedModel = await loadModelScene(GLTFLoader, address, options.readDiskMedia);
  } catch {
    if (!closed) {
      cleanup();
      showEmpty(host, MODEL_LOAD_FAILED);
    }
    return;
  }
  // A model that arrives after its stage closed is never shown: its GPU memory goes at once.
  if (closed) {
    disposeObject(loadedModel);
    return;
  }
  const box = new THREE.Box3().setFromObject(loadedModel);
  const size = box.getSize(new THREE.Vector3());
  const centre = box.getCenter(new THREE.Vector3());
  const largest = Math.max(size.x, size.y, size.z) || 1;
  const scale = 2.4 / largest;
  // Parts explode in the model's own units, before it is scaled into the stage.
  parts = explodeParts(loadedModel, largest * 0.16);
  loadedModel.scale.setScalar(scale);
  loadedModel.position.copy(centre.multiplyScalar(-scale));
  root.add(loadedModel);
  model = loadedModel;
  loaded = true;
  camera.position.set(0, 0.35, 3.4);
  explode.hidden = parts.length < 2;
}
