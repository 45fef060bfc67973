import { readFileSync } from "node:fs";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";
import type { Object3D } from "three";
import { describe, expect, test } from "vitest";
import { buildSampleModel, sampleModelModuleText } from "../scripts/make-sample-model.mjs";
import { createSampleProject, effectiveStartSceneId, validateProject } from "./index";

const LAYERS: [string, number][] = [
  ["Front Glass", 0],
  ["LCD Panel", 1],
  ["Quantum Dot Film", 2],
  ["Light Guide Plate", 4],
  ["LED Backlight", 6],
  ["Logic & Power Boards", 7],
  ["Chassis Frame", 8],
  ["Rear Cover", 9],
];

function modelBytes(): Uint8Array {
  const asset = createSampleProject().assets.find((a) => a.id === "asset-qled-tv-model")!;
  const prefix = "data:model/gltf-binary;base64,";
  expect(asset.dataUrl!.startsWith(prefix)).toBe(true);
  return new Uint8Array(Buffer.from(asset.dataUrl!.slice(prefix.length), "base64"));
}

describe("sample project", () => {
  test("is valid and starts in the lobby", () => {
    const sample = createSampleProject();
    expect(validateProject(sample)).toEqual([]);
    expect(effectiveStartSceneId(sample)).toBe("scene-lobby");
    expect(sample).toMatchObject({ id: "sample-showcase-tour", name: "Orbisk Studio Showcase", floorplans: [] });
    expect(sample).not.toHaveProperty("guidedTour");
    expect(sample.scenes.map((s) => [s.id, s.hotspots.map((h) => [h.id, h.type, h.position.yaw, h.position.pitch])])).toEqual([
      ["scene-lobby", [["hotspot-lobby-welcome-text", "text", 0, 10], ["hotspot-lobby-about", "info", -30, 2], ["hotspot-lobby-to-plant", "navigation", 45, -6]]],
      [
        "scene-plant-floor",
        [
          ["hotspot-plant-to-lobby", "navigation", -55, -6],
          ["hotspot-plant-cnc-station", "info", -10, 4],
          ["hotspot-plant-prototype", "info", 80, 2],
          ["hotspot-plant-ppe-sign", "text", 130, 12],
        ],
      ],
    ]);
    for (const h of sample.scenes.flatMap((s) => s.hotspots)) if (h.type === "info") expect(h.title).toBe(h.label);
    expect(createSampleProject()).toEqual(sample);
    expect(createSampleProject().scenes).not.toBe(sample.scenes);
  });

  test("the committed model module is what the generator builds", () => {
    const committed = readFileSync(new URL("./sampleModel.generated.ts", import.meta.url), "utf8");
    expect(committed).toBe(sampleModelModuleText());
    expect(Buffer.from(buildSampleModel()).equals(Buffer.from(modelBytes()))).toBe(true);
  });

  test("the model is a well-formed glTF 2.0 binary", () => {
    const bytes = modelBytes();
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    expect(view.getUint32(0, true)).toBe(0x46546c67);
    expect(view.getUint32(4, true)).toBe(2);
    expect(view.getUint32(8, true)).toBe(bytes.byteLength);
    const jsonLength = view.getUint32(12, true);
    expect(view.getUint32(16, true)).toBe(0x4e4f534a);
    expect(jsonLength % 4).toBe(0);
    const gltf = JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + jsonLength)));
    const binLength = view.getUint32(20 + jsonLength, true);
    expect(view.getUint32(24 + jsonLength, true)).toBe(0x004e4942);
    expect(28 + jsonLength + binLength).toBe(bytes.byteLength);
    expect(gltf.asset.version).toBe("2.0");
    expect(gltf.buffers).toEqual([{ byteLength: expect.any(Number) }]);
    expect(gltf.buffers[0].byteLength).toBeLessThanOrEqual(binLength);
    for (const view of gltf.bufferViews) expect(view.byteOffset + view.byteLength).toBeLessThanOrEqual(gltf.buffers[0].byteLength);
  });

  test("three's loader reads it as a TV whose eight layer groups carry label and layerIndex", async () => {
    const bytes = modelBytes();
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
    const gltf = await new GLTFLoader().parseAsync(buffer, "");
    const root = gltf.scene;
    expect(root.children).toHaveLength(1);
    const tv = root.children[0];
    expect(tv.children.map((c) => [c.userData.label, c.userData.layerIndex])).toEqual(LAYERS);
    // The layers stack along z in layer order, so an explosion along z spreads them apart.
    const z = tv.children.map((c) => c.position.z);
    expect([...z].sort((a, b) => a - b)).toEqual(z);
    expect(new Set(tv.children.map((c) => `${c.position.x},${c.position.y}`)).size).toBe(1);

    const labelled: Object3D[] = [];
    let meshes = 0;
    root.traverse((o) => {
      if (o.userData.label !== undefined) labelled.push(o);
      if ((o as { isMesh?: boolean }).isMesh) meshes += 1;
    });
    expect(meshes).toBeGreaterThan(50);
    for (const group of tv.children) {
      expect(group.children.length).toBeGreaterThan(0);
      group.traverse((o) => {
        expect(o.userData).toMatchObject({ label: group.userData.label, layerIndex: group.userData.layerIndex });
      });
    }
    expect(new Set(labelled.map((o) => o.userData.label))).toEqual(new Set(LAYERS.map(([l]) => l)));
  });
});
