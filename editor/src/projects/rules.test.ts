// The small rules of the project lifecycle: recovery paths and names.
import { describe, expect, it } from "vitest";
import { SAMPLE_PATH } from "../shell/constants";
import { browserSaveFileName, deleteProjectMessage, projectNameProblem, suggestedProjectName } from "./names";
import { isSnapshotNewer, recoveryPathFor } from "./recovery";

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
