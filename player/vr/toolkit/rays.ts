// Ray targets. three.js r167's Raycaster tests hidden objects too, so every list of targets is filtered
// here: an object counts only while it and all its ancestors are visible (a tile inside a hidden dock
// is hidden). Transparent or faded objects still count; deciding what a faded target does is the caller's.
import type * as ThreeModule from "three";

/** Visible itself and through every ancestor. */
export function isShownInTree(object: ThreeModule.Object3D | null | undefined): boolean {
  let node: ThreeModule.Object3D | null | undefined = object;
  if (!node) return false;
  while (node) {
    if (!node.visible) return false;
    node = node.parent;
  }
  return true;
}

/** The shown objects of a list, written into `into` (cleared first) so per-frame lists allocate nothing. */
export function shownTargets<T extends ThreeModule.Object3D>(list: readonly T[], into: T[] = []): T[] {
  into.length = 0;
  for (const object of list) if (isShownInTree(object)) into.push(object);
  return into;
}

/**
 * The nearest hit on the shown targets. With `descendants`, parts of a target count too, but only the
 * shown ones (a hidden child of a shown group is skipped). `hits` is a reusable scratch list.
 */
export function firstShownHit(
  raycaster: ThreeModule.Raycaster,
  targets: readonly ThreeModule.Object3D[],
  descendants: boolean,
  hits: ThreeModule.Intersection[] = [],
): ThreeModule.Intersection | null {
  hits.length = 0;
  for (const target of targets) {
    if (!isShownInTree(target)) continue;
    raycaster.intersectObject(target, descendants, hits);
  }
  if (hits.length === 0) return null;
  let best: ThreeModule.Intersection | null = null;
  for (const hit of hits) {
    if (hit.object !== undefined && descendants && !isShownInTree(hit.object)) continue;
    if (best === null || hit.distance < best.distance) best = hit;
  }
  return best;
}

/** Whether `object` is `target` or lies inside it. */
export function isWithin(object: ThreeModule.Object3D | null | undefined, target: ThreeModule.Object3D): boolean {
  let node: ThreeModule.Object3D | null | undefined = object;
  while (node) {
    if (node === target) return true;
    node = node.parent;
  }
  return false;
}
