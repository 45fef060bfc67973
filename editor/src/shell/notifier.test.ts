import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSampleProject } from "../../../model";
import { SAMPLE_PATH } from "./constants";
import { DialogController } from "./dialogs";
import { renameProject } from "../projects/actions";
import { EditorStore } from "./store";
import { Notifier } from "./toasts";

describe("notifier", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("numbers toasts and removes them after 3200 ms, or 6000 ms for danger", () => {
    const notifier = new Notifier();
    notifier.notify("Saving project...", "quiet");
    notifier.notify("Saved to /p/project.json", "default");
    notifier.notify("Save failed", "danger");
    expect(notifier.getState().map((t) => [t.id, t.tone])).toEqual([
      ["toast-1", "default"],
      ["toast-2", "danger"],
    ]);
    vi.advanceTimersByTime(3199);
    expect(notifier.getState()).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(notifier.getState().map((t) => t.message)).toEqual(["Save failed"]);
    vi.advanceTimersByTime(2800);
    expect(notifier.getState()).toHaveLength(0);
  });

  // A name the author typed never changes the tone or hides the toast.
  it.each(["Error Room", "Failover", "Could not decide", "Wait..."])("shows the rename of a project to %j in the default tone", (name) => {
    const notifier = new Notifier();
    const store = new EditorStore({ project: createSampleProject(), projectPath: SAMPLE_PATH }, { notify: notifier.notify });
    store.run(renameProject, name);
    expect(notifier.getState().map((t) => [t.message, t.tone])).toEqual([[`Renamed project to ${name}`, "default"]]);
    expect(store.getState().project.name).toBe(name);
  });

  it("dismisses a toast at once", () => {
    const notifier = new Notifier();
    const id = notifier.toast("Opened Lobby");
    notifier.dismiss(id);
    expect(notifier.getState()).toHaveLength(0);
  });
});

describe("dialogs", () => {
  it("queue up and answer in order, with the default labels", async () => {
    const dialogs = new DialogController();
    const first = dialogs.confirm({ title: "A", message: "a" });
    const second = dialogs.prompt({ title: "B", label: "Name" });
    const current = dialogs.current;
    expect(current?.kind).toBe("confirm");
    if (current?.kind !== "confirm") throw new Error("confirm expected");
    expect(current.options).toMatchObject({ confirmLabel: "Confirm", cancelLabel: "Cancel", tone: "default" });
    current.answer(true);
    const next = dialogs.current;
    if (next?.kind !== "prompt") throw new Error("prompt expected");
    expect(next.options.confirmLabel).toBe("Create");
    next.answer(null);
    await expect(first).resolves.toBe(true);
    await expect(second).resolves.toBeNull();
    expect(dialogs.current).toBeUndefined();
  });

  it("shows one close dialog for repeated close requests", async () => {
    const dialogs = new DialogController();
    const a = dialogs.askClose();
    const b = dialogs.askClose();
    expect(dialogs.getState()).toHaveLength(1);
    const current = dialogs.current;
    if (current?.kind !== "close") throw new Error("close expected");
    current.answer("save");
    await expect(a).resolves.toBe("save");
    await expect(b).resolves.toBe("save");
  });
});
