import { describe, expect, it } from "vitest";
import { createSampleProject, roundedView, type Hotspot, type TourProject } from "../../../model";
import { SELECTION_REPAIRS } from "../registry";
import { EditorStore } from "../shell/store";
import { deleteSelectedHotspot, setArrivalView, startArrivalPick } from "../hotspots/actions";
import { addCurrentViewStop } from "../guided/actions";
import { abandonedObjectUrl, keepUnplacedMedia, unplacedCopiedAsset, placementCancelled, placePendingHotspot, setStartingView, startMediaPlacement } from "./actions";
import { validationTarget } from "./validationTargets";

function twoScenes(): TourProject {
  const base = createSampleProject();
  const nav: Hotspot = { id: "h-nav", type: "navigation", label: "To B", position: { yaw: 0, pitch: 0 }, targetSceneId: "b" };
  const desk: Hotspot = { id: "h-desk", type: "info", label: "Desk", position: { yaw: 20, pitch: 0 } };
  return {
    ...base,
    scenes: [
      {
        id: "a",
        name: "Hall",
        panoramaAssetId: "",
        hotspots: [nav, desk],
        quiz: { enabled: true, questions: [{ type: "find-correct", prompt: "Find it", correctHotspotIds: ["h-desk"], hotspotId: "h-desk" }] },
      },
      { id: "b", name: "Office", panoramaAssetId: "", hotspots: [] },
    ],
    guidedTour: { enabled: true, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 },
  };
}

function makeStore(project = twoScenes()) {
  const messages: string[] = [];
  const store = new EditorStore({ project, projectPath: "" }, { notify: (m) => messages.push(m), selectionRepairs: SELECTION_REPAIRS });
  store.selectScene("a");
  return { store, messages };
}

describe("capturing views", () => {
  it.each([
    [{ yaw: 12.6, pitch: -3.4, fov: 75 }, { yaw: 13, pitch: -3, fov: 75 }],
    [{ yaw: Number.NaN, pitch: Number.NaN, fov: 75 }, { yaw: 0, pitch: 0, fov: 75 }],
  ])("stores the starting view %o as %o", (pose, stored) => {
    const { store, messages } = makeStore();
    store.setCameraPose(pose);
    store.run(setStartingView, undefined);
    expect(store.getState().project.scenes[0].initialView).toEqual(stored);
    expect(messages).toEqual(["Saved the starting view for Hall"]);
  });

  it("adds the view as a guided-tour stop with one toast, as the view's button does", () => {
    const { store, messages } = makeStore();
    store.setCameraPose({ yaw: 30.4, pitch: Number.NaN, fov: 70 });
    store.run(addCurrentViewStop, { sceneId: "a", pose: roundedView(store.getState().cameraPose) });
    expect(store.getState().project.guidedTour?.stops).toEqual([{ id: expect.stringMatching(/^stop-/), sceneId: "a", view: { yaw: 30, pitch: 0, fov: 70 }, durationSeconds: 8 }]);
    expect(messages).toEqual(["Added stop 1 to the guided tour - captions and order are in Settings > Guided tour"]);
  });
});

describe("arrival view pick", () => {
  it("writes the source scene's hotspot while the target is shown", () => {
    const { store } = makeStore();
    store.run(startArrivalPick, { sceneId: "a", hotspotId: "h-nav" });
    expect(store.getState()).toMatchObject({ activeSceneId: "b", arrivalPick: { sceneId: "a", hotspotId: "h-nav", targetSceneId: "b" } });
    store.run(setArrivalView, { pick: store.getState().arrivalPick!, pose: { yaw: 40.2, pitch: 88, fov: 75 } });
    expect(store.getState().project.scenes[0].hotspots[0].targetView).toEqual({ yaw: 40, pitch: 85, fov: 75 });
    expect(store.getState().project.scenes[1].hotspots).toEqual([]);
  });
  it("changes nothing when the source hotspot is gone", () => {
    const { store } = makeStore();
    const pick = { sceneId: "a", hotspotId: "h-gone", targetSceneId: "b" };
    const before = store.getState().project;
    expect(store.run(setArrivalView, { pick, pose: { yaw: 1, pitch: 1, fov: 75 } })).toBe(false);
    expect(store.getState().project).toBe(before);
  });
});

