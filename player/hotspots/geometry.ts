// Where hotspots sit in the 3D tour scene: room depth, the floor, and highlight outlines on the sphere.
import type * as ThreeModule from "three";
import type { Direction, Hotspot } from "../../model";
import { finiteOr, sphericalPosition } from "../core/utils";
import { yawPitchOf } from "./values";

type Three = typeof ThreeModule;

/** Hotspot meshes sit just inside the photo (radius 8), so in stereo they seem to be on its walls. */
export const VR_HOTSPOT_DEPTH = 7.4;
/** Meshes are made at the size they would have at 4.35 and scaled out to room depth. */
export const VR_DEPTH_SCALE = 7.4 / 4.35;
export const HOTSPOT_POLYGON_RADIUS = 7.6;
export const FLOOR_ARROW_EYE_HEIGHT = 1.6;
/** Flat-screen elements are placed by projecting their point at this radius. */
export const ELEMENT_RADIUS = 4.5;

const DEG = Math.PI / 180;

export function placeAtRoomDepth(object: ThreeModule.Object3D, yaw: number, pitch: number): void {
  const [x, y, z] = sphericalPosition(yaw, pitch, VR_HOTSPOT_DEPTH);
  object.position.set(x, y, z);
  object.userData.depthScale = VR_DEPTH_SCALE;
  object.scale.setScalar(VR_DEPTH_SCALE);
  object.lookAt(0, 0, 0);
}

export function depthScaleOf(object: ThreeModule.Object3D | null | undefined): number {
  const value = object?.userData?.depthScale;
  return typeof value === "number" && value > 0 ? value : 1;
}

export interface FloorPoint {
  position: [number, number, number];
  scale: number;
  yaw: number;
  /** The pitch the point is seen at once brought to the floor. */
  pitch: number;
}

/** A navigation point on the pictured floor: authored at or above the horizon, it is brought down. */
export function floorPointFor(hotspot: Pick<Hotspot, "position">): FloorPoint {
  const { yaw, pitch: authored } = yawPitchOf(hotspot);
  const pitch = Math.min(authored === 0 ? -20 : authored, -8);
  const eye = FLOOR_ARROW_EYE_HEIGHT;
  const d = Math.min(eye / Math.tan(-pitch * DEG), Math.sqrt(VR_HOTSPOT_DEPTH ** 2 - eye ** 2));
  const point: [number, number, number] = [Math.sin(yaw * DEG) * d, -eye, -Math.cos(yaw * DEG) * d];
  const scale = VR_HOTSPOT_DEPTH / Math.hypot(d, eye);
  return {
    position: [point[0] * scale, point[1] * scale, point[2] * scale],
    scale,
    yaw,
    pitch: -Math.atan2(eye, d) / DEG,
  };
}

/** Each yaw shifted by whole turns to lie within 180 degrees of the one before, so seams stay whole. */
export function unwrapPolygon(points: ReadonlyArray<Partial<Direction>>): Direction[] {
  const out: Direction[] = [];
  for (const point of points) {
    let yaw = finiteOr(point?.yaw, 0);
    const pitch = finiteOr(point?.pitch, 0);
    if (out.length > 0) {
      const previous = out[out.length - 1].yaw;
      yaw -= Math.round((yaw - previous) / 360) * 360;
    }
    out.push({ yaw, pitch });
  }
  return out;
}

type Flat = [number, number];

/** Flat (yaw, pitch) triangles of a band of the given width (degrees) along the closed outline. */
export function polygonRibbonTriangles(points: readonly Direction[], width: number): Flat[] {
  const out: Flat[] = [];
  const half = width / 2;
  const steps = 16;
  for (let i = 0; i < points.length; i += 1) {
    const s = points[i];
    const e = points[(i + 1) % points.length];
    const squeeze = Math.max(0.2, Math.cos(((s.pitch + e.pitch) / 2) * DEG));
    const dx = (e.yaw - s.yaw) * squeeze;
    const dy = e.pitch - s.pitch;
    const length = Math.hypot(dx, dy) || 1;
    const normal: Flat = [((-dy / length) * half) / squeeze, (dx / length) * half];
    const extension: Flat = [((e.yaw - s.yaw) / length) * half * squeeze, (dy / length) * half];
    for (let step = 0; step < steps; step += 1) {
      const t0 = step / steps;
      const t1 = (step + 1) / steps;
      const a: Flat = [s.yaw + (e.yaw - s.yaw) * t0, s.pitch + dy * t0];
      const b: Flat = [s.yaw + (e.yaw - s.yaw) * t1, s.pitch + dy * t1];
      if (step === 0) {
        a[0] -= extension[0];
        a[1] -= extension[1];
      }
      if (step === steps - 1) {
        b[0] += extension[0];
        b[1] += extension[1];
      }
      const a1: Flat = [a[0] + normal[0], a[1] + normal[1]];
      const a2: Flat = [a[0] - normal[0], a[1] - normal[1]];
      const b1: Flat = [b[0] + normal[0], b[1] + normal[1]];
      const b2: Flat = [b[0] - normal[0], b[1] - normal[1]];
      out.push(a1, a2, b1, a2, b2, b1);
    }
  }
  return out;
}

/** Flat triangles of the filled outline, each ear-clipped triangle cut 6 x 6 so the fill bends with the sphere. */
export function polygonFillTriangles(THREE: Three, points: readonly Direction[]): Flat[] {
  const contour = points.map((p) => new THREE.Vector2(p.yaw, p.pitch));
  const faces = THREE.ShapeUtils.triangulateShape(contour, []);
  const out: Flat[] = [];
  const n = 6;
  for (const [ia, ib, ic] of faces) {
    const A = contour[ia];
    const B = contour[ib];
    const C = contour[ic];
    const at = (i: number, j: number): Flat => [
      A.x + ((B.x - A.x) * i) / n + ((C.x - A.x) * j) / n,
      A.y + ((B.y - A.y) * i) / n + ((C.y - A.y) * j) / n,
    ];
    for (let i = 0; i < n; i += 1) {
      for (let j = 0; j < n - i; j += 1) {
        out.push(at(i, j), at(i + 1, j), at(i, j + 1));
        if (i + j < n - 1) out.push(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
    }
  }
  return out;
}

/** Flat triangles as a geometry on the highlight sphere. */
export function sphereGeometry(THREE: Three, triangles: readonly Flat[]): ThreeModule.BufferGeometry {
  const positions = new Float32Array(triangles.length * 3);
  triangles.forEach(([yaw, pitch], index) => {
    const [x, y, z] = sphericalPosition(yaw, pitch, HOTSPOT_POLYGON_RADIUS);
    positions.set([x, y, z], index * 3);
  });
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", new THREE.BufferAttribute(positions, 3));
  geometry.computeBoundingSphere();
  return geometry;
}

function linear(channel: number): number {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function relativeLuminance(hex: string): number {
  const value = parseInt(hex.slice(1), 16);
  return 0.2126 * linear((value >> 16) & 255) + 0.7152 * linear((value >> 8) & 255) + 0.0722 * linear(value & 255);
}

/** A near-black outline would only muddy the photo; such highlights are drawn in amber. */
export function highlightColour(hex: string): string {
  return relativeLuminance(hex) < 0.12 ? "#f59e0b" : hex;
}
