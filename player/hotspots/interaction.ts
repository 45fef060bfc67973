// What choosing a hotspot does, and how pointer, touch and keyboard reach it: element wiring, touch
// arming, hover previews, highlights under the pointer, and keyboard order and focus.
import type * as ThreeModule from "three";
import type { Hotspot } from "../../model";
import { clamp, easeInOutCubic, shortestYawDelta } from "../core/utils";
import type { ElementEntry, SceneHotspots } from "./entries";
import type { HotspotHost } from "./host";
import { hotspotKind, landmarkHasContent, opensLinkDirectly } from "./kinds";
import { yawOrderKey } from "./layout";
import { safeLinkUrl } from "./links";
import { type HotspotObject, shownInMode } from "./meshes";
import type { createScenePreview } from "./preview";

export type Activation = "none" | "inert" | "quiz" | "link" | "navigate" | "wall-video" | "world-panel" | "panel";

const TURN_MS = 420;

/** Focus that came from the keyboard (a browser without the selector counts every focus). */
function focusVisible(element: Element): boolean {
  try {
    return element.matches(":focus-visible");
  } catch {
    return true;
  }
}

export function createInteraction(host: HotspotHost, scene: SceneHotspots, preview: ReturnType<typeof createScenePreview>) {
  let hoveredPolygon: HotspotObject | null = null;
  let armedId: string | null = null;
  let turn: { fromYaw: number; toYaw: number; fromPitch: number; toPitch: number; startedAt: number } | null = null;
  let raycaster: ThreeModule.Raycaster | null = null;

  const previewsEnabled = () => host.project.viewer?.hotspotPreview !== false;
  const previewsFor = (hotspot: Hotspot) => previewsEnabled() && hotspot.previewOnHover !== false;

  // ---- preview ------------------------------------------------------------------------------
  function hideHotspotPreview(): void {
    preview.hideHotspotPreview();
    armedId = null;
  }
  function showHotspotPreview(hotspot: Hotspot, anchor: Element): void {
    preview.showScenePreview(host.sceneById(hotspot.targetSceneId), anchor);
  }

  // ---- activation ---------------------------------------------------------------------------
  function toggleWallVideo(hotspot: Hotspot): void {
    const object = scene.objects().find((o) => o.hotspot === hotspot && o.video);
    const video = object?.video;
    if (!video) return;
    if (video.paused) {
      if (hotspot.muted !== true) video.muted = false;
      video.play().catch(() => undefined);
    } else {
      video.pause();
    }
    const entry = scene.entries().find((e) => e.hotspot === hotspot);
    entry?.element.setAttribute("aria-pressed", video.paused ? "true" : "false");
  }

  function activateHotspot(hotspot: Hotspot | null | undefined): Activation {
    if (!hotspot) return "none";
    const kind = hotspotKind(hotspot);
    if (kind === "landmark" && !landmarkHasContent(hotspot)) return "inert";
    if (host.services.quizTakesChoice(hotspot)) return "quiz";
    const vr = host.isVrActive();
    if (!vr && opensLinkDirectly(hotspot)) {
      host.openWindow(safeLinkUrl(hotspot.linkUrl) as string);
      return "link";
    }
    if (hotspot.type === "navigation") {
      host.services.closeWorldPanel();
      hideHotspotPreview();
      const speed = host.transitionSpeed(hotspot);
      const target = typeof hotspot.targetSceneId === "string" ? hotspot.targetSceneId : "";
      const arrivalView = hotspot.targetView ?? undefined;
      const effect = hotspot.transitionEffect;
      let opening: Promise<void>;
      if (!vr && effect === "zoom") opening = host.runZoomTransition(hotspot);
      else if (!vr && effect === "fade") opening = host.runFadeTransition(target, arrivalView, speed);
      else if (effect === "crossfade") opening = host.openScene(target, { arrivalView, crossfade: speed * 1.4 });
      else opening = host.openScene(target, { arrivalView });
      opening.catch(() => undefined);
      return "navigate";
    }
    if (kind === "wallVideo") {
      toggleWallVideo(hotspot);
      return "wall-video";
    }
    if (vr) {
      host.services.openWorldPanel(hotspot);
      return "world-panel";
    }
    host.services.showPanel(hotspot);
    return "panel";
  }

  // ---- pointer, keyboard and focus ------------------------------------------------------------
  function opensPanelOnHover(entry: ElementEntry): boolean {
    const { hotspot, kind } = entry;
    if (hotspot.type === "navigation" || kind === "wallText" || kind === "wallVideo") return false;
    if (opensLinkDirectly(hotspot)) return false;
    // A hotspot that answers the quiz question is to be clicked: a panel opened by the hover would cover it.
    if (host.services.quizAwaitsHotspot(hotspot)) return false;
    return !(kind === "landmark" && !landmarkHasContent(hotspot));
  }

  function wireHotspotNode(entry: ElementEntry): void {
    const { element, hotspot } = entry;
    let pressedBy: string | null = null;
    element.addEventListener("pointerdown", (event) => {
      // The stage must not start a drag under a hotspot.
      event.stopPropagation();
      pressedBy = event.pointerType;
    });
    element.addEventListener("click", (event) => {
      event.stopPropagation();
      // A click made by keyboard (Enter, Space) has no press before it.
      const touch = pressedBy === "touch";
      pressedBy = null;
      if (hotspot.type === "navigation" && touch && previewsFor(hotspot) && armedId !== hotspot.id) {
        showHotspotPreview(hotspot, element);
        armedId = hotspot.id;
        return;
      }
      hideHotspotPreview();
      activateHotspot(hotspot);
    });
    element.addEventListener("pointerenter", (event) => {
      if (event.pointerType !== "mouse") return;
      if (entry.kind === "highlight" && entry.object) setHoveredPolygon(entry.object);
      if (entry.kind === "floorArrow" && entry.object) {
        entry.object.hovered = true;
        entry.object.mesh.scale.setScalar(1.12);
      }
      if (hotspot.type === "navigation") {
        if (previewsFor(hotspot)) showHotspotPreview(hotspot, element);
      } else if (opensPanelOnHover(entry) && !host.services.isPanelShowing(hotspot.id)) {
        host.services.showPanel(hotspot);
      }
    });
    element.addEventListener("pointerleave", (event) => {
      if (event.pointerType !== "mouse") return;
      if (entry.kind === "highlight" && hoveredPolygon === entry.object) setHoveredPolygon(null);
      if (entry.kind === "floorArrow" && entry.object) {
        entry.object.hovered = false;
        entry.object.mesh.scale.setScalar(1);
      }
      if (hotspot.type === "navigation") hideHotspotPreview();
    });
    element.addEventListener("focus", () => {
      turnToward(entry);
      if (entry.kind === "highlight" && entry.object) setHoveredPolygon(entry.object);
      // The keyboard sees where a hotspot leads as the mouse does, once the view has turned to it.
      if (hotspot.type === "navigation" && previewsFor(hotspot) && focusVisible(element)) {
        window.setTimeout(() => {
          if (document.activeElement === element) showHotspotPreview(hotspot, element);
        }, host.reducedMotion ? 0 : TURN_MS);
      }
    });
    element.addEventListener("blur", () => {
      if (entry.kind === "highlight" && hoveredPolygon === entry.object) setHoveredPolygon(null);
      if (hotspot.type === "navigation") hideHotspotPreview();
    });
  }

  function onScreen(entry: ElementEntry): boolean {
    return Boolean(entry.placement?.visible) && Math.abs(entry.x) < 0.9 && Math.abs(entry.y) < 0.9;
  }

  /** Focus on a hotspot outside the view turns the view to it. */
  function turnToward(entry: ElementEntry): void {
    if (host.isVrActive() || onScreen(entry)) return;
    host.pauseAutoRotate();
    const toPitch = clamp(entry.pitch, -75, 75);
    const toYaw = host.view.yaw + shortestYawDelta(host.view.yaw, entry.yaw);
    if (host.reducedMotion) {
      host.view.yaw = toYaw;
      host.view.pitch = toPitch;
      host.updateCamera();
      return;
    }
    turn = { fromYaw: host.view.yaw, toYaw, fromPitch: host.view.pitch, toPitch, startedAt: host.now() };
  }

  function stepTurn(now: number): void {
    if (!turn) return;
    const t = Math.min(1, (now - turn.startedAt) / TURN_MS);
    const k = easeInOutCubic(t);
    host.view.yaw = turn.fromYaw + (turn.toYaw - turn.fromYaw) * k;
    host.view.pitch = turn.fromPitch + (turn.toPitch - turn.fromPitch) * k;
    host.updateCamera();
    if (t >= 1) turn = null;
  }

  /** Tab order: the view's centre first, then on to the right around the full turn. */
  function orderForKeyboard(): void {
    const sorted = [...scene.entries()].sort((a, b) => yawOrderKey(a.yaw, host.view.yaw) - yawOrderKey(b.yaw, host.view.yaw));
    const inOrder = sorted.every((entry, index) => host.overlay.children[index] === entry.element);
    if (inOrder) return;
    for (const entry of sorted) host.overlay.append(entry.element);
  }

  /** Before Tab moves focus into the hotspots from elsewhere, they are put in order from the current view. */
  function onKeyDown(event: KeyboardEvent): void {
    if (event.key !== "Tab") return;
    const active = document.activeElement;
    if (active && host.overlay.contains(active)) return;
    orderForKeyboard();
  }

  // ---- highlights under the pointer ------------------------------------------------------------
  function setHoveredPolygon(object: HotspotObject | null): void {
    if (hoveredPolygon === object) return;
    if (hoveredPolygon?.highlight) hoveredPolygon.highlight.hovered = false;
    hoveredPolygon = object;
    if (object?.highlight) object.highlight.hovered = true;
    host.stage.classList.toggle("over-highlight", object !== null);
  }

  function pick(event: MouseEvent, candidates: HotspotObject[]): HotspotObject | null {
    const THREE = host.THREE();
    const camera = host.camera();
    const scene = host.tourScene();
    if (!THREE || !camera || !scene || candidates.length === 0) return null;
    const box = host.stage.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0)) return null;
    raycaster ??= new THREE.Raycaster();
    const pointer = new THREE.Vector2(((event.clientX - box.left) / box.width) * 2 - 1, -((event.clientY - box.top) / box.height) * 2 + 1);
    scene.updateMatrixWorld();
    raycaster.setFromCamera(pointer, camera);
    const meshes = candidates.map((o) => o.mesh);
    const hit = raycaster.intersectObjects(meshes, false)[0];
    return hit ? candidates[meshes.indexOf(hit.object as HotspotObject["mesh"])] ?? null : null;
  }

  const shownNow = (object: HotspotObject) => object.root.visible && shownInMode(object, host.isVrActive());

  function raycastHotspotPolygonAt(event: MouseEvent): HotspotObject | null {
    return pick(event, scene.objects().filter((o) => (o.kind === "highlight" || o.kind === "wallVideo") && o.showIn !== "vr" && shownNow(o)));
  }

  function trackHighlightUnderPointer(event: PointerEvent): void {
    const hit = raycastHotspotPolygonAt(event);
    const next = hit?.kind === "highlight" ? hit : null;
    const changed = next !== hoveredPolygon;
    setHoveredPolygon(next);
    host.stage.classList.toggle("over-highlight", hit !== null);
    if (!changed) return;
    const label = next ? scene.entries().find((e) => e.object === next)?.element : undefined;
    if (next && label && next.hotspot.type === "navigation" && previewsFor(next.hotspot)) showHotspotPreview(next.hotspot, label);
    else hideHotspotPreview();
  }

  function activateUnderPointer(event: MouseEvent): void {
    const hit = pick(event, scene.objects().filter((o) => (o.kind === "highlight" || o.kind === "wallVideo" || o.kind === "floorArrow") && shownNow(o)));
    if (hit) activateHotspot(hit.hotspot);
  }

  /** The scene is being left: nothing stays hovered, armed or turning. */
  function reset(): void {
    hideHotspotPreview();
    setHoveredPolygon(null);
    turn = null;
  }

  return {
    activateHotspot,
    toggleWallVideo,
    wireHotspotNode,
    showHotspotPreview,
    hideHotspotPreview,
    setHoveredPolygon,
    raycastHotspotPolygonAt,
    trackHighlightUnderPointer,
    activateUnderPointer,
    stepTurn,
    orderForKeyboard,
    onKeyDown,
    reset,
    state: () => ({ hoveredPolygon, armedId }),
  };
}
