// The 3D part of each kind: what a VR visitor sees and points at, and on flat screens the floor arrows,
// highlights and wall videos. Pictures drawn later are attached only while their mesh is registered.
import type * as ThreeModule from "three";
import type { Hotspot } from "../../model";
import { finiteOr } from "../core/utils";
import { readableTextOn } from "../core/utils";
import { floorPointFor, highlightColour, placeAtRoomDepth, polygonFillTriangles, polygonRibbonTriangles, sphereGeometry, unwrapPolygon, VR_DEPTH_SCALE, VR_HOTSPOT_DEPTH } from "./geometry";
import { sphericalPosition } from "../core/utils";
import { hotspotColour, landmarkPoleHeight, wallTextBackgroundOpacity, wallTextColour, wallTextOf, wallTextSize } from "./elements";
import { iconSvg } from "./icons";
import { hotspotIconName, type HotspotKind, trimmedLabel } from "./kinds";
import {
  createHotspotSpriteTexture, createLandmarkTexture, createWallTextTexture, floorChevronTexture, standingChevronTexture,
} from "./pictures";
import { isHexColour, markerShapeOf, markerSize, roundedSize, showInOf } from "./values";

type Three = typeof ThreeModule;
type Mesh = ThreeModule.Mesh<ThreeModule.BufferGeometry, ThreeModule.MeshBasicMaterial>;

export interface HighlightParts {
  fill: Mesh;
  outline: Mesh;
  shadow: Mesh;
  hovered: boolean;
  glow: number;
  onlyOnHover: boolean;
  pulsing: boolean;
}

/** A mesh that stands for a hotspot, with what the per-frame steps and clean-up need. */
export interface HotspotObject {
  hotspot: Hotspot;
  kind: HotspotKind;
  /** What gets pointed at (a highlight's fill, a floor arrow's plate). */
  mesh: Mesh;
  /** What was added to the tour scene (the whole group for highlights and floor kinds). */
  root: ThreeModule.Object3D;
  showIn: "browser" | "vr" | "all";
  opacityFactor: number;
  depthScale: number;
  shownScale: number;
  rings: Array<{ mesh: Mesh; offset: number }>;
  chevrons: Mesh[];
  /** Size unit of the chevrons (standing p, floor s). */
  chevronSize: number;
  highlight: HighlightParts | null;
  video: HTMLVideoElement | null;
  hovered: boolean;
  entered: boolean;
  enterStart: number;
  /** Draws the picture of a mesh seen only in VR; run once, when VR first shows it. */
  paint: (() => void) | null;
}

export interface MeshContext {
  THREE: Three;
  iconBodies: Readonly<Record<string, string>>;
  iconImage(hotspot: Hotspot): string;
  videoSource(hotspot: Hotspot): string;
  maxTextureSize(): number;
  /** Whether the object is still one of the open scene's; pictures that come late check it. */
  isRegistered(object: HotspotObject): boolean;
}

const DEG = Math.PI / 180;

function basic(THREE: Three, options: ThreeModule.MeshBasicMaterialParameters): ThreeModule.MeshBasicMaterial {
  return new THREE.MeshBasicMaterial({ side: THREE.DoubleSide, ...options });
}

function record(hotspot: Hotspot, kind: HotspotKind, mesh: Mesh, root: ThreeModule.Object3D): HotspotObject {
  mesh.userData.hotspot = hotspot;
  mesh.userData.pointedScale = 1;
  return {
    hotspot, kind, mesh, root,
    showIn: showInOf(hotspot),
    opacityFactor: 1,
    depthScale: typeof mesh.userData.depthScale === "number" ? mesh.userData.depthScale : 1,
    shownScale: 1,
    rings: [], chevrons: [], chevronSize: 1,
    highlight: null, video: null,
    hovered: false, entered: false, enterStart: 0,
    paint: null,
  };
}

/** Attaches a late picture, or releases it when its mesh has left the scene meanwhile. */
function attachLater<T extends { texture: ThreeModule.Texture } | ThreeModule.Texture>(
  ctx: MeshContext, object: HotspotObject, picture: Promise<T | null>, apply: (made: T) => void,
): void {
  picture.then(
    (made) => {
      if (!made) return;
      if (!ctx.isRegistered(object)) {
        ("texture" in made ? made.texture : (made as ThreeModule.Texture)).dispose();
        return;
      }
      apply(made);
    },
    () => undefined,
  );
}

