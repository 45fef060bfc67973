import { describe, expect, it } from "vitest";
import { createSampleProject, type TourProject } from "../../../model";
import { SAMPLE_PATH } from "./constants";
import { EditorStore, progressText } from "./store";

function makeStore(project: TourProject = createSampleProject()) {
  let clock = 1_000_000;
  const messages: string[] = [];
  const revoked: string[] = [];
  const store = new EditorStore(
    { project, projectPath: SAMPLE_PATH },
    { notify: (m) => messages.push(m), now: () => clock, revokeObjectUrl: (u) => revoked.push(u) },
  );
  return { store, messages, revoked, advance: (ms: number) => (clock += ms) };
}

const renamed = (project: TourProject, name: string): TourProject => ({ ...project, name });

describe("commit and undo history", () => {
  it("records, touches, marks unsaved and passes the message on", () => {
    const { store, messages } = makeStore({ ...createSampleProject(), updatedAt: "2000-01-01T00:00:00.000Z" });
    const before = store.getState().project;
    store.commit(renamed(before, "A"), "Renamed project");
    const state = store.getState();
    expect(state.unsaved).toBe(true);
    expect(state.project.name).toBe("A");
    expect(state.project.updatedAt > before.updatedAt).toBe(true);
    expect(state.history.undo).toEqual([before]);
    expect(messages).toEqual(["Renamed project"]);
  });

  it("merges a quick run of 'Updated ' commits into one step; another message starts a new one", () => {
    const { store, advance } = makeStore();
    const start = store.getState().project;
    for (let i = 0; i < 20; i += 1) {
      advance(700);
      store.commit(renamed(store.getState().project, `drag ${i}`), "Updated hotspot position");
    }
    expect(store.getState().history.undo).toHaveLength(1);
    advance(100);
    store.commit(renamed(store.getState().project, "deleted"), "Deleted hotspot");
    advance(100);
    store.commit(renamed(store.getState().project, "drag again"), "Updated hotspot position");
    expect(store.getState().history.undo).toHaveLength(3);

    store.undo();
    store.undo();
    expect(store.getState().project.name).toBe("drag 19");
    store.undo();
    expect(store.getState().project).toBe(start);
  });

  it("does not merge incremental commits further apart than 800 ms", () => {
    const { store, advance } = makeStore();
    store.commit(renamed(store.getState().project, "a"), "Updated label");
    advance(800);
    store.commit(renamed(store.getState().project, "b"), "Unsaved changes");
    expect(store.getState().history.undo).toHaveLength(2);
  });

  it("keeps only the last 15 of 16 separate commits", () => {
    const { store, advance } = makeStore();
    for (let i = 1; i <= 16; i += 1) {
      advance(1000);
      store.commit(renamed(store.getState().project, `v${i}`), `Step ${i}`);
    }
    let undone = 0;
    while (store.getState().history.undo.length > 0) {
      store.undo();
      undone += 1;
    }
    expect(undone).toBe(15);
    expect(store.getState().project.name).toBe("v1");
  });

  it("redoes what was undone, is emptied by a new commit, and says what it did", () => {
    const { store, messages } = makeStore();
    store.commit(renamed(store.getState().project, "a"), "Step a");
    store.undo();
    expect(store.getState().history.redo).toHaveLength(1);
    store.redo();
    expect(store.getState().project.name).toBe("a");
    store.undo();
    store.commit(renamed(store.getState().project, "b"), "Step b");
    expect(store.getState().history.redo).toHaveLength(0);
    store.redo();
    expect(store.getState().project.name).toBe("b");
    expect(messages).toEqual(["Step a", "Undid last change", "Redid change", "Undid last change", "Step b"]);
  });

  it("undo and redo leave no selection pointing at something the document no longer has", () => {
    const { store } = makeStore();
    const sample = store.getState().project;
    const withScene: TourProject = {
      ...sample,
      scenes: [...sample.scenes, { id: "scene-new", name: "New", panoramaAssetId: "", hotspots: [{ id: "hotspot-new", type: "info", label: "i", position: { yaw: 0, pitch: 0 } }] }],
      floorplans: [{ id: "floorplan-1", name: "Ground", assetId: "", markers: [] } as unknown as TourProject["floorplans"][number]],
    };
    store.commit(withScene, "Added scene");
    store.selectScene("scene-new");
    store.selectHotspot("hotspot-new");
    store.selectFloorplan("floorplan-1");
    store.undo();
    let state = store.getState();
    expect(state.activeSceneId).toBe("scene-lobby");
    expect(state.selectedHotspotId).toBeNull();
    expect(state.selectedFloorplanId).toBeNull();

    // A selection that still exists survives.
    store.redo();
    store.selectScene("scene-plant-floor");
    store.selectHotspot("hotspot-plant-prototype");
    store.commit(renamed(store.getState().project, "x"), "Renamed project");
    store.undo();
    state = store.getState();
    expect(state.activeSceneId).toBe("scene-plant-floor");
    expect(state.selectedHotspotId).toBe("hotspot-plant-prototype");

    // With no scenes left there is no active scene.
    store.commit({ ...store.getState().project, scenes: [] }, "Deleted all scenes");
    store.undo();
    store.redo();
    expect(store.getState().activeSceneId).toBe("");
  });
});

