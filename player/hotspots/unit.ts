// The hotspots of the open scene: building and clearing them, and their per-frame steps.
import type * as ThreeModule from "three";
import type { Hotspot, Scene } from "../../model";
import { sphericalPosition } from "../core/utils";
import { buildHotspotElement, type ElementContext } from "./elements";
import type { ElementEntry } from "./entries";
import { ELEMENT_RADIUS } from "./geometry";
import type { HotspotHost } from "./host";
import { createInteraction } from "./interaction";
import { hotspotKind } from "./kinds";
import { entranceChange, entranceStyleFor, movedEnough, placementFor, revealDelayMs, type Placement } from "./layout";
import { applyOpacity, buildHotspotObject, disposeHotspotObject, type HotspotObject, type MeshContext, shownInMode } from "./meshes";
import {
  breathing, easeToward, entranceProgress, floorChevron, highlightOpacities, popScale, ringPulse, standingChevron,
} from "./motion";
import { isSharedPicture } from "./pictures";
import { createScenePreview } from "./preview";
import { createSceneSounds } from "./sounds";
import { opacityOf, showInOf } from "./values";

export type { Activation } from "./interaction";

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
  let projector: ThreeModule.Vector3 | null = null;

  const preview = createScenePreview(host);
  const sounds = createSceneSounds((hotspot) => host.sourceForAsset(host.assetById(hotspot.assetId)));

  const interaction = createInteraction(host, { entries: () => entries, objects: () => objects }, preview);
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
    interaction.wireHotspotNode(entry);
    host.overlay.append(entry.element);
    entries.push(entry);
  }

  function buildHotspots(scene: Scene): void {
    for (const hotspot of Array.isArray(scene?.hotspots) ? scene.hotspots : []) makeHotspotNode(hotspot);
    if (host.isVrActive()) paintVrPictures();
    interaction.orderForKeyboard();
  }

  function clearHotspots(): void {
    interaction.reset();
    sounds.stopSceneAudio();
    host.services.closeWorldPanel();
    for (const entry of entries) entry.element.remove();
    entries = [];
    for (const object of objects) disposeHotspotObject(object, isSharedPicture);
    objects = [];
    registered.clear();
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
    interaction.stepTurn(host.now());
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
    activateHotspot: interaction.activateHotspot,
    toggleWallVideo: interaction.toggleWallVideo,
    showHotspotPreview: interaction.showHotspotPreview,
    showScenePreview: preview.showScenePreview,
    hideHotspotPreview: interaction.hideHotspotPreview,
    startSceneAudio: sounds.startSceneAudio,
    stopSceneAudio: sounds.stopSceneAudio,
    pauseSceneSoundOf: sounds.pauseSoundOf,
    playingSceneSounds: sounds.playing,
    updateSceneAudio: () => sounds.updateSceneAudio(viewDirection()),
    raycastHotspotPolygonAt: interaction.raycastHotspotPolygonAt,
    setHoveredPolygon: interaction.setHoveredPolygon,
    trackHighlightUnderPointer: interaction.trackHighlightUnderPointer,
    activateUnderPointer: interaction.activateUnderPointer,
    updateFloorArrows,
    updateVrHotspotMotion,
    updateHotspotPolygons,
    layoutHotspots,
    onKeyDown: interaction.onKeyDown,
    orderForKeyboard: interaction.orderForKeyboard,
    /** For tests and the benchmark: what the open scene holds. */
    inspect: () => ({ entries, objects, ...interaction.state() }),
  };
}

export type HotspotsUnit = ReturnType<typeof createHotspots>;
