import { Box3, BoxGeometry, Group, Mesh, MeshBasicMaterial, Vector3 } from "three";
import { describe, expect, it } from "vitest";
import { FRAMED_SIZE, frameModel } from "./framing";
import { partLabel } from "./labels";

function boxModel(size: [number, number, number], at: [number, number, number]) {
  const root = new Group();
  const mesh = new Mesh(new BoxGeometry(...size), new MeshBasicMaterial());
  mesh.position.set(...at);
  root.add(mesh);
  return root;
}

describe("framing", () => {
  it.each([
    { name: "a tiny model", size: [0.002, 0.001, 0.0005], at: [0.01, 0, 0] },
    { name: "a huge model off the origin", size: [800, 1200, 300], at: [5000, -200, 40] },
    { name: "a unit cube", size: [1, 1, 1], at: [0, 0, 0] },
  ] as const)("$name fills the view: largest side 2.25, centred on the origin", ({ size, at }) => {
    const model = boxModel([...size], [...at]);
    const framing = frameModel(model);
    expect(framing.scale * Math.max(...size)).toBeCloseTo(FRAMED_SIZE, 4);
    // Drawn the way the view draws it: scaled by k and moved by -centre x k.
    const holder = new Group();
    holder.scale.setScalar(framing.scale);
    holder.position.copy(framing.position);
    holder.add(model);
    const box = new Box3().setFromObject(holder);
    const drawn = box.getSize(new Vector3());
    expect(Math.max(drawn.x, drawn.y, drawn.z)).toBeCloseTo(FRAMED_SIZE, 6);
    expect(box.getCenter(new Vector3()).length()).toBeLessThan(1e-6 * FRAMED_SIZE);
  });

  it.each([
    { name: "an empty model", model: () => new Group() },
    { name: "a model of one flat point", model: () => boxModel([0, 0, 0], [1, 2, 3]) },
  ])("$name keeps scale 1", ({ model }) => {
    const framing = frameModel(model());
    expect(framing.scale).toBe(1);
    expect(Number.isFinite(framing.position.x)).toBe(true);
  });
});

describe("part names", () => {
  const chain = (...labels: unknown[]) => {
    // labels[0] is the outermost node, the last one the hit mesh.
    const nodes = labels.map((label) => {
      const node = new Group();
      if (label !== undefined) node.userData.label = label;
      return node;
    });
    nodes.slice(1).forEach((node, index) => nodes[index].add(node));
    return nodes[nodes.length - 1];
  };
  it.each([
    { name: "the hit mesh's own label", hit: () => chain("Panel", "Screw"), label: "Screw" },
    { name: "a mesh without a label whose parent is Panel", hit: () => chain("Panel", undefined), label: "Panel" },
    { name: "blank labels are passed over", hit: () => chain("Frame", "  ", ""), label: "Frame" },
    { name: "a label that is not text is passed over", hit: () => chain("Frame", 7), label: "Frame" },
    { name: "surrounding white space is trimmed", hit: () => chain(" Back Cover "), label: "Back Cover" },
    { name: "no label anywhere", hit: () => chain(undefined, undefined), label: null },
    { name: "nothing hit", hit: () => null, label: null },
  ])("$name", ({ hit, label }) => {
    expect(partLabel(hit())).toBe(label);
  });
});