function marker(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const colour = hotspotColour(hotspot);
  const radius = markerSize(hotspot) / 225;
  const mesh = new THREE.Mesh(new THREE.CircleGeometry(radius, 32), basic(THREE, { color: colour, transparent: true, opacity: 0.96 }));
  const { yaw, pitch } = position(hotspot);
  placeAtRoomDepth(mesh, yaw, pitch);
  const object = record(hotspot, "marker", mesh, mesh);
  if (hotspot.pulse === true) {
    const offsets = hotspot.pulseStyle === "ripple" ? [0, 0.5] : [0];
    for (const offset of offsets) {
      const ring = new THREE.Mesh(
        new THREE.RingGeometry(radius * 1.02, radius * 1.16, 48),
        basic(THREE, { color: colour, transparent: true, opacity: 0 }),
      );
      ring.position.z = -0.002;
      mesh.add(ring);
      object.rings.push({ mesh: ring, offset });
    }
  }
  const shape = markerShapeOf(hotspot);
  object.paint = () =>
    attachLater(
      ctx, object,
      createHotspotSpriteTexture(THREE, {
        shape, colour, picture: ctx.iconImage(hotspot), icon: iconSvg(ctx.iconBodies, hotspotIconName(hotspot), "#ffffff"),
      }),
      (texture) => {
        mesh.material.color.set("#ffffff");
        mesh.material.map = texture;
        mesh.material.needsUpdate = true;
      },
    );
  return object;
}

function position(hotspot: Hotspot): { yaw: number; pitch: number } {
  const p = (hotspot.position ?? {}) as Partial<Hotspot["position"]>;
  return { yaw: finiteOr(p.yaw, 0), pitch: finiteOr(p.pitch, 0) };
}

function landmark(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(1, 1), basic(THREE, { transparent: true, opacity: 0, depthWrite: false }));
  mesh.renderOrder = 6;
  const { yaw, pitch } = position(hotspot);
  placeAtRoomDepth(mesh, yaw, pitch);
  const object = record(hotspot, "landmark", mesh, mesh);
  const colour = hotspotColour(hotspot);
  const card = isHexColour(hotspot.callout?.cardColor) ? (hotspot.callout!.cardColor as string) : colour;
  const ink = readableTextOn(card);
  object.paint = () => attachLater(
    ctx, object,
    createLandmarkTexture(THREE, {
      title: trimmedLabel(hotspot) || "Landmark",
      subtitle: typeof hotspot.callout?.subtitle === "string" ? hotspot.callout.subtitle.trim() : "",
      card, ink,
      pole: landmarkPoleHeight(hotspot),
      picture: ctx.iconImage(hotspot),
      icon: iconSvg(ctx.iconBodies, hotspotIconName(hotspot), ink),
    }),
    (made) => {
      const u = 0.55 / 64;
      const geometry = new THREE.PlaneGeometry(made.width * u, made.height * u);
      // The pin's centre sits exactly on the anchor.
      geometry.translate(0, (made.pinY - made.height / 2) * u, 0);
      mesh.geometry.dispose();
      mesh.geometry = geometry;
      mesh.material.map = made.texture;
      mesh.material.opacity = object.opacityFactor;
      mesh.material.needsUpdate = true;
    },
  );
  return object;
}

function highlight(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const points = unwrapPolygon(hotspot.polygon ?? []);
  const colour = highlightColour(hotspotColour(hotspot));
  const material = (color: string) =>
    basic(THREE, { color, transparent: true, opacity: 0, depthTest: false, depthWrite: false });
  const shadow = new THREE.Mesh(sphereGeometry(THREE, polygonRibbonTriangles(points, 0.9)), material("#000000"));
  const fill = new THREE.Mesh(sphereGeometry(THREE, polygonFillTriangles(THREE, points)), material(colour));
  const outline = new THREE.Mesh(sphereGeometry(THREE, polygonRibbonTriangles(points, 0.32)), material(colour));
  shadow.renderOrder = 2;
  fill.renderOrder = 2;
  outline.renderOrder = 3;
  const group = new THREE.Group();
  group.add(shadow, fill, outline);
  const object = record(hotspot, "highlight", fill, group);
  object.highlight = {
    fill, outline, shadow, hovered: false, glow: 0,
    onlyOnHover: hotspot.polygonHighlight === "hover",
    pulsing: hotspot.pulse === true,
  };
  return object;
}

function wallText(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const size = wallTextSize(hotspot);
  const h = size / 130;
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(2 * h, h), basic(THREE, { transparent: true, opacity: 0, depthWrite: false }));
  const { yaw, pitch } = position(hotspot);
  placeAtRoomDepth(mesh, yaw, pitch);
  mesh.rotateY(-finiteOr(hotspot.tilt, 0) * DEG);
  const object = record(hotspot, "wallText", mesh, mesh);
  object.paint = () => paintWallText(ctx, object, h, size);
  return object;
}

