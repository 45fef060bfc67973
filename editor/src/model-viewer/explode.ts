// The exploded view of a layered model: which top-level parts carry layer numbers, how far and
// along which axis each one moves, and how the parts ease toward where they are going. Pure
// functions over a three.js object tree, so they run (and are tested) without WebGL.
import { Box3, Matrix3, Matrix4, Vector3, type Object3D } from "three";

export type Axis = "x" | "y" | "z";

export interface ExplodedPart {
  object: Object3D;
  /** The part's `layerIndex` (the first met in its subtree). */
  layer: number;
  /** Where the part sits when assembled, in its parent's frame. */
  start: Vector3;
  /** How far the part moves when exploded, in its parent's frame (what is added to `start`). */
  offset: Vector3;
  /** The same move in the model's frame: along the explosion axis, (layer - mean) steps long. */
  modelOffset: Vector3;
}

export interface ExplosionPlan {
  axis: Axis;
  step: number;
  parts: ExplodedPart[];
}

/** The step between neighbouring layers, as a share of the model's largest side. */
export const LAYER_STEP = 0.16;

/** The first numeric `layerIndex` met walking the subtree depth first, the object itself first. */
export function layerNumber(object: Object3D): number | null {
  const own = object.userData?.layerIndex;
  if (typeof own === "number" && Number.isFinite(own)) return own;
  for (const child of object.children) {
    const found = layerNumber(child);
    if (found !== null) return found;
  }
  return null;
}

/**
 * The parts that can be pulled apart: the children of the first node (walking down single-child
 * chains from the root) of which at least two carry a layer number. Empty when there are none.
 */
export function findExplodableParts(root: Object3D): { object: Object3D; layer: number }[] {
  let node: Object3D | undefined = root;
  while (node) {
    const layered = node.children
      .map((object) => ({ object, layer: layerNumber(object) }))
      .filter((entry): entry is { object: Object3D; layer: number } => entry.layer !== null);
    if (layered.length >= 2) return layered;
    node = node.children.length === 1 ? node.children[0] : undefined;
  }
  return [];
}

const AXES: readonly Axis[] = ["x", "y", "z"];
const UNIT: Record<Axis, Vector3> = { x: new Vector3(1, 0, 0), y: new Vector3(0, 1, 0), z: new Vector3(0, 0, 1) };

/**
 * The explosion plan of a model, or null when it has fewer than two layered parts. Distances and
 * the axis are planned in the model's own frame (the frame `root` sits in) and each offset is then
 * carried into its part's parent frame, so a part under a scaled or rotated node (a file in
 * centimetres, a Z-up export) moves the planned distance along the planned axis.
 */
export function planExplosion(root: Object3D): ExplosionPlan | null {
  const found = findExplodableParts(root);
  if (found.length < 2) return null;

  root.updateWorldMatrix(true, true);
  // Everything below is measured relative to the frame root sits in.
  const base = root.parent ? new Matrix4().copy(root.parent.matrixWorld).invert() : new Matrix4();
  const inModel = (object: Object3D) => new Matrix4().multiplyMatrices(base, object.matrixWorld);

  const size = new Box3().setFromObject(root).applyMatrix4(base).getSize(new Vector3());
  const step = LAYER_STEP * Math.max(size.x, size.y, size.z);

  const positions = found.map(({ object }) => new Vector3().setFromMatrixPosition(inModel(object)));
  let axis: Axis = "x";
  let widest = -Infinity;
  for (const name of AXES) {
    const values = positions.map((position) => position[name]);
    const spread = Math.max(...values) - Math.min(...values);
    if (spread > widest) {
      widest = spread;
      axis = name;
    }
  }

  const mean = found.reduce((sum, entry) => sum + entry.layer, 0) / found.length;
  const parts = found.map(({ object, layer }) => {
    const modelOffset = UNIT[axis].clone().multiplyScalar((layer - mean) * step);
    return { object, layer, start: object.position.clone(), offset: toParentFrame(object, modelOffset, base), modelOffset };
  });
  return { axis, step, parts };
}

// A displacement in the model frame expressed in the frame of the object's parent: the inverse of
// the parent's linear part (rotation and scale); translation does not apply to a displacement.
function toParentFrame(object: Object3D, displacement: Vector3, base: Matrix4): Vector3 {
  const parent = object.parent;
  if (!parent) return displacement.clone();
  const linear = new Matrix3().setFromMatrix4(new Matrix4().multiplyMatrices(base, parent.matrixWorld));
  if (Math.abs(linear.determinant()) < 1e-12) return new Vector3();
  return displacement.clone().applyMatrix3(linear.invert());
}

/** The share of the remaining distance a part covers in a frame that took `seconds`. */
export function easeFraction(seconds: number): number {
  if (!(seconds > 0)) return 0;
  return Math.min(6 * seconds, 1);
}

/**
 * Moves every part one frame toward its assembled or exploded place. Returns whether anything is
 * still on its way; a part within a ten-thousandth of its own travel is put exactly in place.
 */
export function stepExplosion(plan: ExplosionPlan, exploded: boolean, seconds: number): boolean {
  const fraction = easeFraction(seconds);
  let moving = false;
  const target = new Vector3();
  for (const part of plan.parts) {
    target.copy(part.start);
    if (exploded) target.add(part.offset);
    const position = part.object.position;
    position.lerp(target, fraction);
    const travel = part.offset.length();
    if (travel > 0 && position.distanceTo(target) > travel * 1e-4) moving = true;
    else position.copy(target);
  }
  return moving;
}

/**
 * Auto-rotation: always in the compact view, otherwise only while the model is assembled; never
 * for someone who has asked their system for reduced motion.
 */
export function autoRotation(compact: boolean, exploded: boolean, reducedMotion = false): { enabled: boolean; speed: number } {
  return { enabled: !reducedMotion && (compact || !exploded), speed: compact ? 1.2 : 0.65 };
}
