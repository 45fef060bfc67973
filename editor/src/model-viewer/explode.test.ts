import { BoxGeometry, Group, Mesh, MeshBasicMaterial, Object3D, Vector3 } from "three";
import { describe, expect, it } from "vitest";
import { autoRotation, easeFraction, findExplodableParts, layerNumber, planExplosion, stepExplosion } from "./explode";
import { frameModel } from "./framing";

const material = new MeshBasicMaterial();

/** A part: a group at `at` holding a box of `size`, with the given node extras. */
function part(at: [number, number, number], extras: Record<string, unknown> = {}, size = 1): Group {
  const group = new Group();
  group.position.set(...at);
  Object.assign(group.userData, extras);
  group.add(new Mesh(new BoxGeometry(size, size, size), material));
  return group;
}

function tree(...children: Object3D[]): Group {
  const root = new Group();
  children.forEach((child) => root.add(child));
  return root;
}

const worldOf = (object: Object3D) => {
  object.updateWorldMatrix(true, false);
  return object.getWorldPosition(new Vector3());
};

/** Runs frames until the parts rest (or a generous frame budget is spent). */
function settle(plan: NonNullable<ReturnType<typeof planExplosion>>, exploded: boolean) {
  for (let frame = 0; frame < 2000 && stepExplosion(plan, exploded, 1 / 60); frame += 1);
}

describe("layer numbers and explodable parts", () => {
  it("takes the first layerIndex depth first, the node itself first", () => {
    const nested = part([0, 0, 0]);
    nested.children[0].userData.layerIndex = 4;
    const deep = new Group();
    deep.add(new Group(), nested);
    expect(layerNumber(part([0, 0, 0], { layerIndex: 2 }))).toBe(2);
    expect(layerNumber(deep)).toBe(4);
    expect(layerNumber(part([0, 0, 0], { layerIndex: "1" }))).toBeNull();
    expect(layerNumber(part([0, 0, 0]))).toBeNull();
  });

  it.each([
    { name: "one child holding three layered children", build: () => tree(tree(part([0, 0, 0], { layerIndex: 0 }), part([0, 1, 0], { layerIndex: 1 }), part([0, 2, 0], { layerIndex: 2 }))), parts: 3 },
    { name: "two layered children of the root, among unlayered ones", build: () => tree(part([0, 0, 0], { layerIndex: 0 }), part([1, 0, 0]), part([2, 0, 0], { layerIndex: 1 })), parts: 2 },
    { name: "a single layered child and nothing else", build: () => tree(part([0, 0, 0], { layerIndex: 0 })), parts: 0 },
    { name: "two children of which one is layered", build: () => tree(part([0, 0, 0], { layerIndex: 0 }), part([1, 0, 0])), parts: 0 },
    { name: "a branching root whose layered parts sit deeper", build: () => tree(tree(part([0, 0, 0], { layerIndex: 0 }), part([1, 0, 0], { layerIndex: 1 })), part([3, 0, 0])), parts: 0 },
    { name: "no layers at all", build: () => tree(part([0, 0, 0]), part([1, 0, 0])), parts: 0 },
  ])("$name: $parts parts", ({ build, parts }) => {
    const root = build();
    expect(findExplodableParts(root)).toHaveLength(parts);
    expect(planExplosion(root) === null).toBe(parts < 2);
  });
});