function paintWallText(ctx: MeshContext, object: HotspotObject, h: number, size: number): void {
  const { THREE } = ctx;
  const { hotspot, mesh } = object;
  const made = createWallTextTexture(
    THREE,
    {
      text: wallTextOf(hotspot),
      subtitle: typeof hotspot.subtitle === "string" ? hotspot.subtitle.trim() : "",
      size,
      regular: hotspot.textWeight === "regular",
      colour: wallTextColour(hotspot),
      background: isHexColour(hotspot.textBackground) ? hotspot.textBackground : null,
      backgroundOpacity: wallTextBackgroundOpacity(hotspot),
    },
    ctx.maxTextureSize(),
  );
  if (made) {
    mesh.geometry.dispose();
    mesh.geometry = new THREE.PlaneGeometry(h * made.aspect, h);
    mesh.material.map = made.texture;
    mesh.material.opacity = object.opacityFactor;
    mesh.material.needsUpdate = true;
  }
}

function wallVideo(ctx: MeshContext, hotspot: Hotspot): HotspotObject | null {
  const { THREE } = ctx;
  const source = ctx.videoSource(hotspot);
  if (!source) return null;
  const video = document.createElement("video");
  video.crossOrigin = "anonymous";
  video.playsInline = true;
  video.setAttribute("playsinline", "");
  video.loop = hotspot.loop === true;
  video.muted = hotspot.muted === true;
  video.preload = "auto";
  video.src = source;
  const map = new THREE.VideoTexture(video);
  map.colorSpace = THREE.SRGBColorSpace;
  const w = (markerSize(hotspot) / 44) * 1.4 * VR_DEPTH_SCALE;
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(w, (w * 9) / 16), basic(THREE, { map, toneMapped: false }));
  const { yaw, pitch } = position(hotspot);
  const [x, y, z] = sphericalPosition(yaw, pitch, VR_HOTSPOT_DEPTH);
  mesh.position.set(x, y, z);
  mesh.lookAt(0, 0, 0);
  const object = record(hotspot, "wallVideo", mesh, mesh);
  object.video = video;
  video.addEventListener("loadedmetadata", () => {
    if (!ctx.isRegistered(object) || !(video.videoWidth > 0)) return;
    mesh.geometry.dispose();
    mesh.geometry = new THREE.PlaneGeometry(w, (w * video.videoHeight) / video.videoWidth);
  });
  if (hotspot.autoplay === true) {
    video.play().catch(() => {
      video.muted = true;
      video.play().catch(() => undefined);
    });
  }
  return object;
}

function standingArrow(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const p = markerSize(hotspot) / 60;
  const plate = new THREE.Mesh(new THREE.PlaneGeometry(p, p), basic(THREE, { visible: false }));
  const { yaw, pitch } = position(hotspot);
  placeAtRoomDepth(plate, yaw, pitch);
  plate.rotateZ(-finiteOr(hotspot.arrowDirection, 0) * DEG);
  const object = record(hotspot, "standingArrow", plate, plate);
  const map = standingChevronTexture(THREE);
  const tint = isHexColour(hotspot.iconColor) ? hotspot.iconColor : "#ffffff";
  [-0.3, 0, 0.3].forEach((offset) => {
    const chevron = new THREE.Mesh(
      new THREE.PlaneGeometry(0.62 * p, 0.31 * p),
      basic(THREE, { map, color: tint, transparent: true, depthWrite: false }),
    );
    chevron.position.y = offset * p;
    chevron.userData.restY = offset * p;
    chevron.renderOrder = 6;
    plate.add(chevron);
    object.chevrons.push(chevron);
  });
  object.chevronSize = p;
  return object;
}

function floorArrow(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const point = floorPointFor(hotspot);
  const s = roundedSize(hotspot.iconSize, 44, 24, 100) / 44;
  const group = new THREE.Group();
  group.position.set(...point.position);
  group.scale.setScalar(point.scale);
  const [x, , z] = point.position;
  group.rotation.y = Math.atan2(-x, -z) - finiteOr(hotspot.arrowDirection, 0) * DEG;
  const plateGeometry = new THREE.PlaneGeometry(0.95 * s, 1.19 * s);
  plateGeometry.rotateX(-Math.PI / 2);
  const plate = new THREE.Mesh(plateGeometry, basic(THREE, { visible: false }));
  plate.renderOrder = 5;
  group.add(plate);
  const object = record(hotspot, "floorArrow", plate, group);
  const colour = isHexColour(hotspot.iconColor) ? hotspot.iconColor.toLowerCase() : "#ffffff";
  const map = floorChevronTexture(THREE, colour);
  // Tail behind (towards the visitor, +z), tip ahead.
  [0.26, -0.26].forEach((restZ) => {
    const geometry = new THREE.PlaneGeometry(0.95 * s, 0.56 * s);
    geometry.rotateX(-Math.PI / 2);
    const chevron = new THREE.Mesh(geometry, basic(THREE, { map, transparent: true, opacity: 0.97, depthTest: false, depthWrite: false }));
    chevron.position.z = restZ * s;
    chevron.userData.restZ = restZ * s;
    chevron.renderOrder = 6;
    group.add(chevron);
    object.chevrons.push(chevron);
  });
  object.chevronSize = s;
  object.depthScale = 1;
  return object;
}

