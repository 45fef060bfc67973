import { describe, expect, it } from "vitest";
import { LayoutPreferences } from "./layout";
import { readCollapsed, readOnboarding, readPanelWidth, readTheme, writeOnboardingFlag } from "./preferences";
import { MemoryStorage } from "./memoryStorage.testkit";

function storageWith(entries: Record<string, string>) {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(entries)) storage.items.set(key, value);
  return storage;
}

describe("editor preferences", () => {
  it("takes the stored theme, else the system's", () => {
    expect(readTheme(storageWith({ "lumora-editor-theme": "light" }), true)).toBe("light");
    expect(readTheme(storageWith({ "lumora-editor-theme": "blue" }), true)).toBe("dark");
    expect(readTheme(storageWith({}), false)).toBe("light");
    expect(readTheme(undefined, true)).toBe("dark");
  });

  it.each([
    [undefined, true],
    ["false", false],
    ["true", true],
    ["no", true],
  ])("a pane stored as %s is collapsed: %s", (stored, collapsed) => {
    const storage = storageWith(stored === undefined ? {} : { "lumora-editor-explorer-collapsed": stored });
    expect(readCollapsed(storage, "explorer")).toBe(collapsed);
  });

  it.each([
    ["explorer", undefined, 280],
    ["explorer", "300", 300],
    ["explorer", "100", 220],
    ["explorer", "9000", 420],
    ["explorer", "-5", 280],
    ["explorer", "wide", 280],
    ["properties", "", 300],
    ["properties", "0", 300],
    ["properties", "250", 260],
    ["properties", "470.6", 460],
  ] as const)("%s width stored as %s reads %i", (panel, stored, width) => {
    const key = `lumora-editor-${panel}-width`;
    expect(readPanelWidth(storageWith(stored === undefined ? {} : { [key]: stored }), panel)).toBe(width);
  });

  it("counts an unreadable onboarding record as empty and keeps flags per project", () => {
    const storage = storageWith({ "lumora-editor-onboarding:p1": "{not json" });
    expect(readOnboarding(storage, "p1")).toEqual({});
    writeOnboardingFlag(storage, "p1", "previewed");
    writeOnboardingFlag(storage, "p1", "exported");
    expect(readOnboarding(storage, "p1")).toEqual({ previewed: true, exported: true });
    expect(readOnboarding(storage, "p2")).toEqual({});
  });

  it("stores every layout change, clamped, and carries on when the storage cannot be written", () => {
    const storage = storageWith({});
    const layout = new LayoutPreferences(storage, true);
    layout.setWidth("explorer", 1000);
    layout.toggleCollapsed("properties");
    layout.toggleTheme();
    expect(storage.items.get("lumora-editor-explorer-width")).toBe("420");
    expect(storage.items.get("lumora-editor-properties-collapsed")).toBe("false");
    expect(storage.items.get("lumora-editor-theme")).toBe("light");
    layout.resetWidth("explorer");
    expect(layout.getState().widths.explorer).toBe(280);

    storage.full = true;
    layout.setWidth("properties", 400);
    expect(layout.getState().widths.properties).toBe(400);
    expect(new LayoutPreferences(storage, true).getState()).toMatchObject({ theme: "light", widths: { explorer: 280, properties: 300 } });
  });
});

