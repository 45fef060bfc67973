import { describe, expect, it } from "vitest";
import { createSampleProject, type Hotspot, type TourProject } from "../../../model";
import {
  addableGalleryAssets,
  appendGalleryItem,
  arrivalTexts,
  arrowDirectionUpdate,
  attachModel,
  calloutUpdate,
  captionGalleryItem,
  checkLinkAddress,
  galleryHint,
  heldIndex,
  infoUpdate,
  moveGalleryItem,
  navigationTargetUpdate,
  objectLabel,
  pickerAreas,
  previewItems,
  removeGalleryItem,
  showsLooksLike,
  speedWord,
  stepIndex,
  tiltCaption,
  transitionSpeed,
  transitionUpdate,
  wallTextUpdate,
} from "./operations";

const hs = (fields: Partial<Hotspot>): Hotspot => ({ id: "h", type: "navigation", label: "x", position: { yaw: 0, pitch: 0 }, ...fields }) as Hotspot;

// Two areas: Lobby and Hall in "Inside", Yard in "Outside".
function areaProject(): TourProject {
  const base = createSampleProject();
  const scene = (id: string, name: string, areaId: string) => ({ ...base.scenes[0], id, name, areaId, hotspots: [] });
  return {
    ...base,
    areas: [
      { id: "area-in", name: "Inside" },
      { id: "area-out", name: "Outside" },
    ],
    scenes: [scene("s-lobby", "Lobby", "area-in"), scene("s-hall", "Great Hall", "area-in"), scene("s-yard", "Yard", "area-out")],
  };
}

describe("navigation texts and choices", () => {
  it("a first target sets the style by area; a chosen style stays", () => {
    const project = areaProject();
    const [lobby] = project.scenes;
    expect(navigationTargetUpdate(project, lobby, hs({}), "s-hall")).toMatchObject({ targetSceneId: "s-hall", navigationStyle: "move" });
    expect(navigationTargetUpdate(project, lobby, hs({}), "s-yard")).toMatchObject({ targetSceneId: "s-yard", navigationStyle: "jump" });
    expect(navigationTargetUpdate(project, lobby, hs({ navigationStyle: "pointer" }), "s-hall").navigationStyle).toBe("pointer");
    expect(navigationTargetUpdate(project, lobby, hs({ type: "info" }), "s-hall").targetSceneId).toBeUndefined();
  });

  it.each([
    [-90, 270],
    [365, 5],
    [359.6, 0],
    [720, 0],
    [Number.NaN, 0],
  ])("arrow direction %s is stored as %s", (input, stored) => {
    expect(arrowDirectionUpdate(hs({}), input).arrowDirection).toBe(stored);
  });

  it.each<[Partial<Hotspot>, string, string, string]>([
    [{ targetSceneId: "s-yard" }, "Scene's own start view", "Visitors arrive in Yard as it normally opens", "Choose view"],
    [{ targetSceneId: "s-yard", targetView: { yaw: -44.6, pitch: 0, fov: 75 } }, "Custom arrival view", "Visitors arrive in Yard facing -45°", "Change"],
    [{ targetSceneId: "gone" }, "Scene's own start view", "Visitors arrive in the next scene as it normally opens", "Choose view"],
  ])("arrival box for %j", (fields, heading, line, button) => {
    expect(arrivalTexts(areaProject(), hs(fields))).toEqual({ heading, line, button });
  });

  it("speed words, clamped speeds, tilt captions and the Looks like step", () => {
    expect([200, 399, 400, 700, 701, 1000].map(speedWord)).toEqual(["Quick", "Quick", "Normal", "Normal", "Slow", "Slow"]);
    expect([undefined, 50, 5000, 600].map((transitionSpeedMs) => transitionSpeed({ transitionSpeedMs }))).toEqual([450, 200, 1000, 600]);
    expect(transitionUpdate(hs({}), { transitionSpeedMs: 1234.4 }).transitionSpeedMs).toBe(1000);
    expect([0, -35, 20].map(tiltCaption)).toEqual(["Facing you", "35° left", "20° right"]);
    const corners = [{ yaw: 0, pitch: 0 }, { yaw: 5, pitch: 0 }, { yaw: 5, pitch: 5 }];
    expect([hs({}), hs({ callout: {} }), hs({ polygon: corners })].map(showsLooksLike)).toEqual([true, false, false]);
  });

  it("the picker groups by area and filters by the trimmed, lower-cased query", () => {
    const project = areaProject();
    expect(pickerAreas(project, "").map((area) => [area.name, area.scenes.map((scene) => scene.name)])).toEqual([
      ["Inside", ["Lobby", "Great Hall"]],
      ["Outside", ["Yard"]],
    ]);
    expect(pickerAreas(project, "  HALL ").map((area) => area.scenes.map((scene) => scene.id))).toEqual([["s-hall"]]);
    expect(pickerAreas(project, "nowhere")).toEqual([]);
  });
});

describe("website address field", () => {
  it.each([
    ["", { state: "empty" }],
    ["   ", { state: "empty" }],
    ["example.com", { state: "ok", normalised: "https://example.com/", hint: "Opens https://example.com/" }],
    ["https://example.com/", { state: "ok", normalised: "https://example.com/", hint: null }],
    ["example.com:8080/x", { state: "ok", normalised: "https://example.com:8080/x", hint: "Opens https://example.com:8080/x" }],
    ["mailto:", { state: "invalid" }],
    ["tel:", { state: "invalid" }],
    ["tel:+4412", { state: "ok", normalised: "tel:+4412", hint: null }],
    ["javascript:alert(1)", { state: "invalid" }],
    ["intranet", { state: "invalid" }],
  ])("%j", (text, expected) => {
    expect(checkLinkAddress(text)).toEqual(expected);
  });
});

