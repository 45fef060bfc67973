import { describe, expect, it } from "vitest";
import type { Hotspot, TourProject } from "../../../model";
import { createSampleProject } from "../../../model";
import {
  applyStyle,
  chooseIcon,
  deleteHotspot,
  duplicateHotspot,
  highlightUpdate,
  nudgedPosition,
  optionUpdate,
  placeHotspot,
  positionUpdate,
  type PendingPlacement,
} from "./operations";

const marker = (fields: Partial<Hotspot> = {}): Hotspot => ({ id: "h1", type: "info", label: "Desk", position: { yaw: 0, pitch: 0 }, ...fields });

function project(sceneCount: number): TourProject {
  const base = createSampleProject();
  const scenes = Array.from({ length: sceneCount }, (_, index) => ({
    id: `s${index}`,
    name: `Room ${index}`,
    panoramaAssetId: "",
    hotspots: [] as Hotspot[],
  }));
  return { ...base, scenes, assets: [] };
}

describe("placing a hotspot", () => {
  const media: PendingPlacement = {
    kind: "media",
    type: "object",
    label: "Chair",
    asset: { id: "asset-object-1", name: "chair.glb", kind: "object", relativePath: "assets/chair.glb" },
  };
  it.each([
    ["navigation, one scene", 1, { kind: "navigation" }, { type: "navigation", label: "Navigation", targetSceneId: "s0" }, "Placed hotspot Navigation"],
    ["navigation, two scenes", 2, { kind: "navigation" }, { type: "navigation", label: "Room 1", targetSceneId: "s1" }, "Placed hotspot Room 1"],
    ["wall text", 1, { kind: "text" }, { type: "text", text: "Your text here", labelMode: "hidden", textSize: 56 }, "Placed wall text"],
    ["link", 1, { kind: "link" }, { type: "info", iconName: "website", linkOpensDirectly: true, linkUrl: "" }, "Placed website link - add its address under Website link"],
    ["landmark", 1, { kind: "landmark" }, { type: "info", callout: { subtitle: "10 min drive" }, iconName: "building" }, "Placed landmark - set its name and second line"],
    ["media", 1, media, { type: "object", label: "Chair", title: "Chair", assetId: "asset-object-1" }, "Placed 3D object hotspot Chair"],
  ] as const)("%s", (_name, scenes, placement, fields, message) => {
    const placed = placeHotspot(project(scenes), "s0", placement as PendingPlacement, "hotspot-1", 12.6, -95);
    expect(placed.hotspot).toMatchObject({ id: "hotspot-1", iconSize: 44, position: { yaw: 13, pitch: -90 }, ...fields });
    expect(placed.message).toBe(message);
    expect(placed.project.scenes[0].hotspots).toEqual([placed.hotspot]);
    expect(placed.project.assets.map((asset) => asset.id)).toEqual(placement.kind === "media" ? ["asset-object-1"] : []);
  });
});

describe("position and highlight updates", () => {
  const square = [
    { yaw: 170, pitch: 80 },
    { yaw: -170, pitch: 80 },
    { yaw: -170, pitch: 70 },
    { yaw: 170, pitch: 70 },
  ];
  it("gives a highlight across the seam its centre on the seam", () => {
    const { hotspot, message } = highlightUpdate(marker({ callout: { subtitle: "x" } }), square);
    expect(message).toBe("Turned the hotspot into a highlight");
    expect(hotspot.position).toEqual({ yaw: 180, pitch: 75 });
    expect(hotspot.callout).toBeUndefined();
  });
  it.each([
    [3, "Removed a highlight corner"],
    [4, "Updated hotspot highlight"],
    [5, "Updated hotspot highlight"],
  ])("a square given %i corners says %s", (count, message) => {
    const highlighted = highlightUpdate(marker(), square).hotspot;
    const corners = [...square, { yaw: 175, pitch: 60 }].slice(0, count);
    expect(highlightUpdate(highlighted, corners).message).toBe(message);
  });
  it("clears a highlight with too few corners and leaves wall text alone", () => {
    const highlighted = highlightUpdate(marker(), square).hotspot;
    const cleared = highlightUpdate(highlighted, square.slice(0, 2));
    expect(cleared.hotspot.polygon).toBeUndefined();
    expect(cleared.message).toBe("Turned the highlight back into a marker");
    const text = marker({ type: "text" });
    expect(highlightUpdate(text, square).hotspot).toBe(text);
  });
  it("moves a highlight up toward the pole only until its top corner reaches 89", () => {
    const highlighted = highlightUpdate(marker(), square).hotspot;
    const moved = positionUpdate(highlighted, { pitch: 90 });
    expect(moved.polygon!.map((corner) => corner.pitch)).toEqual([89, 89, 79, 79]);
    expect(moved.position).toEqual({ yaw: 180, pitch: 84 });
  });
  it("clamps a point and keeps the other value", () => {
    expect(positionUpdate(marker({ position: { yaw: 10, pitch: 5 } }), { pitch: 120 }).position).toEqual({ yaw: 10, pitch: 90 });
  });
  it("nudges without wrapping the yaw round", () => {
    expect(nudgedPosition({ yaw: 180, pitch: 0 }, "right", 10)).toEqual({ yaw: 180, pitch: 0 });
    expect(nudgedPosition({ yaw: 0, pitch: 85 }, "up", 10)).toEqual({ yaw: 0, pitch: 90 });
  });
});