function floorRing(ctx: MeshContext, hotspot: Hotspot): HotspotObject {
  const { THREE } = ctx;
  const point = floorPointFor(hotspot);
  const r = (Math.min(100, Math.max(24, Math.round(1.4 * finiteOr(hotspot.iconSize, 44)))) / 100) * 0.42;
  const colour = hotspotColour(hotspot);
  const geometry = new THREE.CircleGeometry(1.05 * r, 48);
  geometry.rotateX(-Math.PI / 2);
  const disc = new THREE.Mesh(geometry, basic(THREE, { visible: false }));
  disc.position.set(...point.position);
  disc.scale.setScalar(point.scale);
  disc.userData.depthScale = point.scale;
  const part = (shape: ThreeModule.BufferGeometry, color: string, opacity: number): Mesh => {
    shape.rotateX(-Math.PI / 2);
    const mesh = new THREE.Mesh(shape, basic(THREE, { color, transparent: true, opacity, depthTest: false, depthWrite: false }));
    mesh.renderOrder = 5;
    disc.add(mesh);
    return mesh;
  };
  part(new THREE.RingGeometry(0.86 * r, r, 48), "#ffffff", 0.9);
  part(new THREE.RingGeometry(0.7 * r, 0.86 * r, 48), colour, 0.95);
  part(new THREE.CircleGeometry(0.22 * r, 32), colour, 0.95);
  const pulse = part(new THREE.RingGeometry(0.9 * r, r, 48), colour, 0);
  const object = record(hotspot, "floorRing", disc, disc);
  object.rings.push({ mesh: pulse, offset: 0 });
  return object;
}

/** The hotspot's mesh, or null when there is nothing to build (a wall video without an address). */
export function buildHotspotObject(ctx: MeshContext, hotspot: Hotspot, kind: HotspotKind): HotspotObject | null {
  switch (kind) {
    case "wallVideo": return wallVideo(ctx, hotspot);
    case "landmark": return landmark(ctx, hotspot);
    case "highlight": return highlight(ctx, hotspot);
    case "wallText": return wallText(ctx, hotspot);
    case "standingArrow": return standingArrow(ctx, hotspot);
    case "floorArrow": return floorArrow(ctx, hotspot);
    case "floorRing": return floorRing(ctx, hotspot);
    default: return marker(ctx, hotspot);
  }
}

/** Records a hotspot's opacity below 1 and multiplies it into the materials that have one. */
export function applyOpacity(object: HotspotObject, factor: number): void {
  object.opacityFactor = factor;
  object.mesh.userData.opacityFactor = factor;
  object.mesh.userData.showIn = object.showIn;
  if (factor >= 1 || object.kind === "highlight") return;
  object.root.traverse((node) => {
    const material = (node as Mesh).material as ThreeModule.MeshBasicMaterial | undefined;
    if (material && material.opacity > 0) {
      material.transparent = true;
      material.opacity *= factor;
    }
  });
}

/** Whether a mesh shows in this mode: where its showIn allows, and outside VR only the flat-screen kinds. */
export function shownInMode(object: Pick<HotspotObject, "showIn" | "kind">, vr: boolean): boolean {
  if (object.showIn === "vr" && !vr) return false;
  if (object.showIn === "browser" && vr) return false;
  return vr || object.kind === "floorArrow" || object.kind === "highlight" || object.kind === "wallVideo";
}

/** Removes the object from the scene and frees what it alone holds (shared chevron pictures stay). */
export function disposeHotspotObject(object: HotspotObject, isShared: (map: unknown) => boolean): void {
  if (object.video) {
    object.video.pause();
    object.video.removeAttribute("src");
    object.video.load();
  }
  object.root.removeFromParent();
  object.root.traverse((node) => {
    const mesh = node as Mesh;
    if (!mesh.isMesh) return;
    mesh.geometry.dispose();
    const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material];
    for (const material of materials) {
      const map = (material as ThreeModule.MeshBasicMaterial).map;
      if (map && !isShared(map)) map.dispose();
      material.dispose();
    }
  });
}