describe("content updates", () => {
  it("wall text: the label follows the words, the size is clamped, a cleared text keeps the label", () => {
    const sign = hs({ type: "text", label: "Old", text: "Old" });
    expect(wallTextUpdate(sign, { text: "Exit" })).toMatchObject({ text: "Exit", label: "Exit" });
    expect(wallTextUpdate(sign, { text: "" })).toMatchObject({ text: "", label: "Old" });
    expect(wallTextUpdate(sign, { textSize: 200 }).textSize).toBe(96);
    expect(wallTextUpdate(sign, { textSize: 23.4 }).textSize).toBe(24);
    expect(wallTextUpdate(hs({}), { text: "x" }).text).toBeUndefined();
  });

  it("info: empty link fields are removed, the description stays a string, other types are untouched", () => {
    const info = hs({ type: "info", linkUrl: "a.com", linkLabel: "Go", linkOpensDirectly: true, description: "d" });
    const next = infoUpdate(info, { linkUrl: "", linkLabel: "", linkOpensDirectly: false, description: "" });
    expect(next).not.toHaveProperty("linkUrl");
    expect(next).not.toHaveProperty("linkLabel");
    expect(next).not.toHaveProperty("linkOpensDirectly");
    expect(next.description).toBe("");
    expect(infoUpdate(hs({}), { description: "x" })).toEqual(hs({}));
  });

  it("callout: the second line is cut to 80 and a polygon goes", () => {
    const corners = [{ yaw: 0, pitch: 0 }, { yaw: 5, pitch: 0 }, { yaw: 5, pitch: 5 }];
    const result = calloutUpdate(hs({ type: "info", polygon: corners, callout: { poleHeight: 100 } }), { subtitle: "y".repeat(90) });
    expect(result.hotspot.callout).toEqual({ poleHeight: 100, subtitle: "y".repeat(80) });
    expect(result.hotspot).not.toHaveProperty("polygon");
    expect(result.message).toBe("Updated landmark");
    expect(calloutUpdate(hs({ type: "info" }), { subtitle: "a" }).message).toBe("Turned the hotspot into a landmark");
  });

  it("attaching a model adds the asset and points the info hotspot at it in one document", () => {
    const project = createSampleProject();
    const asset = { id: "asset-object-1", name: "engine.glb", kind: "object" as const, relativePath: "assets/x.glb" };
    const next = attachModel(project, "scene-lobby", "hotspot-lobby-about", asset)!;
    expect(next.assets.at(-1)).toEqual(asset);
    expect(next.scenes[0].hotspots.find((h) => h.id === "hotspot-lobby-about")?.objectAssetId).toBe("asset-object-1");
    expect(attachModel(project, "scene-lobby", "hotspot-lobby-to-plant", asset)).toBeNull();
    expect(attachModel(project, "scene-lobby", "gone", asset)).toBeNull();
    expect([objectLabel("engine.v2.glb"), objectLabel(".glb"), objectLabel("model")]).toEqual(["engine.v2", "New object", "model"]);
  });
});

describe("gallery", () => {
  const gallery = [{ assetId: "a" }, { assetId: "b", caption: "B" }, { assetId: "c" }];
  it("moves, removes, captions and appends without touching the input", () => {
    expect(moveGalleryItem(gallery, 0, 1).map((item) => item.assetId)).toEqual(["b", "a", "c"]);
    expect(moveGalleryItem(gallery, 2, -1).map((item) => item.assetId)).toEqual(["a", "c", "b"]);
    // The ends do not move further.
    expect(moveGalleryItem(gallery, 0, -1)).toEqual(gallery);
    expect(moveGalleryItem(gallery, 2, 1)).toEqual(gallery);
    expect(removeGalleryItem(gallery, 1).map((item) => item.assetId)).toEqual(["a", "c"]);
    expect(captionGalleryItem(gallery, 0, "z".repeat(200))[0].caption).toHaveLength(160);
    expect(appendGalleryItem(gallery, "d").at(-1)).toEqual({ assetId: "d" });
    expect(gallery.map((item) => item.assetId)).toEqual(["a", "b", "c"]);
  });

  it("offers only pictures not yet shown, and counts the main picture", () => {
    const image = (id: string) => ({ id, name: id, kind: "image" as const, relativePath: id });
    const assets = [image("main"), image("a"), image("free"), { ...image("vid"), kind: "video" as const }];
    const hotspot = hs({ type: "image", assetId: "main", gallery: [{ assetId: "a" }] });
    expect(addableGalleryAssets(assets, hotspot).map((asset) => asset.id)).toEqual(["free"]);
    expect([galleryHint(undefined), galleryHint([]), galleryHint(gallery)]).toEqual([
      "Add more pictures to make a gallery",
      "Add more pictures to make a gallery",
      "4 pictures - visitors swipe or use the arrows",
    ]);
  });

  it("the preview lists the main picture first and steps round; a removal holds the index in the list", () => {
    const hotspot = hs({ type: "image", assetId: "m", caption: "Main", gallery: gallery.slice(0, 2) });
    expect(previewItems(hotspot)).toEqual([{ assetId: "m", caption: "Main" }, { assetId: "a" }, { assetId: "b", caption: "B" }]);
    expect(previewItems(hs({ type: "video", assetId: "v", gallery }))).toEqual([{ assetId: "v" }]);
    expect([stepIndex(2, 1, 3), stepIndex(0, -1, 3), stepIndex(1, 1, 3)]).toEqual([0, 2, 2]);
    expect([heldIndex(4, 2), heldIndex(1, 3), heldIndex(3, 0)]).toEqual([1, 1, 0]);
  });
});
