// Clickable regions of a canvas picture: named rectangles as fractions of the picture, top-down, found
// from a ray hit's texture coordinates.
import type * as ThreeModule from "three";

/** A named rectangle as fractions of its picture: x from the left, y from the top. */
export interface VrRegion {
  name: string;
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** The key under which a mesh keeps its regions in `userData`. */
export const REGIONS_KEY = "vrRegions";

/** A region from a rectangle in picture pixels. */
export function regionFromPixels(name: string, x: number, y: number, w: number, h: number, width: number, height: number): VrRegion {
  return { name, x0: x / width, y0: y / height, x1: (x + w) / width, y1: (y + h) / height };
}

/** The region under the texture coordinates (u, v), v counted from the bottom as three.js does. */
export function regionAtUv(regions: readonly VrRegion[] | undefined, u: number, v: number): string | null {
  if (!regions || !Number.isFinite(u) || !Number.isFinite(v)) return null;
  const x = u;
  const y = 1 - v;
  for (const region of regions) {
    if (x >= region.x0 && x <= region.x1 && y >= region.y0 && y <= region.y1) return region.name;
  }
  return null;
}

export function setRegions(mesh: ThreeModule.Object3D, regions: readonly VrRegion[]): void {
  mesh.userData[REGIONS_KEY] = regions;
}

/** The first object from the hit upwards that carries regions, and the region hit on it. */
export function regionOfHit(hit: Pick<ThreeModule.Intersection, "object" | "uv"> | null | undefined): { owner: ThreeModule.Object3D; region: string | null } | null {
  if (!hit) return null;
  let node: ThreeModule.Object3D | null = hit.object;
  while (node) {
    const regions = node.userData?.[REGIONS_KEY] as VrRegion[] | undefined;
    if (regions) return { owner: node, region: hit.uv && node === hit.object ? regionAtUv(regions, hit.uv.x, hit.uv.y) : null };
    node = node.parent;
  }
  return null;
}
