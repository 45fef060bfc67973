import { describe, expect, it } from "vitest";
import { createSampleProject, type TourProject } from "../../model";
import { FEATURES, SELECTION_REPAIRS, WORKSPACES } from "./registry";
import { SAMPLE_PATH } from "./shell/constants";
import { EditorStore } from "./shell/store";

describe("workspace registry", () => {
  it("lists the workspaces once each, in navigation order, with Help at the sidebar's foot", () => {
    const ids = WORKSPACES.map((entry) => entry.id);
    expect(new Set(ids).size).toBe(ids.length);
    const place = (entry: (typeof WORKSPACES)[number]) => ("place" in entry ? entry.place : "navigation");
    expect(WORKSPACES.filter((entry) => place(entry) === "navigation").map((entry) => [entry.id, entry.label])).toEqual([
      ["projects", "Projects"],
      ["scenes", "Scenes"],
      ["assets", "Assets"],
      ["floorplans", "Maps"],
      ["export", "Export"],
      ["settings", "Settings"],
    ]);
    expect(WORKSPACES.filter((entry) => place(entry) === "footer").map((entry) => entry.id)).toEqual(["help"]);
    for (const entry of WORKSPACES) expect(typeof entry.component).toBe("function");
  });

  it("gives every feature a unique id and hands its selection repair to the store", () => {
    const ids = FEATURES.map((feature) => feature.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(SELECTION_REPAIRS).toHaveLength(FEATURES.filter((feature) => feature.repairSelection).length);
  });

  it("repairs each feature's selection after undo: hotspot, arrival pick, floor plan and pending placement", () => {
    const sample = createSampleProject();
    const store = new EditorStore({ project: sample, projectPath: SAMPLE_PATH }, { notify: () => undefined, selectionRepairs: SELECTION_REPAIRS });
    const withPlan: TourProject = {
      ...sample,
      floorplans: [{ id: "floorplan-1", name: "Ground", assetId: "", markers: [] } as unknown as TourProject["floorplans"][number]],
    };
    store.commit(withPlan, { history: { kind: "push" }, toast: null });
    store.selectScene("scene-plant-floor");
    store.selectHotspot("hotspot-plant-prototype");
    store.selectFloorplan("floorplan-1");
    store.setArrivalPick({ sceneId: "scene-plant-floor", hotspotId: "hotspot-plant-prototype", targetSceneId: "scene-lobby" });
    store.setPendingPlacement({ type: "info" });
    // The undone document still has the scene and hotspot, not the floor plan.
    store.undo();
    expect(store.getState()).toMatchObject({
      activeSceneId: "scene-plant-floor",
      selectedHotspotId: "hotspot-plant-prototype",
      selectedFloorplanId: null,
      pendingPlacement: { type: "info" },
    });
    expect(store.getState().arrivalPick).not.toBeNull();
    // A document without the scene moves to the start scene and drops what hung on the old one.
    const withoutPlant: TourProject = { ...sample, scenes: sample.scenes.filter((scene) => scene.id !== "scene-plant-floor") };
    store.redo();
    store.commit(withoutPlant, { history: { kind: "push" }, toast: null });
    store.undo();
    store.redo();
    expect(store.getState()).toMatchObject({
      activeSceneId: "scene-lobby",
      selectedHotspotId: null,
      arrivalPick: null,
      pendingPlacement: null,
    });
  });
});
