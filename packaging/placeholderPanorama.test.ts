import { describe, expect, it } from "vitest";
import { createSampleProject, usedAssetIds } from "../model";
import { drawPlaceholderPanorama, withPlaceholderPanoramas } from "./placeholderPanorama";

describe("placeholder panoramas", () => {
  it("gives every scene without a usable panorama a generated one of its own", () => {
    const project = createSampleProject();
    project.assets.push({ id: "photo", name: "p.jpg", kind: "panorama", relativePath: "assets/p.jpg", sizeBytes: 10 });
    project.scenes.push({ ...project.scenes[0], id: "scene-photo", name: "Photo", panoramaAssetId: "photo" });
    project.scenes.push({ ...project.scenes[0], id: "scene-lost", name: "", panoramaAssetId: "asset-gone" });
    const out = withPlaceholderPanoramas(project, (scene) => `data:image/jpeg;base64,${scene.id === "scene-lost" ? "AAAA" : "AAAAAAAA"}`);
    expect(out.scenes.map((s) => s.panoramaAssetId)).toEqual([
      "asset-panorama-generated-scene-lobby",
      "asset-panorama-generated-scene-plant-floor",
      "photo",
      "asset-panorama-generated-scene-lost",
    ]);
    expect(out.assets.find((a) => a.id === "asset-panorama-generated-scene-lost")).toEqual({
      id: "asset-panorama-generated-scene-lost",
      name: "Scene (generated).jpg",
      kind: "panorama",
      relativePath: "assets/asset-panorama-generated-scene-lost.jpg",
      dataUrl: "data:image/jpeg;base64,AAAA",
      mimeType: "image/jpeg",
      sizeBytes: 3,
    });
    expect(out.assets.find((a) => a.id === "asset-panorama-generated-scene-lobby")!.name).toBe("Welcome Lobby (generated).jpg");
    // The sample's shared placeholder record is left unused, so the package drops it.
    expect(usedAssetIds(out).has("asset-panorama-placeholder")).toBe(false);
    expect(project.scenes[0].panoramaAssetId).toBe("asset-panorama-placeholder");
  });

  it.each([
    ["Operations", [0x3c, 0x4c, 0x53], [0x2b, 0x2f, 0x2c]],
    ["Retail", [0x4a, 0x3f, 0x57], [0x30, 0x2a, 0x38]],
    [undefined, [0x32, 0x48, 0x41], [0x25, 0x2e, 0x28]],
  ])("draws the %s room in its palette", (category, ceiling, floor) => {
    const picture = drawPlaceholderPanorama(category);
    const at = (x: number, y: number) => [...picture.data.subarray((y * 2048 + x) * 4, (y * 2048 + x) * 4 + 3)];
    const near = (actual: number[], expected: number[], slack: number) =>
      actual.every((value, i) => Math.abs(value - expected[i]) <= slack);
    // Bottom row of the ceiling (its highlight faded out) and top row of the floor (before its shade).
    expect(near(at(64, 139), ceiling, 4)).toBe(true);
    expect(near(at(64, 842), floor, 4)).toBe(true);
    expect(picture.data[3]).toBe(255);
  });
});
