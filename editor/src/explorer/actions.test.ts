// The explorer's actions in a real store: how each kind of change enters the history and the toasts.
import { describe, expect, it } from "vitest";
import { createSampleProject } from "../../../model";
import { SAMPLE_PATH } from "../shell/constants";
import type { NoticeTone } from "../shell/notify";
import { EditorStore } from "../shell/store";
import { EXPLORER_ACTIONS } from "./actions";

function makeStore() {
  let clock = 1_000_000;
  const told: [string, NoticeTone][] = [];
  const store = new EditorStore({ project: createSampleProject(), projectPath: SAMPLE_PATH }, { notify: (m, t) => told.push([m, t]), now: () => clock });
  return { store, told, advance: (ms: number) => (clock += ms) };
}

describe("explorer actions", () => {
  it("renames a link as one quiet undo step, with the fallback only when the field is left", () => {
    const { store, told, advance } = makeStore();
    const [from, to] = store.getState().project.scenes;
    for (const text of ["H", "Ha", "Hal", ""]) {
      store.run(EXPLORER_ACTIONS.renameConnection, { fromId: from.id, toId: to.id, text, final: false });
      advance(100);
    }
    store.run(EXPLORER_ACTIONS.renameConnection, { fromId: from.id, toId: to.id, text: "", final: true });
    const link = store.getState().project.scenes[0].hotspots.find((h) => h.targetSceneId === to.id)!;
    expect(link.label).toBe("Untitled");
    expect(store.getState().history.undo).toHaveLength(1);
    expect(told.filter(([, tone]) => tone !== "quiet")).toEqual([]);
    store.undo();
    expect(store.getState().project.scenes[0].hotspots.find((h) => h.targetSceneId === to.id)!.label).toBe(
      createSampleProject().scenes[0].hotspots.find((h) => h.targetSceneId === to.id)!.label,
    );
  });

  it("gives each structural change its own step and toast, and moves the selection with it", () => {
    const { store, told } = makeStore();
    const first = store.getState().project.scenes[0];
    store.selectHotspot(first.hotspots[0].id);
    store.run(EXPLORER_ACTIONS.duplicateScene, { sceneId: first.id });
    const copy = store.getState().project.scenes.at(-1)!;
    expect(store.getState()).toMatchObject({ activeSceneId: copy.id, selectedHotspotId: null });
    store.run(EXPLORER_ACTIONS.addArea, undefined);
    expect(store.getState().history.undo).toHaveLength(2);
    expect(told.filter(([, tone]) => tone === "default").map(([m]) => m)).toEqual([`Duplicated ${first.name}`, "Added Area 2"]);
    // Undoing the copy leaves no selection on a scene that is gone.
    store.undo();
    store.undo();
    expect(store.getState().project.scenes.some((s) => s.id === store.getState().activeSceneId)).toBe(true);
  });

  it("commits nothing for a move that changes nothing", () => {
    const { store, told } = makeStore();
    const [a] = store.getState().project.scenes;
    expect(store.run(EXPLORER_ACTIONS.moveScene, { sceneId: a.id, areaId: a.areaId!, beforeId: a.id })).toBe(false);
    expect(store.getState().history.undo).toHaveLength(0);
    expect(told).toEqual([]);
  });
});
