import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DialogController } from "./dialogs";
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
    notifier.notify("Saving project...");
    notifier.notify("Saved to /p/project.json");
    notifier.notify("Save failed");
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
