import { describe, expect, it } from "vitest";
import { newProject, type Hotspot, type Scene, type TourProject } from "../../../model";
import {
  addArea,
  addConnection,
  addGeneratedScene,
  addImportedPanoramas,
  connectionHotspotCount,
  deleteArea,
  deleteAreaQuestions,
  deleteScene,
  duplicateScene,
  moveScene,
  removeConnection,
  renameArea,
  renameConnection,
  renameScene,
  updateSceneFields,
} from "./operations";
import { areaGroups, navigationEdges, overviewChain, searchQuery } from "./queries";
import { nextFreeName } from "./names";

const link = (id: string, target: string, label = target): Hotspot => ({
  id,
  type: "navigation",
  label,
  targetSceneId: target,
  position: { yaw: 0, pitch: 0 },
});

function scene(id: string, areaId: string, hotspots: Hotspot[] = [], extra: Partial<Scene> = {}): Scene {
  return { id, name: id.toUpperCase(), areaId, panoramaAssetId: `p-${id}`, hotspots, ...extra };
}

// Areas x and y; x holds a, b; y holds c. a links to b and c.
function fixture(): TourProject {
  const project = newProject("Fixture");
  return {
    ...project,
    areas: [
      { id: "x", name: "Ground" },
      { id: "y", name: "Roof" },
    ],
    scenes: [scene("a", "x", [link("h1", "b"), link("h2", "c")]), scene("b", "x"), scene("c", "y", [link("h3", "a")])],
    settings: { startSceneId: "a" },
    floorplans: [
      { id: "f", name: "Plan", assetId: "img", markers: [
        { id: "m1", label: "A", sceneId: "a", x: 0, y: 0 },
        { id: "m3", label: "C", sceneId: "c", x: 1, y: 1 },
      ] },
    ],
    guidedTour: { enabled: true, autoStart: false, loop: false, idleRestartSeconds: 0, stops: [
      { id: "s1", sceneId: "a", durationSeconds: 8 },
      { id: "s3", sceneId: "c", durationSeconds: 8 },
    ] },
  };
}

const order = (project: TourProject) => project.scenes.map((s) => `${s.id}:${s.areaId}`).join(" ");

describe("moving a scene", () => {
  it.each([
    ["before another card", "c", "x", "b", "a:x c:x b:x", "Moved C"],
    ["to the end of an area", "a", "y", null, "b:x c:y a:y", "Moved A"],
    ["into an empty area by its own id", "b", "y", null, "a:x c:y b:y", "Moved B"],
  ])("%s", (_name, id, area, before, expected, message) => {
    const change = moveScene(fixture(), id, area, before);
    expect(change && order(change.project)).toBe(expected);
    expect(change?.message).toBe(message);
    expect(change?.activeSceneId).toBeUndefined();
  });

  it.each([
    ["onto its own card", "b", "x", "b"],
    ["to the end of its area where it already is", "b", "x", null],
    ["an unknown scene", "zz", "x", null],
  ])("changes nothing %s", (_name, id, area, before) => {
    expect(moveScene(fixture(), id, area, before)).toBeNull();
  });

  it("drops into an area with no scene after the last scene of the list", () => {
    const project = { ...fixture(), areas: [...fixture().areas!, { id: "z", name: "Cellar" }] };
    expect(order(moveScene(project, "a", "z")!.project)).toBe("b:x c:y a:z");
  });
});

describe("areas", () => {
  it("gives a project without areas its General area before the new one", () => {
    const project = { ...fixture(), areas: undefined };
    expect(addArea(project).project.areas!.map((a) => a.name)).toEqual(["General", "Area 2"]);
  });

  it.each([
    [["Area 2"], 2, "Area 3"],
    [["General", "Area 3"], 3, "Area 4"],
    [[], 2, "Area 2"],
  ])("new names take the next free number (%j)", (names, start, expected) => {
    expect(nextFreeName("Area", names, start)).toBe(expected);
  });

  it("adds an area whose number is not taken", () => {
    const project = { ...fixture(), areas: [{ id: "x", name: "Area 3" }, { id: "y", name: "Roof" }] };
    expect(addArea(project).message).toBe("Added Area 4");
  });

  it("keeps typed text and applies the fallback name only when the field is left", () => {
    expect(renameArea(fixture(), "x", "  ", false)?.project.areas![0].name).toBe("");
    expect(renameArea(fixture(), "x", "  ", true)?.project.areas![0].name).toBe("Untitled Area");
    expect(renameArea(fixture(), "x", "  Lobby ", false)).toMatchObject({ message: "Updated area" });
    expect(renameArea(fixture(), "x", "Ground", true)).toBeNull();
  });

  it("asks twice and names where kept scenes go", () => {
    expect(deleteAreaQuestions(fixture(), "y")).toEqual({
      first: 'Delete area "Roof"? It contains 1 scene.',
      second: '"Roof" contains 1 scene. Delete them permanently, or keep them (they\'ll move to "Ground")?',
    });
    const empty = { ...fixture(), areas: [...fixture().areas!, { id: "z", name: "Cellar" }] };
    expect(deleteAreaQuestions(empty, "z")).toEqual({ first: 'Delete area "Cellar"?', second: null });
  });

  it("keeps the scenes of a deleted area in place, in the first remaining area", () => {
    const change = deleteArea(fixture(), "x", "keep", "a")!;
    expect(order(change.project)).toBe("a:y b:y c:y");
    expect(change.message).toBe("Deleted area Ground");
    expect(change.activeSceneId).toBeUndefined();
  });

  it("deletes an area with its scenes and everything that points at them", () => {
    const change = deleteArea(fixture(), "x", "delete", "a")!;
    const project = change.project;
    expect(order(project)).toBe("c:y");
    expect(project.scenes[0].hotspots).toEqual([]);
    expect(project.settings.startSceneId).toBe("c");
    expect(project.floorplans[0].markers.map((m) => m.id)).toEqual(["m3"]);
    expect(project.guidedTour!.stops.map((s) => s.id)).toEqual(["s3"]);
    expect(change).toMatchObject({ message: "Deleted area Ground and its scenes", activeSceneId: "c" });
  });

  it("refuses to delete the last area", () => {
    expect(deleteArea({ ...fixture(), areas: [{ id: "x", name: "Ground" }] }, "x", "delete", "a")).toBeNull();
  });
});

