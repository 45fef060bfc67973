import { describe, expect, it } from "vitest";
import { createSampleProject, type TourProject } from "../../../model";
import { SELECTION_REPAIRS } from "../registry";
import { SAMPLE_PATH } from "./constants";
import { actionForKey, mergeBy, PUSH, SKIP, toast, type EditorAction, type HistoryChoice } from "./actions";
import type { NoticeTone } from "./notify";
import { EditorStore, progressText, type CommitChoice } from "./store";

function makeStore(project: TourProject = createSampleProject()) {
  let clock = 1_000_000;
  const messages: string[] = [];
  const revoked: string[] = [];
  const store = new EditorStore(
    { project, projectPath: SAMPLE_PATH },
    { notify: (m) => messages.push(m), now: () => clock, revokeObjectUrl: (u) => revoked.push(u), selectionRepairs: SELECTION_REPAIRS },
  );
  return { store, messages, revoked, advance: (ms: number) => (clock += ms) };
}

const renamed = (project: TourProject, name: string): TourProject => ({ ...project, name });
// A separate undo step with its toast, and a quiet step of a drag that merges by its key.
const step = (text: string): CommitChoice => ({ history: PUSH, toast: toast(text) });
const drag: CommitChoice = { history: mergeBy("hotspot-position:hotspot-1"), toast: null };

