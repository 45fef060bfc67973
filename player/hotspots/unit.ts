// The hotspots of the open scene: building, clearing, the per-frame steps, and what choosing one does.
import type * as ThreeModule from "three";
import type { Hotspot, Scene } from "../../model";
import { clamp, easeInOutCubic, shortestYawDelta, sphericalPosition } from "../core/utils";
import { buildHotspotElement, type ElementContext, type HotspotElement } from "./elements";
import { ELEMENT_RADIUS } from "./geometry";
import type { HotspotHost } from "./host";
import { hotspotKind, landmarkHasContent, opensLinkDirectly } from "./kinds";
import { entranceChange, entranceStyleFor, movedEnough, placementFor, revealDelayMs, yawOrderKey, type Placement } from "./layout";
import { safeLinkUrl } from "./links";
import { applyOpacity, buildHotspotObject, disposeHotspotObject, type HotspotObject, type MeshContext, shownInMode } from "./meshes";
import {
  breathing, easeToward, entranceProgress, floorChevron, highlightOpacities, popScale, ringPulse, standingChevron,
} from "./motion";
import { isSharedPicture } from "./pictures";
import { createScenePreview } from "./preview";
import { createSceneSounds } from "./sounds";
import { opacityOf, showInOf } from "./values";

interface ElementEntry extends HotspotElement {
  revealed: boolean;
  placement: Placement | null;
  x: number;
  y: number;
  object: HotspotObject | null;
}

export type Activation = "none" | "inert" | "quiz" | "link" | "navigate" | "wall-video" | "world-panel" | "panel";

const TURN_MS = 420;

/** Each element is centred on its point; a landmark stands on it with its pin's centre there. */
export function anchorTranslate(kind: string, placement: Placement): string {
  const x = placement.left.toFixed(1);
  const y = placement.top.toFixed(1);
  return kind === "landmark" ? `calc(${x}px - 50%) calc(${y}px - 100% + 7px)` : `calc(${x}px - 50%) calc(${y}px - 50%)`;
}

