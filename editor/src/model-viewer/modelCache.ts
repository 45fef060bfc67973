// Loaded glTF models, shared by source among the views that show them. Each view holds the model
// while it is shown and works on its own copy; when the last view lets go, the model's geometries,
// materials and textures are released (after a short grace period, so a view that is replaced by
// another of the same model - the full-screen dialog, a re-render - does not load it again).
import { Texture, type BufferGeometry, type Material, type Mesh, type Object3D } from "three";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";

interface Entry {
  load: Promise<Object3D>;
  holders: number;
  release: ReturnType<typeof setTimeout> | null;
}

const entries = new Map<string, Entry>();
let loader: GLTFLoader | null = null;

/** How long an unused model stays loaded before it is released. */
export const RELEASE_DELAY_MS = 4000;

/** The loaded model behind `source`, held until `release(source)`. Rejects when it cannot be loaded. */
export function holdModel(source: string): Promise<Object3D> {
  let entry = entries.get(source);
  if (!entry) {
    loader ??= new GLTFLoader();
    const created: Entry = { load: loader.loadAsync(source).then((gltf) => gltf.scene), holders: 0, release: null };
    // A failed load is forgotten at once, so that a later view (after a new upload) tries again.
    created.load.catch(() => {
      if (entries.get(source) === created) entries.delete(source);
    });
    entries.set(source, created);
    entry = created;
  }
  if (entry.release) {
    clearTimeout(entry.release);
    entry.release = null;
  }
  entry.holders += 1;
  return entry.load;
}

/** Lets go of a model taken with `holdModel`; the last holder's release frees it. */
export function releaseModel(source: string, delayMs = RELEASE_DELAY_MS): void {
  const entry = entries.get(source);
  if (!entry || entry.holders === 0) return;
  entry.holders -= 1;
  if (entry.holders > 0) return;
  const free = () => {
    if (entries.get(source) !== entry || entry.holders > 0) return;
    entries.delete(source);
    entry.load.then(disposeModel, () => undefined);
  };
  if (delayMs <= 0) free();
  else entry.release = setTimeout(free, delayMs);
}

/** Whether a model is loaded (or loading) for `source`. */
export function isModelHeld(source: string): boolean {
  return entries.has(source);
}

/** Frees what a model holds on the graphics card: geometries, materials and their textures. */
export function disposeModel(model: Object3D): void {
  const geometries = new Set<BufferGeometry>();
  const materials = new Set<Material>();
  model.traverse((object) => {
    const { geometry, material } = object as Partial<Mesh>;
    if (geometry) geometries.add(geometry);
    for (const entry of Array.isArray(material) ? material : material ? [material] : []) materials.add(entry);
  });
  for (const geometry of geometries) geometry.dispose();
  for (const material of materials) {
    for (const value of Object.values(material)) {
      if (value instanceof Texture) value.dispose();
    }
    material.dispose();
  }
}