describe("option and appearance updates", () => {
  it.each([
    ["opacity raised to its floor", marker(), { opacity: 0.1 }, { opacity: 0.3 }],
    ["a key not allowed for the type is ignored", marker(), { tilt: 20, startPage: 3 }, { tilt: undefined, startPage: undefined }],
    ["empty removes", marker({ popupSize: "large" }), { popupSize: "" }, { popupSize: undefined }],
    ["arrival view clamped and rounded", marker({ type: "navigation" }), { targetView: { yaw: 12.4, pitch: 88, fov: 120 } }, { targetView: { yaw: 12, pitch: 85, fov: 100 } }],
    ["tilt clamped", marker({ type: "text" }), { tilt: 75.2 }, { tilt: 60 }],
    ["page at least one", marker({ type: "document" }), { startPage: "x" }, { startPage: 1 }],
  ] as const)("%s", (_name, hotspot, fields, expected) => {
    const updated = optionUpdate(hotspot as Hotspot, fields as Record<string, unknown>) as unknown as Record<string, unknown>;
    for (const [key, value] of Object.entries(expected)) expect(updated[key]).toEqual(value);
  });
  it("fixes a stored opacity below the floor on the next update", () => {
    expect(optionUpdate(marker({ opacity: 0.1 }), { locked: true }).opacity).toBe(0.3);
  });
  it("applying a style without a colour brings back the type colour but keeps the size", () => {
    const styled = applyStyle(marker({ iconColor: "#ff0000", iconSize: 60, pulse: true }), { labelMode: "always" });
    expect(styled).toMatchObject({ labelMode: "always", iconSize: 60 });
    expect(styled.iconColor).toBeUndefined();
    expect(styled.pulse).toBeUndefined();
  });
  it("choosing an icon removes the marker image", () => {
    const chosen = chooseIcon(marker({ iconAssetId: "a", iconName: "star" }), "flag");
    expect(chosen.iconName).toBe("flag");
    expect("iconAssetId" in chosen).toBe(false);
    expect(chooseIcon(marker({ iconName: "star" }), "default").iconName).toBeUndefined();
  });
});

describe("duplicate and delete", () => {
  it("puts a same-scene copy 8 degrees right, across the seam", () => {
    const doc = project(2);
    doc.scenes[0].hotspots = [marker({ position: { yaw: 175, pitch: 3 } })];
    const result = duplicateHotspot(doc, "s0", "h1", "s0", "hotspot-2")!;
    expect(result.copy).toMatchObject({ id: "hotspot-2", label: "Desk copy", position: { yaw: -177, pitch: 3 } });
    expect(result.message).toBe("Duplicated the hotspot");
    expect(doc.scenes[0].hotspots).toHaveLength(1);
  });
  it("points a navigation copy into its own target scene at the first other scene", () => {
    const doc = project(3);
    doc.scenes[0].hotspots = [marker({ type: "navigation", targetSceneId: "s1" })];
    const result = duplicateHotspot(doc, "s0", "h1", "s1", "hotspot-2")!;
    expect(result.project.scenes[1].hotspots[0]).toMatchObject({ targetSceneId: "s0", label: "Desk", position: { yaw: 0, pitch: 0 } });
    expect(result.message).toBe("Copied the hotspot to Room 1");
    expect(duplicateHotspot(doc, "s0", "h1", "gone", "x")).toBeNull();
  });
  it("removes every quiz reference to a deleted hotspot", () => {
    const doc = project(1);
    doc.scenes[0].hotspots = [marker(), marker({ id: "h2" })];
    doc.scenes[0].quiz = {
      enabled: true,
      questions: [
        { type: "find-correct", prompt: "Which?", correctHotspotIds: ["h1"], decoyHotspotIds: ["h2", "h1"] },
        { type: "sequence", prompt: "Order", sequenceHotspotIds: ["h2", "h1"] },
        { type: "read-confirm", prompt: "Read", hotspotId: "h1" },
      ],
    };
    const next = deleteHotspot(doc, "s0", "h1");
    expect(next.scenes[0].hotspots.map((hotspot) => hotspot.id)).toEqual(["h2"]);
    expect(JSON.stringify(next.scenes[0].quiz)).not.toContain('"h1"');
    expect(next.scenes[0].quiz!.questions[0]).toMatchObject({ correctHotspotIds: [], decoyHotspotIds: ["h2"] });
    expect(doc.scenes[0].quiz!.questions[2].hotspotId).toBe("h1");
  });
});