export function createHotspots(host: HotspotHost) {
  let entries: ElementEntry[] = [];
  let objects: HotspotObject[] = [];
  const registered = new Set<HotspotObject>();
  let hoveredPolygon: HotspotObject | null = null;
  let armedId: string | null = null;
  let turn: { fromYaw: number; toYaw: number; fromPitch: number; toPitch: number; startedAt: number } | null = null;
  let projector: ThreeModule.Vector3 | null = null;
  let raycaster: ThreeModule.Raycaster | null = null;

  const preview = createScenePreview(host);
  const sounds = createSceneSounds((hotspot) => host.sourceForAsset(host.assetById(hotspot.assetId)));

  const previewsEnabled = () => host.project.viewer?.hotspotPreview !== false;
  const previewsFor = (hotspot: Hotspot) => previewsEnabled() && hotspot.previewOnHover !== false;
  const iconImage = (hotspot: Hotspot) => (hotspot.iconAssetId ? host.sourceForAsset(host.assetById(hotspot.iconAssetId)) : "");

  const elementContext: ElementContext = {
    iconBodies: host.iconBodies,
    iconImage,
    targetName: (hotspot) => {
      if (hotspot.type !== "navigation") return "";
      const name = host.sceneById(hotspot.targetSceneId)?.name;
      return typeof name === "string" ? name.trim() : "";
    },
  };

  function meshContext(THREE: typeof ThreeModule): MeshContext {
    return {
      THREE,
      iconBodies: host.iconBodies,
      iconImage,
      videoSource: (hotspot) => host.sourceForAsset(host.assetById(hotspot.assetId)),
      maxTextureSize: host.maxTextureSize,
      isRegistered: (object) => registered.has(object),
    };
  }

  // ---- preview ------------------------------------------------------------------------------
  function hideHotspotPreview(): void {
    preview.hideHotspotPreview();
    armedId = null;
  }
  function showHotspotPreview(hotspot: Hotspot, anchor: Element): void {
    preview.showScenePreview(host.sceneById(hotspot.targetSceneId), anchor);
  }

  // ---- building and clearing ----------------------------------------------------------------
  function makeHotspotNode(hotspot: Hotspot): void {
    if (!hotspot || typeof hotspot !== "object") return;
    const kind = hotspotKind(hotspot);
    const THREE = host.THREE();
    const scene = host.tourScene();
    let object: HotspotObject | null = null;
    if (THREE && scene) {
      object = buildHotspotObject(meshContext(THREE), hotspot, kind);
      if (object) {
        scene.add(object.root);
        objects.push(object);
        registered.add(object);
      }
    }
    // A wall video without an address is not built at all, handle included.
    if (kind === "wallVideo" && !object) return;
    const made = buildHotspotElement(hotspot, kind, elementContext);
    const entry: ElementEntry = { ...made, revealed: false, placement: null, x: 0, y: 0, object };
    const showIn = showInOf(hotspot);
    if (showIn !== "all") entry.element.classList.add(showIn === "browser" ? "hs-browser-only" : "hs-vr-only");
    const opacity = opacityOf(hotspot);
    if (opacity < 1) entry.element.style.opacity = String(opacity);
    if (object) applyOpacity(object, opacity);
    if (!entry.skipEntrance) entry.element.classList.add("hs-await");
    wireHotspotNode(entry);
    host.overlay.append(entry.element);
    entries.push(entry);
  }

  function buildHotspots(scene: Scene): void {
    for (const hotspot of Array.isArray(scene?.hotspots) ? scene.hotspots : []) makeHotspotNode(hotspot);
    if (host.isVrActive()) paintVrPictures();
    orderForKeyboard();
  }

  function clearHotspots(): void {
    hideHotspotPreview();
    sounds.stopSceneAudio();
    host.services.closeWorldPanel();
    for (const entry of entries) entry.element.remove();
    entries = [];
    setHoveredPolygon(null);
    for (const object of objects) disposeHotspotObject(object, isSharedPicture);
    objects = [];
    registered.clear();
    turn = null;
  }

  // ---- activation ---------------------------------------------------------------------------
  function toggleWallVideo(hotspot: Hotspot): void {
    const object = objects.find((o) => o.hotspot === hotspot && o.video);
    const video = object?.video;
    if (!video) return;
    if (video.paused) {
      if (hotspot.muted !== true) video.muted = false;
      video.play().catch(() => undefined);
    } else {
      video.pause();
    }
    const entry = entries.find((e) => e.hotspot === hotspot);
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
    });
    element.addEventListener("blur", () => {
      if (entry.kind === "highlight" && hoveredPolygon === entry.object) setHoveredPolygon(null);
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
    const sorted = [...entries].sort((a, b) => yawOrderKey(a.yaw, host.view.yaw) - yawOrderKey(b.yaw, host.view.yaw));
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
    return pick(event, objects.filter((o) => (o.kind === "highlight" || o.kind === "wallVideo") && o.showIn !== "vr" && shownNow(o)));
  }

  function trackHighlightUnderPointer(event: PointerEvent): void {
    const hit = raycastHotspotPolygonAt(event);
    const next = hit?.kind === "highlight" ? hit : null;
    const changed = next !== hoveredPolygon;
    setHoveredPolygon(next);
    host.stage.classList.toggle("over-highlight", hit !== null);
    if (!changed) return;
    const label = next ? entries.find((e) => e.object === next)?.element : undefined;
    if (next && label && next.hotspot.type === "navigation" && previewsFor(next.hotspot)) showHotspotPreview(next.hotspot, label);
    else hideHotspotPreview();
  }

  function activateUnderPointer(event: MouseEvent): void {
    const hit = pick(event, objects.filter((o) => (o.kind === "highlight" || o.kind === "wallVideo" || o.kind === "floorArrow") && shownNow(o)));
    if (hit) activateHotspot(hit.hotspot);
  }

  // ---- per frame ------------------------------------------------------------------------------
  function applyModeVisibility(): void {
    const vr = host.isVrActive();
    for (const object of objects) object.root.visible = shownInMode(object, vr);
  }

  function updateFloorArrows(now: number): void {
    applyModeVisibility();
    for (const object of objects) {
      if (object.kind !== "floorArrow") continue;
      const pointed = (object.mesh.userData.pointedScale ?? 1) > 1.01;
      const held = object.hovered || pointed || host.reducedMotion;
      object.chevrons.forEach((chevron, index) => {
        const flow = floorChevron(now, index, object.chevronSize, object.hotspot.pulse === true, held);
        chevron.material.opacity = flow.opacity * object.opacityFactor;
        chevron.position.z = chevron.userData.restZ - flow.offset;
      });
    }
  }

  function viewDirection(): [number, number, number] {
    const camera = host.camera();
    const THREE = host.THREE();
    if (!camera || !THREE) return sphericalPosition(host.view.yaw, host.view.pitch, 1);
    const v = camera.getWorldDirection(new THREE.Vector3());
    return [v.x, v.y, v.z];
  }

  /** Pictures of the meshes only VR shows are drawn when VR first shows them, not with every scene. */
  function paintVrPictures(): void {
    for (const object of objects) {
      const paint = object.paint;
      if (paint) {
        object.paint = null;
        paint();
      }
    }
  }

  function updateVrHotspotMotion(now: number): void {
    if (!host.isVrActive()) return;
    paintVrPictures();
    const motion = !host.reducedMotion;
    const entrance = motion && entranceStyleFor(host.project.viewer?.hotspotEntrance, host.reducedMotion) !== "off";
    const [vx, vy, vz] = viewDirection();
    let started = 0;
    for (const object of objects) {
      if (object.kind === "highlight" || object.kind === "wallText") continue;
      const target = object.mesh.userData.pointedScale ?? 1;
      object.shownScale = motion ? easeToward(object.shownScale, target, 0.22) : target;
      if (object.kind === "floorArrow") {
        object.mesh.scale.setScalar(object.shownScale);
      } else {
        let pop = 1;
        if (entrance) {
          const p = object.root.getWorldPosition(new (host.THREE()!.Vector3)()).normalize();
          const dot = p.x * vx + p.y * vy + p.z * vz;
          if (!object.entered && dot > 0.72) {
            object.entered = true;
            object.enterStart = now + revealDelayMs(started);
            started += 1;
          } else if (object.entered && dot < 0.45) {
            object.entered = false;
          }
          pop = object.entered ? popScale(entranceProgress(now, object.enterStart)) : 0.001;
        }
        object.mesh.scale.setScalar(object.shownScale * object.depthScale * Math.max(0.001, pop));
      }
      if (!motion) continue;
      const lit = object.kind === "floorRing" || (object.kind === "marker" && object.hotspot.pulse === true);
      for (const ring of object.rings) {
        const pulse = ringPulse(now, ring.offset, lit);
        ring.mesh.scale.setScalar(pulse.scale);
        ring.mesh.material.opacity = pulse.opacity * object.opacityFactor;
      }
      if (object.kind === "standingArrow") {
        object.chevrons.forEach((chevron, index) => {
          const flow = standingChevron(now, index, object.chevronSize);
          chevron.material.opacity = flow.opacity * object.opacityFactor;
          chevron.position.y = chevron.userData.restY + flow.offset;
        });
      }
    }
  }

  function updateHotspotPolygons(now: number): void {
    for (const object of objects) {
      const parts = object.highlight;
      if (!parts) continue;
      let hovered = parts.hovered;
      if (parts.fill.scale.x > 1.001) {
        // A highlight lies on the sphere: being pointed at in VR must not make it grow.
        parts.fill.scale.setScalar(1);
        hovered = true;
      }
      parts.glow = easeToward(parts.glow, hovered ? 1 : 0, 0.22);
      const o = highlightOpacities(parts.glow, breathing(now, parts.pulsing, host.reducedMotion), parts.onlyOnHover);
      parts.fill.material.opacity = o.fill;
      parts.outline.material.opacity = o.outline;
      parts.shadow.material.opacity = o.shadow;
      const label = entries.find((e) => e.object === object);
      if (label && label.element.classList.contains("hovered") !== hovered) label.element.classList.toggle("hovered", hovered);
    }
  }

  function layoutHotspots(): void {
    const camera = host.camera();
    const THREE = host.THREE();
    stepTurn(host.now());
    if (!camera || !THREE || entries.length === 0) return;
    projector ??= new THREE.Vector3();
    camera.updateMatrixWorld();
    const width = host.stage.clientWidth;
    const height = host.stage.clientHeight;
    const style = entranceStyleFor(host.project.viewer?.hotspotEntrance, host.reducedMotion);
    const covered = host.isWelcomeOpen();
    let started = 0;
    for (const entry of entries) {
      const [px, py, pz] = sphericalPosition(entry.yaw, entry.pitch, ELEMENT_RADIUS);
      projector.set(px, py, pz).project(camera);
      const placement = placementFor(projector.x, projector.y, projector.z, width, height);
      entry.x = projector.x;
      entry.y = projector.y;
      const { element } = entry;
      if (movedEnough(entry.placement, placement)) {
        if (!placement.visible) {
          element.classList.add("hs-away");
        } else {
          if (!entry.placement?.visible) element.classList.remove("hs-away");
          // A translation only: the browser moves the element without laying the overlay out again.
          element.style.setProperty("translate", anchorTranslate(entry.kind, placement));
        }
        entry.placement = placement;
      }
      if (entry.skipEntrance) continue;
      if (style === "off") {
        if (!entry.revealed) {
          element.classList.remove("hs-await");
          entry.revealed = true;
        }
        continue;
      }
      const change = entranceChange(entry.revealed, covered, placement, projector.x, projector.y);
      if (change === "reveal") {
        element.classList.remove("hs-await", "hs-reveal-pop", "hs-reveal-fade");
        void element.offsetWidth; // restart the animation
        element.style.setProperty("--reveal-delay", `${revealDelayMs(started)}ms`);
        started += 1;
        element.classList.add(style === "fade" ? "hs-reveal-fade" : "hs-reveal-pop");
        entry.revealed = true;
      } else if (change === "await") {
        element.classList.remove("hs-reveal-pop", "hs-reveal-fade");
        element.classList.add("hs-await");
        entry.revealed = false;
      }
    }
  }

  return {
    makeHotspotNode,
    buildHotspots,
    clearHotspots,
    activateHotspot,
    toggleWallVideo,
    showHotspotPreview,
    showScenePreview: preview.showScenePreview,
    hideHotspotPreview,
    startSceneAudio: sounds.startSceneAudio,
    stopSceneAudio: sounds.stopSceneAudio,
    pauseSceneSoundOf: sounds.pauseSoundOf,
    playingSceneSounds: sounds.playing,
    updateSceneAudio: () => sounds.updateSceneAudio(viewDirection()),
    raycastHotspotPolygonAt,
    setHoveredPolygon,
    trackHighlightUnderPointer,
    activateUnderPointer,
    updateFloorArrows,
    updateVrHotspotMotion,
    updateHotspotPolygons,
    layoutHotspots,
    onKeyDown,
    orderForKeyboard,
    /** For tests and the benchmark: what the open scene holds. */
    inspect: () => ({ entries, objects, hoveredPolygon, armedId }),
  };
}

export type HotspotsUnit = ReturnType<typeof createHotspots>;
