// The parts of a glTF model for the exploded view and the part names shown on hover, read from the node
// extras the loader puts into each object's user data (`layerIndex`, `label`). Shared with the VR panel.
import type { Object3D } from "three";

interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export interface ExplodePart {
  object: Object3D;
  layerIndex: number;
  base: Vec3;
  offset: Vec3;
}

function ownLayerIndex(object: Object3D): number | null {
  const value = (object.userData as { layerIndex?: unknown } | undefined)?.layerIndex;
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/** The first layer index in the object or its descendants, the object first, then depth-first. */
export function findLayerIndex(object: Object3D): number | null {
  const own = ownLayerIndex(object);
  if (own !== null) return own;
  for (const child of object.children) {
    const found = findLayerIndex(child);
    if (found !== null) return found;
  }
  return null;
}

/** The parts: children with a layer index when at least two; through single-child wrappers otherwise. */
export function collectExplodeEntries(node: Object3D): Array<{ object: Object3D; layerIndex: number }> {
  let current: Object3D | undefined = node;
  while (current) {
    const parts = current.children
      .map((object) => ({ object, layerIndex: findLayerIndex(object) }))
      .filter((entry): entry is { object: Object3D; layerIndex: number } => entry.layerIndex !== null);
    if (parts.length >= 2) return parts;
    current = current.children.length === 1 ? current.children[0] : undefined;
  }
  return [];
}

/** The part's display name: the first non-blank `label` from the object hit up through its parents. */
export function findPartLabel(object: Object3D | null | undefined): string | null {
  for (let node = object ?? null; node; node = node.parent) {
    const label = (node.userData as { label?: unknown } | undefined)?.label;
    if (typeof label === "string" && label.trim() !== "") return label;
  }
  return null;
}

/**
 * Each part's offset in the exploded view: along the axis its parts spread most (ties x, then y), by its
 * layer index less the mean, times the given spacing (in the model's own units).
 */
export function explodeParts(node: Object3D, spacing: number): ExplodePart[] {
  const entries = collectExplodeEntries(node);
  if (entries.length < 2) return [];
  const mean = entries.reduce((sum, entry) => sum + entry.layerIndex, 0) / entries.length;
  const spread = (axis: keyof Vec3) => {
    const values = entries.map((entry) => entry.object.position[axis]);
    return Math.max(...values) - Math.min(...values);
  };
  const spreads = { x: spread("x"), y: spread("y"), z: spread("z") };
  const axis: keyof Vec3 = spreads.x >= spreads.y && spreads.x >= spreads.z ? "x" : spreads.y >= spreads.z ? "y" : "z";
  return entries.map(({ object, layerIndex }) => {
    const offset = { x: 0, y: 0, z: 0 };
    offset[axis] = (layerIndex - mean) * spacing;
    return { object, layerIndex, base: { x: object.position.x, y: object.position.y, z: object.position.z }, offset };
  });
}