describe("commit and undo history", () => {
  it("records, touches, marks unsaved and passes the message on", () => {
    const { store, messages } = makeStore({ ...createSampleProject(), updatedAt: "2000-01-01T00:00:00.000Z" });
    const before = store.getState().project;
    store.commit(renamed(before, "A"), step("Renamed project"));
    const state = store.getState();
    expect(state.unsaved).toBe(true);
    expect(state.project.name).toBe("A");
    expect(state.project.updatedAt > before.updatedAt).toBe(true);
    expect(state.history.undo).toEqual([before]);
    expect(messages).toEqual(["Renamed project"]);
  });

  it("merges a quick run of commits with one merge key into one step; another step in between starts a new one", () => {
    const { store, advance } = makeStore();
    const start = store.getState().project;
    for (let i = 0; i < 20; i += 1) {
      advance(700);
      store.commit(renamed(store.getState().project, `drag ${i}`), drag);
    }
    expect(store.getState().history.undo).toHaveLength(1);
    advance(100);
    store.commit(renamed(store.getState().project, "deleted"), step("Deleted hotspot"));
    advance(100);
    store.commit(renamed(store.getState().project, "drag again"), drag);
    expect(store.getState().history.undo).toHaveLength(3);

    store.undo();
    store.undo();
    expect(store.getState().project.name).toBe("drag 19");
    store.undo();
    expect(store.getState().project).toBe(start);
  });

  it("does not merge commits further apart than 800 ms", () => {
    const { store, advance } = makeStore();
    store.commit(renamed(store.getState().project, "a"), drag);
    advance(800);
    store.commit(renamed(store.getState().project, "b"), drag);
    expect(store.getState().history.undo).toHaveLength(2);
  });

  it("keeps only the last 15 of 16 separate commits", () => {
    const { store, advance } = makeStore();
    for (let i = 1; i <= 16; i += 1) {
      advance(1000);
      store.commit(renamed(store.getState().project, `v${i}`), step(`Step ${i}`));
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
    store.commit(renamed(store.getState().project, "a"), step("Step a"));
    store.undo();
    expect(store.getState().history.redo).toHaveLength(1);
    store.redo();
    expect(store.getState().project.name).toBe("a");
    store.undo();
    store.commit(renamed(store.getState().project, "b"), step("Step b"));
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
    store.commit(withScene, step("Added scene"));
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
    store.commit(renamed(store.getState().project, "x"), step("Renamed project"));
    store.undo();
    state = store.getState();
    expect(state.activeSceneId).toBe("scene-plant-floor");
    expect(state.selectedHotspotId).toBe("hotspot-plant-prototype");

    // With no scenes left there is no active scene.
    store.commit({ ...store.getState().project, scenes: [] }, step("Deleted all scenes"));
    store.undo();
    store.redo();
    expect(store.getState().activeSceneId).toBe("");
  });
});

describe("actions", () => {
  const key = mergeBy("hotspot-position:hotspot-1");
  const otherKey = mergeBy("hotspot-position:hotspot-2");
  it.each([
    ["push, push", PUSH, 100, PUSH, 2],
    ["merge, merge with the same key within 800 ms", key, 100, key, 1],
    ["merge, merge with the same key at 799 ms", key, 799, key, 1],
    ["merge, merge with the same key at 800 ms", key, 800, key, 2],
    ["merge, merge with another key", key, 100, otherKey, 2],
    ["push, merge", PUSH, 100, key, 2],
    ["merge, push", key, 100, PUSH, 2],
    ["skip, skip", SKIP, 100, SKIP, 0],
    ["push, skip", PUSH, 100, SKIP, 1],
  ] as [string, HistoryChoice, number, HistoryChoice, number][])("%s: %i ms apart give %i undo steps", (_name, first, gap, second, steps) => {
    const { store, advance } = makeStore();
    store.commit(renamed(store.getState().project, "a"), { history: first, toast: null });
    advance(gap);
    store.commit(renamed(store.getState().project, "b"), { history: second, toast: null });
    expect(store.getState().history.undo).toHaveLength(steps);
    expect(store.getState()).toMatchObject({ unsaved: true, project: { name: "b" } });
  });

  it("starts a new step after an undo even with the same key, and a skipped change keeps the redo stack", () => {
    const { store, advance } = makeStore();
    store.commit(renamed(store.getState().project, "a"), { history: key, toast: null });
    store.commit(renamed(store.getState().project, "b"), { history: key, toast: null });
    store.undo();
    advance(10);
    store.commit(renamed(store.getState().project, "c"), { history: key, toast: null });
    expect(store.getState().history.undo).toHaveLength(1);
    store.undo();
    store.commit(renamed(store.getState().project, "d"), { history: SKIP, toast: null });
    expect(store.getState().history.redo).toHaveLength(1);
  });

  it("runs an action: nothing when it declines, else the document and UI state together, with its toast", () => {
    const tones: [string, NoticeTone][] = [];
    const store = new EditorStore({ project: createSampleProject(), projectPath: SAMPLE_PATH }, { notify: (text, tone) => tones.push([text, tone]) });
    const rename: EditorAction<string> = {
      name: "test.rename",
      label: "Rename",
      perform: (state, name) =>
        name === state.project.name
          ? null
          : { project: renamed(state.project, name), ui: { activeSceneId: "scene-plant-floor" }, history: PUSH, toast: toast(`Renamed to ${name}`, "danger") },
    };
    expect(store.run(rename, store.getState().project.name)).toBe(false);
    expect(store.getState().history.undo).toHaveLength(0);
    expect(store.run(rename, "Lobby")).toBe(true);
    expect(store.getState()).toMatchObject({ activeSceneId: "scene-plant-floor", unsaved: true, project: { name: "Lobby" } });
    expect(tones).toEqual([["Renamed to Lobby", "danger"]]);
    // A change without a toast is quiet.
    store.commit(renamed(store.getState().project, "x"), { history: PUSH, toast: null });
    expect(tones.at(-1)).toEqual(["Unsaved changes", "quiet"]);
  });

  it("finds the key-run action whose key test takes the press, in the state of the moment", () => {
    const { store } = makeStore();
    const press = (key: string) => ({ key, ctrlKey: false, metaKey: false, shiftKey: false });
    const clear: EditorAction = {
      name: "test.clearPlan",
      label: "Clear",
      keys: (p, state) => p.key === "x" && state.selectedFloorplanId !== null,
      perform: () => ({ ui: { selectedFloorplanId: null }, history: SKIP, toast: null }),
    };
    const other: EditorAction = { name: "test.other", label: "Other", keys: (p) => p.key === "x", perform: () => null };
    const plain: EditorAction = { name: "test.plain", label: "Plain", perform: () => null };
    expect(actionForKey([plain, clear, other], press("x"), store.getState())).toBe(other);
    store.selectFloorplan("floorplan-1");
    expect(actionForKey([plain, clear, other], press("x"), store.getState())).toBe(clear);
    expect(actionForKey([plain, clear, other], press("y"), store.getState())).toBeUndefined();
    expect(store.run(clear, undefined)).toBe(true);
    expect(store.getState()).toMatchObject({ selectedFloorplanId: null, unsaved: false });
    expect(store.getState().history.undo).toHaveLength(0);
  });

  it("runs registered selection repairs after the shell's, and stops one once removed", () => {
    const { store } = makeStore();
    const seen: string[] = [];
    const remove = store.addSelectionRepair((_project, state) => {
      seen.push(state.activeSceneId);
      return { selectedFloorplanId: "kept-by-test" };
    });
    store.commit({ ...store.getState().project, scenes: [] }, step("Deleted all scenes"));
    store.undo();
    expect(seen).toEqual(["scene-lobby"]);
    expect(store.getState().selectedFloorplanId).toBe("kept-by-test");
    remove();
    store.redo();
    expect(seen).toHaveLength(1);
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
    store.commit(renamed(withBlobs, "changed"), step("Renamed project"));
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
    store.commit(renamed(written, "a"), step("Renamed project"));
    const saving = store.getState().project;
    store.markSaved(saving, "/p/project.json");
    expect(store.getState()).toMatchObject({ unsaved: false, projectPath: "/p/project.json" });

    store.commit(renamed(saving, "b"), step("Renamed project"));
    const second = store.getState().project;
    store.commit(renamed(second, "c"), step("Renamed project"));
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
