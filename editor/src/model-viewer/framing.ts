// Fits any model to the same view: the copy is scaled so its largest side is 2.25 and moved so the
// centre of its bounding box sits on the origin.
import { Box3, Vector3, type Object3D } from "three";

export const FRAMED_SIZE = 2.25;

export interface Framing {
  /** The model's size before scaling. */
  size: Vector3;
  centre: Vector3;
  scale: number;
  /** Where to put the scaled model: -centre x scale. */
  position: Vector3;
}

export function frameModel(model: Object3D): Framing {
  model.updateWorldMatrix(true, true);
  const box = new Box3().setFromObject(model);
  const size = box.isEmpty() ? new Vector3() : box.getSize(new Vector3());
  const centre = box.isEmpty() ? new Vector3() : box.getCenter(new Vector3());
  const largest = Math.max(size.x, size.y, size.z);
  const scale = largest > 0 && Number.isFinite(largest) ? FRAMED_SIZE / largest : 1;
  return { size, centre, scale, position: centre.clone().multiplyScalar(-scale) };
}