describe("opening and saving", () => {
  it("opens a document saved, on its start scene, with an empty history and no dangling blob addresses", () => {
    const sample = createSampleProject();
    const withBlobs: TourProject = {
      ...sample,
      assets: [
        { id: "a", name: "a", kind: "image", relativePath: "assets/a.png", objectUrl: "blob:kept" },
        { id: "b", name: "b", kind: "image", relativePath: "assets/b.png", objectUrl: "blob:dropped" },
        { id: "c", name: "c", kind: "image", relativePath: "assets/c.png", objectUrl: "orbisk-asset://localhost/c.png" },
      ],
    };
    const { store, revoked } = makeStore(withBlobs);
    store.commit(renamed(withBlobs, "changed"), "Renamed project");
    store.selectScene("scene-plant-floor");
    store.selectHotspot("hotspot-plant-prototype");
    store.showWorkspace("assets");
    const next: TourProject = { ...sample, settings: { startSceneId: "scene-plant-floor" }, assets: [withBlobs.assets[0]] };
    store.openDocument(next, "/p/project.json");
    const state = store.getState();
    expect(revoked).toEqual(["blob:dropped"]);
    expect(state).toMatchObject({
      projectPath: "/p/project.json",
      unsaved: false,
      activeSceneId: "scene-plant-floor",
      selectedHotspotId: null,
      workspace: "scenes",
    });
    expect(state.history.undo).toHaveLength(0);
  });

  it("marks saved only when nothing was committed while the save ran", () => {
    const { store } = makeStore();
    const written = store.getState().project;
    store.commit(renamed(written, "a"), "Renamed project");
    const saving = store.getState().project;
    store.markSaved(saving, "/p/project.json");
    expect(store.getState()).toMatchObject({ unsaved: false, projectPath: "/p/project.json" });

    store.commit(renamed(saving, "b"), "Renamed project");
    const second = store.getState().project;
    store.commit(renamed(second, "c"), "Renamed project");
    store.markSaved(second, "/p/project.json");
    expect(store.getState().unsaved).toBe(true);
  });
});

describe("progress text", () => {
  it.each([
    [{ verb: "Importing", label: "panoramas", done: 2, total: 5 }, "Importing 2 of 5 panoramas..."],
    [{ label: "panorama" }, "Importing panorama..."],
    [{ verb: "Exporting", label: "tour", done: 0, total: 0 }, "Exporting tour..."],
  ])("%o reads %s", (progress, text) => expect(progressText(progress)).toBe(text));
});