describe("adding and duplicating scenes", () => {
  it("adds a generated scene with the next free number and makes it active", () => {
    const project = { ...fixture(), scenes: [...fixture().scenes, scene("d", "x", [], { name: "Scene 4" })] };
    const change = addGeneratedScene(project, "y");
    const added = change.project.scenes.at(-1)!;
    const asset = change.project.assets.at(-1)!;
    expect(added).toMatchObject({ name: "Scene 5", areaId: "y", panoramaAssetId: asset.id, initialView: { yaw: 0, pitch: 0, fov: 75 } });
    expect(asset).toMatchObject({ name: "Generated Panorama 5", kind: "panorama", relativePath: "images/generated-panorama-5.jpg" });
    expect(asset.id).toMatch(/^asset-panorama-/);
    expect(change).toMatchObject({ message: "Added Scene 5", activeSceneId: added.id });
  });

  it("makes the first scene of an empty project its start scene", () => {
    const change = addGeneratedScene({ ...newProject("Empty"), scenes: [] });
    expect(change.project.settings.startSceneId).toBe(change.activeSceneId);
  });

  it("duplicates hotspots with new ids and points the copy's quiz at them", () => {
    const quizzed = fixture();
    quizzed.scenes[0] = {
      ...quizzed.scenes[0],
      quiz: { enabled: true, questions: [
        { type: "find-correct", prompt: "Which?", correctHotspotIds: ["h1"], decoyHotspotIds: ["h2"] },
        { type: "read-confirm", prompt: "Read", hotspotId: "h2" },
        { type: "sequence", prompt: "Order", sequenceHotspotIds: ["h2", "h1"] },
      ] },
    };
    const change = duplicateScene(quizzed, "a")!;
    const copy = change.project.scenes.at(-1)!;
    const [n1, n2] = copy.hotspots.map((h) => h.id);
    expect(copy.name).toBe("A Copy");
    expect(new Set([n1, n2, "h1", "h2"]).size).toBe(4);
    expect(copy.hotspots.map((h) => h.targetSceneId)).toEqual(["b", "c"]);
    expect(copy.quiz!.questions).toMatchObject([
      { correctHotspotIds: [n1], decoyHotspotIds: [n2] },
      { hotspotId: n2 },
      { sequenceHotspotIds: [n2, n1] },
    ]);
    expect(quizzed.scenes[0].quiz!.questions[0].correctHotspotIds).toEqual(["h1"]);
    expect(copy.hotspots[0].position).not.toBe(quizzed.scenes[0].hotspots[0].position);
    expect(change).toMatchObject({ message: "Duplicated A", activeSceneId: copy.id });
  });

  it("counts only copied panoramas as imported and keeps a failed one's data", () => {
    const files = ["one.jpg", "two.jpg", ".jpg"].map((fileName, i) => ({
      assetId: `asset-panorama-${i}`,
      sceneId: `scene-${i}`,
      fileName,
      mimeType: "image/jpeg",
      sizeBytes: 10,
      objectUrl: `blob:${i}`,
      imported: i === 1 ? undefined : { relativePath: `assets/asset-panorama-${i}-${fileName}`, filePath: `/p/${i}`, sizeBytes: 10 },
      keptDataUrl: i === 1 ? "data:image/jpeg;base64,AA==" : undefined,
    }));
    const change = addImportedPanoramas(fixture(), files, "y")!;
    const added = change.project.scenes.slice(3);
    expect(added.map((s) => s.name)).toEqual(["one", "two", "Scene 6"]);
    expect(change.message).toBe("Imported 2 panoramas");
    const failed = change.project.assets.find((a) => a.id === "asset-panorama-1")!;
    expect(failed).toMatchObject({ relativePath: "images/two.jpg", dataUrl: "data:image/jpeg;base64,AA==", objectUrl: "blob:1" });
    expect(failed.filePath).toBeUndefined();
    expect(change.activeSceneId).toBe("scene-0");
  });
});