describe("explosion plan", () => {
  it.each([
    {
      name: "three layers spread along y: the middle one stays",
      parts: [
        { at: [0, 0, 0], layer: 0 },
        { at: [0.2, 1, 0], layer: 1 },
        { at: [0, 2, 0.1], layer: 2 },
      ],
      axis: "y",
      steps: [-1, 0, 1],
    },
    { name: "layers 1 and 3 move one step each way (mean 2)", parts: [{ at: [0, 0, 0], layer: 1 }, { at: [0, 0, 3], layer: 3 }], axis: "z", steps: [-1, 1] },
    { name: "a tie between axes picks the first of x, y, z", parts: [{ at: [0, 0, 0], layer: 0 }, { at: [1, 1, 1], layer: 1 }], axis: "x", steps: [-0.5, 0.5] },
    {
      name: "the layer order, not the place, decides the direction",
      parts: [{ at: [0, 0, 0], layer: 5 }, { at: [2, 0, 0], layer: 0 }, { at: [4, 0, 0], layer: 1 }],
      axis: "x",
      steps: [3, -2, -1],
    },
  ])("$name", ({ parts, axis, steps }) => {
    const root = tree(...parts.map(({ at, layer }) => part(at as [number, number, number], { layerIndex: layer })));
    const size = frameModel(root).size;
    const step = 0.16 * Math.max(size.x, size.y, size.z);
    const plan = planExplosion(root)!;
    expect(plan.axis).toBe(axis);
    expect(plan.step).toBeCloseTo(step, 9);
    plan.parts.forEach((entry, index) => {
      const expected = new Vector3();
      expected[axis as "x" | "y" | "z"] = steps[index] * step;
      expect(entry.modelOffset.distanceTo(expected)).toBeLessThan(1e-9);
      // Directly under the root, the parent frame is the model frame.
      expect(entry.offset.distanceTo(expected)).toBeLessThan(1e-9);
    });
  });

  // Parts under a transformed node must still move the planned distance along the planned axis
  // as seen in the model, whatever the node does to their own coordinates.
  it.each([
    { name: "a node scaled by 0.01 (a file in centimetres)", transform: (node: Object3D) => node.scale.setScalar(0.01), unit: 100 },
    { name: "a Z-up node turned to Y-up", transform: (node: Object3D) => node.rotation.set(-Math.PI / 2, 0, 0), unit: 1 },
    { name: "a node scaled, turned and moved", transform: (node: Object3D) => (node.scale.set(0.01, 0.02, 0.01), node.rotation.set(0.3, -1.1, 0.5), node.position.set(4, -2, 7)), unit: 100 },
  ])("under $name, parts move along the model's axis by the planned distance", ({ transform, unit }) => {
    // Laid out along the node's own z, which its transform carries somewhere else in the model.
    const layered = tree(part([0, 0, -2 * unit], { layerIndex: 0 }, unit), part([0, 0, 0], { layerIndex: 1 }, unit), part([0, 0, 2 * unit], { layerIndex: 2 }, unit));
    transform(layered);
    const root = tree(layered);
    const plan = planExplosion(root)!;
    expect(plan).not.toBeNull();

    const starts = plan.parts.map((entry) => worldOf(entry.object));
    settle(plan, true);
    plan.parts.forEach((entry, index) => {
      const moved = worldOf(entry.object).sub(starts[index]);
      expect(moved.distanceTo(entry.modelOffset)).toBeLessThan(plan.step * 1e-3);
    });
    const travel = plan.parts.map((entry) => entry.modelOffset.length() / plan.step);
    expect(travel.map((value) => Math.round(value * 1000) / 1000)).toEqual([1, 0, 1]);
    // The axis is the one the parts are spread along in the model, not in their own frame.
    const spreadAxis = (["x", "y", "z"] as const).reduce((best, name) =>
      Math.abs(starts[2][name] - starts[0][name]) > Math.abs(starts[2][best] - starts[0][best]) ? name : best,
    );
    expect(plan.axis).toBe(spreadAxis);

    settle(plan, false);
    plan.parts.forEach((entry, index) => expect(worldOf(entry.object).distanceTo(starts[index])).toBeLessThan(1e-9 * unit + 1e-9));
  });
});

describe("explosion easing", () => {
  it.each([
    { seconds: 0, fraction: 0 },
    { seconds: -1, fraction: 0 },
    { seconds: 1 / 60, fraction: 0.1 },
    { seconds: 0.1, fraction: 0.6 },
    { seconds: 1 / 6, fraction: 1 },
    { seconds: 2, fraction: 1 },
  ])("a frame of $seconds s covers $fraction of the way", ({ seconds, fraction }) => {
    expect(easeFraction(seconds)).toBeCloseTo(fraction, 12);
  });

  it("moves parts by the fraction of what remains each frame and comes to rest", () => {
    const root = tree(part([0, 0, 0], { layerIndex: 0 }), part([0, 0, 1], { layerIndex: 1 }));
    const plan = planExplosion(root)!;
    const back = plan.parts[0];
    const full = back.offset.z;
    expect(stepExplosion(plan, true, 1 / 60)).toBe(true);
    expect(back.object.position.z).toBeCloseTo(full * 0.1, 12);
    stepExplosion(plan, true, 1 / 60);
    expect(back.object.position.z).toBeCloseTo(full * 0.19, 12);
    settle(plan, true);
    expect(back.object.position.z).toBe(full);
    expect(stepExplosion(plan, true, 1 / 60)).toBe(false);
    // A long pause (a background tab) jumps straight to the end instead of overshooting.
    expect(stepExplosion(plan, false, 5)).toBe(false);
    expect(back.object.position.z).toBe(0);
  });
});

describe("auto-rotation", () => {
  it.each([
    { compact: true, exploded: false, reduced: false, enabled: true, speed: 1.2 },
    { compact: true, exploded: true, reduced: false, enabled: true, speed: 1.2 },
    { compact: false, exploded: false, reduced: false, enabled: true, speed: 0.65 },
    { compact: false, exploded: true, reduced: false, enabled: false, speed: 0.65 },
    { compact: true, exploded: false, reduced: true, enabled: false, speed: 1.2 },
    { compact: false, exploded: false, reduced: true, enabled: false, speed: 0.65 },
  ])("compact $compact, exploded $exploded, reduced motion $reduced: turning $enabled", ({ compact, exploded, reduced, enabled, speed }) => {
    expect(autoRotation(compact, exploded, reduced)).toEqual({ enabled, speed });
  });
});
