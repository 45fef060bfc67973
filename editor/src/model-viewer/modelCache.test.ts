// @vitest-environment happy-dom
// The cache with the real glTF loader, on the sample tour's layered model and on a broken file.
import type { BufferGeometry, Mesh, Object3D } from "three";
import { describe, expect, it } from "vitest";
import { SAMPLE_MODEL_GLB_BASE64 } from "../../../model/sampleModel.generated";
import { planExplosion } from "./explode";
import { partLabel } from "./labels";
import { holdModel, isModelHeld, releaseModel } from "./modelCache";

const sample = `data:model/gltf-binary;base64,${SAMPLE_MODEL_GLB_BASE64}`;

function geometries(model: Object3D): BufferGeometry[] {
  const found = new Set<BufferGeometry>();
  model.traverse((object) => {
    if ((object as Mesh).isMesh) found.add((object as Mesh).geometry);
  });
  return [...found];
}

describe("model cache", () => {
  it("loads the sample once for every holder and frees it when the last one lets go", async () => {
    const [first, second] = await Promise.all([holdModel(sample), holdModel(sample)]);
    expect(second).toBe(first);
    const held = geometries(first);
    expect(held.length).toBeGreaterThan(3);
    let disposed = 0;
    held.forEach((geometry) => geometry.addEventListener("dispose", () => (disposed += 1)));

    // The sample's layers are the exploded parts, named by their labels.
    const plan = planExplosion(first.clone(true))!;
    expect(plan.axis).toBe("z");
    expect(plan.parts.map((part) => partLabel(part.object))).toContain("LCD Panel");

    releaseModel(sample, 0);
    expect(disposed).toBe(0);
    expect(isModelHeld(sample)).toBe(true);
    releaseModel(sample, 0);
    await Promise.resolve();
    await Promise.resolve();
    expect(isModelHeld(sample)).toBe(false);
    expect(disposed).toBe(held.length);

    // Held again after being freed, it is loaded afresh.
    const again = await holdModel(sample);
    expect(again).not.toBe(first);
    releaseModel(sample, 0);
  });

  it("keeps a model that is taken again within the grace period", async () => {
    const model = await holdModel(sample);
    releaseModel(sample, 50);
    const again = await holdModel(sample);
    expect(again).toBe(model);
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(isModelHeld(sample)).toBe(true);
    releaseModel(sample, 0);
  });

  it.each([
    { name: "a truncated GLB", source: `data:model/gltf-binary;base64,${SAMPLE_MODEL_GLB_BASE64.slice(0, 400)}` },
    { name: "text that is no model", source: `data:model/gltf-binary;base64,${btoa("not a model at all")}` },
  ])("rejects $name and forgets it, so a later view tries again", async ({ source }) => {
    await expect(holdModel(source)).rejects.toBeTruthy();
    await Promise.resolve();
    expect(isModelHeld(source)).toBe(false);
  });
});
