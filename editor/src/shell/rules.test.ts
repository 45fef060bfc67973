// The small rules of the shell: failure texts, the key map and prompt values.
import { describe, expect, it } from "vitest";
import { promptProblem, promptValue } from "./dialogs";
import { isTypingTarget, keyAction, shortcutList, type KeyPress } from "./keyboard";
import { failureMessage } from "./host";

describe("failure text", () => {
  it("shows the editor's own error text but a fixed text for a host failure", () => {
    expect(failureMessage(new Error("Choose a folder first"), "Save failed")).toBe("Choose a folder first");
    expect(failureMessage("Filesystem error: Permission denied (os error 13)", "Save failed")).toBe("Save failed");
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