describe("deleting a scene", () => {
  it("removes links, pins and stops to it and repairs the start and active scene", () => {
    const change = deleteScene(fixture(), "a", "a")!;
    expect(change.project.scenes.map((s) => s.id)).toEqual(["b", "c"]);
    expect(change.project.scenes[1].hotspots).toEqual([]);
    expect(change.project.settings.startSceneId).toBe("b");
    expect(change.project.floorplans[0].markers.map((m) => m.id)).toEqual(["m3"]);
    expect(change.project.guidedTour!.stops.map((s) => s.id)).toEqual(["s3"]);
    expect(change).toMatchObject({ message: "Deleted A", activeSceneId: "b" });
  });

  it("leaves no start scene when the last scene goes", () => {
    const only = { ...fixture(), scenes: [scene("a", "x")] };
    const change = deleteScene(only, "a", "a")!;
    expect(change.project.settings.startSceneId).toBeUndefined();
    expect(change.activeSceneId).toBeNull();
  });
});

describe("scene fields", () => {
  it("renames with the fallback only on leaving the field", () => {
    expect(renameScene(fixture(), "a", " ", false)!.project.scenes[0].name).toBe("");
    expect(renameScene(fixture(), "a", " ", true)!.project.scenes[0].name).toBe("Untitled Scene");
  });

  it("writes and clears fields", () => {
    const change = updateSceneFields(fixture(), "a", { tags: ["x"], category: "Hall", thumbnailAssetId: undefined })!;
    expect(change.project.scenes[0]).toMatchObject({ tags: ["x"], category: "Hall" });
    expect(change.message).toBe("Updated scene properties");
    const cleared = updateSceneFields(change.project, "a", { tags: [] })!;
    expect("tags" in cleared.project.scenes[0]).toBe(false);
  });
});

describe("connections", () => {
  it("adds links spread around the view, counts, renames and removes them", () => {
    let project = addConnection(fixture(), "a", "b")!.project;
    const added = project.scenes[0].hotspots.at(-1)!;
    expect(added).toMatchObject({ label: "B", targetSceneId: "b", position: { yaw: 2 * 47 - 180, pitch: 0 } });
    expect(connectionHotspotCount(project, "a", "b")).toBe(2);

    const renamed = renameConnection(project, "a", "b", "  Hall", false)!;
    expect(renamed.message).toBe("Updated navigation link");
    expect(renamed.project.scenes[0].hotspots.filter((h) => h.targetSceneId === "b").map((h) => h.label)).toEqual(["Hall", "Hall"]);
    expect(renameConnection(project, "a", "b", "", true)!.project.scenes[0].hotspots[0].label).toBe("Untitled");

    project = removeConnection(project, "a", "b")!.project;
    expect(project.scenes[0].hotspots.map((h) => h.id)).toEqual(["h2"]);
    expect(removeConnection(project, "a", "b")).toBeNull();
  });
});

describe("explorer views", () => {
  const searched = (word: string) => areaGroups(fixture(), searchQuery(word)).map((g) => `${g.area.id}:${g.scenes.map((s) => s.id)}`);

  it.each([
    ["", ["x:a,b", "y:c"]],
    ["ROOF", ["y:c"]],
    ["  b ", ["x:b"]],
    ["nothing", []],
  ])("search %j", (word, expected) => {
    expect(searched(word)).toEqual(expected);
  });

  it("searches category, description and tags", () => {
    const project = fixture();
    project.scenes[1] = { ...project.scenes[1], category: "Lobby", description: "Sunny", tags: ["glass", "north"] };
    for (const word of ["lobby", "sunny", "glass north"]) {
      expect(areaGroups(project, searchQuery(word)).flatMap((g) => g.scenes.map((s) => s.id))).toEqual(["b"]);
    }
  });

  it("orders the overview along the first links and marks the linked chips", () => {
    const scenes = [scene("a", "x", [link("1", "b")]), scene("b", "x"), scene("c", "x", [link("2", "a")])];
    expect(overviewChain(scenes).map((e) => `${e.scene.id}${e.linked ? "+" : ""}`)).toEqual(["c", "a+", "b+"]);
    const loop = [scene("a", "x", [link("1", "b")]), scene("b", "x", [link("2", "a")]), scene("d", "x")];
    expect(overviewChain(loop).map((e) => `${e.scene.id}${e.linked ? "+" : ""}`)).toEqual(["d", "a", "b"]);
  });

  it("lists each linked pair once", () => {
    const project = addConnection(fixture(), "a", "b")!.project;
    expect(navigationEdges(project).map((e) => e.id)).toEqual(["a->b", "a->c", "c->a"]);
  });
});
