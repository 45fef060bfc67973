// The window's key map. Pure: the key handler in the page asks what a key press means.

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey?: boolean;
}

export interface KeyContext {
  hotspotSelected: boolean;
  placementPending: boolean;
}

export type KeyAction = "save" | "undo" | "redo" | "toggleShortcuts" | "deleteHotspot" | "cancelPlacement" | "clearSelection";

export function keyAction(press: KeyPress, context: KeyContext): KeyAction | null {
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  const command = press.ctrlKey || press.metaKey;
  if (command) {
    if (key === "s" && !press.shiftKey) return "save";
    if (key === "z") return press.shiftKey ? "redo" : "undo";
    if (key === "y") return "redo";
    return null;
  }
  if (press.altKey) return null;
  if (key === "?") return "toggleShortcuts";
  if ((key === "Delete" || key === "Backspace") && context.hotspotSelected) return "deleteHotspot";
  if (key === "Escape") {
    if (context.placementPending) return "cancelPlacement";
    if (context.hotspotSelected) return "clearSelection";
  }
  return null;
}

export interface FocusTarget {
  tagName: string;
  type?: string;
  getAttribute(name: string): string | null;
}

const NON_TEXT_INPUTS = new Set(["checkbox", "radio", "button", "color"]);

// Keys belong to the field while the author is typing in it.
export function isTypingTarget(target: FocusTarget | null | undefined): boolean {
  if (!target || typeof target.tagName !== "string") return false;
  const tag = target.tagName.toLowerCase();
  if (tag === "textarea" || tag === "select") return true;
  if (target.getAttribute("contenteditable") === "true") return true;
  if (tag === "input") return !NON_TEXT_INPUTS.has((target.type ?? "text").toLowerCase());
  return false;
}

export function isApplePlatform(platform: string): boolean {
  return /mac|iphone|ipad|ipod/i.test(platform);
}

export function modifierLabel(apple: boolean): string {
  return apple ? "⌘" : "Ctrl";
}

export interface ShortcutEntry {
  label: string;
  keys: string[];
}

export function shortcutList(apple: boolean): ShortcutEntry[] {
  const mod = modifierLabel(apple);
  return [
    { label: "Save the project", keys: [mod, "S"] },
    { label: "Undo the last change", keys: [mod, "Z"] },
    { label: "Redo", keys: [mod, "Shift", "Z"] },
    { label: "Delete the selected hotspot", keys: ["Delete"] },
    { label: "Cancel hotspot placement, or deselect the current hotspot", keys: ["Escape"] },
    { label: "Show this shortcuts panel", keys: ["?"] },
  ];
}
