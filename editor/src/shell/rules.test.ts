// The small rules of the shell: toasts, recovery paths, names, the key map and prompt values.
import { describe, expect, it } from "vitest";
import { SAMPLE_PATH } from "./constants";
import { promptProblem, promptValue } from "./dialogs";
import { isTypingTarget, keyAction, shortcutList, type KeyPress } from "./keyboard";
import { browserSaveFileName, deleteProjectMessage, projectNameProblem, suggestedProjectName } from "./names";
import { showsToast, toneForMessage } from "./notify";
import { isSnapshotNewer, recoveryPathFor } from "./recovery";
import { failureMessage } from "./host";

describe("notify rules", () => {
  it.each([
    ["Saved to /home/a/project.json", true, "default"],
    ["Saving project...", false, "default"],
    ["Unsaved changes", false, "default"],
    ["Updated hotspot position", false, "default"],
    ["Updated", true, "default"],
    ["Save failed", true, "danger"],
    ["Could not open project file", true, "danger"],
    ["You CANNOT do that", true, "danger"],
    ["Unexpected error in export", true, "danger"],
    ["Failed to execute 'showSaveFilePicker' on 'Window': The user aborted a request.", true, "danger"],
  ] as const)("%s: toast %s, tone %s", (message, toast, tone) => {
    expect(showsToast(message)).toBe(toast);
    expect(toneForMessage(message)).toBe(tone);
  });

  it("shows the editor's own error text but a fixed text for a host failure", () => {
    expect(failureMessage(new Error("Choose a folder first"), "Save failed")).toBe("Choose a folder first");
    expect(failureMessage("Filesystem error: Permission denied (os error 13)", "Save failed")).toBe("Save failed");
  });
});

describe("recovery snapshot path", () => {
  it.each([
    ["/home/a/Projects/tour/project.json", "/home/a/Projects/tour/project.recovery.json"],
    ["C:\\Tours\\Lobby.JSON", "C:\\Tours\\Lobby.recovery.json"],
    ["my-tour.json", "my-tour.recovery.json"],
    [SAMPLE_PATH, null],
    ["/home/a/project.recovery.json", null],
    ["/home/a/PROJECT.RECOVERY.JSON", null],
    ["/home/a/project.json5", null],
    ["browser-local-storage", null],
    ["", null],
  ])("%s -> %s", (path, expected) => expect(recoveryPathFor(path)).toBe(expected));

  it("offers a snapshot only when it is later than the project", () => {
    expect(isSnapshotNewer("2026-07-16T10:00:00.001Z", "2026-07-16T10:00:00.000Z")).toBe(true);
    expect(isSnapshotNewer("2026-07-16T10:00:00.000Z", "2026-07-16T10:00:00.000Z")).toBe(false);
    expect(isSnapshotNewer("2026-07-15T10:00:00.000Z", "2026-07-16T10:00:00.000Z")).toBe(false);
  });
});

describe("names", () => {
  it.each([
    ["My Tour!", "my-tour.json"],
    ["  Harbour   Walk 2 ", "harbour-walk-2.json"],
    ["Café_Über-Tour", "café_über-tour.json"],
    ["!!!", "vr-tour-project.json"],
    ["   ", "vr-tour-project.json"],
  ])("%j is saved as %s", (name, file) => expect(browserSaveFileName(name)).toBe(file));

  it("suggests the first unused Untitled name and refuses a managed project's name", () => {
    expect(suggestedProjectName([])).toBe("Untitled VR Tour");
    expect(suggestedProjectName(["Untitled VR Tour", "Untitled VR Tour 3"])).toBe("Untitled VR Tour 2");
    expect(suggestedProjectName(["Untitled VR Tour", "Untitled VR Tour 2"])).toBe("Untitled VR Tour 3");
    expect(projectNameProblem("Harbour", ["Harbour"])).toBe("A project with this name already exists");
    expect(projectNameProblem("harbour", ["Harbour"])).toBeNull();
  });

  it("counts scenes in the delete question", () => {
    expect(deleteProjectMessage("Lobby", 1)).toBe(
      'Delete "Lobby" and all its 1 scene? This removes the project folder from disk and cannot be undone.',
    );
    expect(deleteProjectMessage("Lobby", 0)).toContain("all its 0 scenes?");
  });
});

describe("prompt value", () => {
  const options = { title: "New project", label: "Project name", defaultValue: " Untitled VR Tour 2 ", validate: (v: string) => (v === "Taken" ? "A project with this name already exists" : null) };
  it("is the trimmed text, or the trimmed default when blank, and is checked as such", () => {
    expect(promptValue("  Lobby ", options.defaultValue)).toBe("Lobby");
    expect(promptValue("   ", options.defaultValue)).toBe("Untitled VR Tour 2");
    expect(promptProblem(options, " Taken ")).toBe("A project with this name already exists");
    expect(promptProblem(options, "")).toBeNull();
  });
});

describe("key map", () => {
  const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, ...mods });
  const idle = { hotspotSelected: false, placementPending: false };
  const selected = { hotspotSelected: true, placementPending: false };
  it.each([
    [press("s", { ctrlKey: true }), idle, "save"],
    [press("S", { metaKey: true }), idle, "save"],
    [press("z", { ctrlKey: true }), idle, "undo"],
    [press("Z", { ctrlKey: true, shiftKey: true }), idle, "redo"],
    [press("y", { metaKey: true }), idle, "redo"],
    [press("?", { shiftKey: true }), idle, "toggleShortcuts"],
    [press("Delete"), selected, "deleteHotspot"],
    [press("Backspace"), selected, "deleteHotspot"],
    [press("Delete"), idle, null],
    [press("Escape"), { hotspotSelected: true, placementPending: true }, "cancelPlacement"],
    [press("Escape"), selected, "clearSelection"],
    [press("Escape"), idle, null],
    [press("s"), idle, null],
    [press("x", { ctrlKey: true }), idle, null],
  ])("%o with %o -> %s", (key, context, action) => expect(keyAction(key, context)).toBe(action));

  const element = (tagName: string, attrs: Record<string, string> = {}, type?: string) => ({
    tagName,
    type,
    getAttribute: (name: string) => attrs[name] ?? null,
  });
  it.each([
    [element("TEXTAREA"), true],
    [element("SELECT"), true],
    [element("DIV", { contenteditable: "true" }), true],
    [element("DIV", { contenteditable: "false" }), false],
    [element("INPUT", {}, "text"), true],
    [element("INPUT", {}, "number"), true],
    [element("INPUT", {}, "checkbox"), false],
    [element("INPUT", {}, "color"), false],
    [element("BUTTON"), false],
  ])("typing target %o: %s", (target, typing) => expect(isTypingTarget(target)).toBe(typing));

  it("shows the platform's modifier in the shortcuts panel", () => {
    expect(shortcutList(true)[0]).toEqual({ label: "Save the project", keys: ["⌘", "S"] });
    expect(shortcutList(false)[2]).toEqual({ label: "Redo", keys: ["Ctrl", "Shift", "Z"] });
  });
});
