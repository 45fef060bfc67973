import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSampleProject, type TourProject } from "../../../model";
import { SAMPLE_PATH } from "../shell/constants";
import { MemoryStorage } from "../shell/memoryStorage.testkit";
import { browserSnapshots, readBrowserProject, writeBrowserProject } from "./projectFiles";
import { SnapshotScheduler } from "./snapshotScheduler";
import { PUSH, toast } from "../shell/actions";
import { EditorStore } from "../shell/store";
import { DialogController } from "../shell/dialogs";
import { ProjectLifecycle, STORAGE_FULL_SNAPSHOT } from "./lifecycle";

const KEY = "lumora-editor-recovery:tour.json";

// Browser mode: the lifecycle writes snapshots into (stand-in) local storage.
function setUp(path = "tour.json") {
  const storage = new MemoryStorage();
  const messages: string[] = [];
  const notify = (message: string) => messages.push(message);
  const store = new EditorStore({ project: createSampleProject(), projectPath: path }, { notify });
  const lifecycle = new ProjectLifecycle({ store, notify, dialogs: new DialogController(), storage });
  const scheduler = new SnapshotScheduler(store, lifecycle);
  scheduler.start();
  const edit = (name: string) => store.commit({ ...store.getState().project, name } as TourProject, { history: PUSH, toast: toast("Renamed project") });
  return { storage, store, scheduler, edit, messages };
}

describe("recovery snapshots", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("are written 2000 ms after the last change, each change restarting the wait", async () => {
    const { storage, edit } = setUp();
    edit("a");
    vi.advanceTimersByTime(1500);
    edit("b");
    vi.advanceTimersByTime(1999);
    expect(storage.items.has(KEY)).toBe(false);
    vi.advanceTimersByTime(1);
    await vi.waitFor(() => expect(storage.items.has(KEY)).toBe(true));
    expect(JSON.parse(storage.items.get(KEY)!).name).toBe("b");
  });

  it("are not written once the changes are saved, nor for the sample path", () => {
    const { storage, store, edit } = setUp();
    edit("a");
    store.markSaved(store.getState().project, "tour.json");
    vi.advanceTimersByTime(5000);
    expect(storage.items.size).toBe(0);

    const sample = setUp(SAMPLE_PATH);
    sample.edit("a");
    vi.advanceTimersByTime(5000);
    expect(sample.storage.items.size).toBe(0);
  });

  it("are deleted again when the project was saved while the write ran", async () => {
    const { storage, store, edit, scheduler } = setUp();
    // The write completes only after the save below.
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const snapshots = browserSnapshots(storage, () => undefined, () => false);
    const slow = new SnapshotScheduler(store, {
      writeSnapshot: async (project, path) => {
        await gate;
        await snapshots.write(project, path);
      },
      deleteSnapshot: (path) => snapshots.remove(path),
    });
    scheduler.stop();
    slow.start();
    edit("a");
    vi.advanceTimersByTime(2000);
    store.markSaved(store.getState().project, "tour.json");
    release();
    await slow.idle;
    expect(storage.items.has(KEY)).toBe(false);
  });

  it("tell the author once when browser storage is full, and again after it recovered", async () => {
    const { storage, edit, messages, scheduler } = setUp();
    const full = () => messages.filter((m) => m === STORAGE_FULL_SNAPSHOT).length;
    const writeAfter = async (name: string) => {
      edit(name);
      vi.advanceTimersByTime(2000);
      await scheduler.idle;
    };
    storage.full = true;
    await writeAfter("a");
    await writeAfter("b");
    expect(full()).toBe(1);
    storage.full = false;
    await writeAfter("c");
    storage.full = true;
    await writeAfter("d");
    expect(full()).toBe(2);
  });
});

describe("the browser-saved project", () => {
  it("is kept in its browser form and read back normalised; a full storage is reported", () => {
    const storage = new MemoryStorage();
    const project = { ...createSampleProject(), areas: [] };
    expect(writeBrowserProject(storage, project)).toBe(true);
    const stored = JSON.parse(storage.items.get("lumora.browser-project")!);
    expect(stored.areas).toEqual([{ id: "area-general", name: "General" }]);
    expect(stored.assets.find((a: { id: string }) => a.id === "asset-qled-tv-model").dataUrl).toMatch(/^data:model\/gltf-binary;base64,/);
    expect(readBrowserProject(storage)?.name).toBe("Orbisk Studio Showcase");

    storage.items.set("lumora.browser-project", "{broken");
    expect(readBrowserProject(storage)).toBeNull();
    storage.full = true;
    expect(writeBrowserProject(storage, project)).toBe(false);
  });
});
