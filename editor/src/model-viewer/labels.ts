// The name of the part under the pointer: the first non-blank `label` from the hit object up.
import type { Object3D } from "three";

export function partLabel(hit: Object3D | null | undefined): string | null {
  for (let object = hit; object; object = object.parent) {
    const label = object.userData?.label;
    if (typeof label === "string" && label.trim() !== "") return label.trim();
  }
  return null;
}