describe("placing and deleting", () => {
  const asset = { id: "asset-image-1", name: "sign.png", kind: "image" as const, relativePath: "assets/sign.png", objectUrl: "blob:sign" };
  it("releases an abandoned media placement's object URL, and keeps a placed one", () => {
    const { store, messages } = makeStore();
    store.run(startMediaPlacement, { kind: "media", type: "image", asset, label: "sign" });
    const before = store.getState();
    const pending = before.pendingPlacement;
    store.setPendingPlacement(null);
    expect(placementCancelled(before, store.getState())).toBe(true);
    expect(abandonedObjectUrl(pending, null, store.getState().project)).toBe("blob:sign");
    expect(store.getState().project.assets.some((a) => a.id === asset.id)).toBe(false);

    store.run(startMediaPlacement, { kind: "media", type: "image", asset, label: "sign" });
    const placing = store.getState();
    const again = placing.pendingPlacement;
    store.run(placePendingHotspot, { yaw: 10, pitch: 0, id: "hotspot-new" });
    expect(placementCancelled(placing, store.getState())).toBe(false);
    expect(abandonedObjectUrl(again, null, store.getState().project)).toBeNull();
    expect(messages.at(-1)).toBe("Placed image hotspot sign");
  });

  it("keeps a file already copied into the project in the library when its placement ends unplaced", () => {
    const copied = { ...asset, filePath: "/projects/p/assets/sign.png" };
    for (const end of ["cancel", "another scene"] as const) {
      const { store, messages } = makeStore();
      store.run(startMediaPlacement, { kind: "media", type: "image", asset: copied, label: "sign" });
      const before = store.getState();
      if (end === "cancel") store.setPendingPlacement(null);
      else store.selectScene("b");
      const kept = unplacedCopiedAsset(before, store.getState())!;
      expect(kept).toEqual({ id: asset.id, name: "sign.png", kind: "image", relativePath: "assets/sign.png", filePath: "/projects/p/assets/sign.png" });
      store.run(keepUnplacedMedia, kept);
      expect(store.getState().project.assets.filter((a) => a.id === asset.id)).toEqual([kept]);
      expect(messages.at(-1)).toBe("Placement cancelled - sign.png stays in the asset library");
    }
    // Kept in memory only (browser mode), or placed: nothing to keep.
    const { store } = makeStore();
    store.run(startMediaPlacement, { kind: "media", type: "image", asset, label: "sign" });
    const before = store.getState();
    store.setPendingPlacement(null);
    expect(unplacedCopiedAsset(before, store.getState())).toBeNull();
    store.run(startMediaPlacement, { kind: "media", type: "image", asset: copied, label: "sign" });
    const placing = store.getState();
    store.run(placePendingHotspot, { yaw: 0, pitch: 0 });
    expect(unplacedCopiedAsset(placing, store.getState())).toBeNull();
  });

  it("deletes a hotspot with its quiz references in one step, and undo restores both", () => {
    const { store } = makeStore();
    store.run(deleteSelectedHotspot, { id: "h-desk" });
    const scene = store.getState().project.scenes[0];
    expect(scene.hotspots.map((h) => h.id)).toEqual(["h-nav"]);
    expect(scene.quiz!.questions[0]).toEqual({ type: "find-correct", prompt: "Find it", correctHotspotIds: [] });
    store.undo();
    const restored = store.getState().project.scenes[0];
    expect(restored.hotspots.map((h) => h.id)).toEqual(["h-nav", "h-desk"]);
    expect(restored.quiz!.questions[0]).toMatchObject({ correctHotspotIds: ["h-desk"], hotspotId: "h-desk" });
  });
});

describe("validation entries", () => {
  it.each([
    ['Navigation hotspot "To B" points to a missing scene.', { sceneId: "a", hotspotId: "h-nav" }],
    ['Scene "Office" references a missing panorama asset.', { sceneId: "b" }],
    ["Project name is required.", null],
  ])("%s names %o", (message, target) => {
    expect(validationTarget(twoScenes(), message)).toEqual(target);
  });

  it("names the first scene and hotspot of that name in list order, in the document as it is now", () => {
    const base = twoScenes();
    const twin: Hotspot = { id: "h-twin", type: "info", label: "Desk", position: { yaw: 40, pitch: 0 } };
    const project: TourProject = {
      ...base,
      scenes: [base.scenes[0], { ...base.scenes[1], name: "Hall", hotspots: [twin] }],
    };
    expect(validationTarget(project, 'Info hotspot "Desk" has yaw outside -180 to 180.')).toEqual({ sceneId: "a", hotspotId: "h-desk" });
    expect(validationTarget(project, 'Scene "Hall" references a missing panorama asset.')).toEqual({ sceneId: "a" });
    // A later document without the first one names the one left.
    const later: TourProject = { ...project, scenes: [project.scenes[1]] };
    expect(validationTarget(later, 'Info hotspot "Desk" has yaw outside -180 to 180.')).toEqual({ sceneId: "b", hotspotId: "h-twin" });
    expect(validationTarget(later, 'Hotspot "To B" points to a missing scene.')).toBeNull();
  });
});
