import { describe, expect, it } from "vitest";
import { createSampleProject, newProject, type TourProject } from "../../../model";
import { MemoryStorage } from "./memoryStorage.testkit";
import { OnboardingFlagsStore, guideSteps } from "./onboarding";

const done = (project: TourProject, flags = {}, desktop = true) =>
  Object.fromEntries(guideSteps(project, flags, desktop).map((step) => [step.id, step.done]));

describe("getting-started guide", () => {
  it("has a preview step only on the desktop", () => {
    expect(guideSteps(newProject("A"), {}, true).map((s) => s.id)).toEqual(["photos", "connect", "info", "preview", "export"]);
    expect(guideSteps(newProject("A"), {}, false).map((s) => s.id)).toEqual(["photos", "connect", "info", "export"]);
  });

  it("counts the sample's connected scenes and information points, not its placeholder panorama", () => {
    expect(done(createSampleProject())).toEqual({ photos: false, connect: true, info: true, preview: false, export: false });
    expect(done(createSampleProject(), { previewed: true, exported: true })).toMatchObject({ preview: true, export: true });
  });

  it("needs a loadable panorama, and a navigation point to another existing scene", () => {
    const base = newProject("A");
    const scene = (id: string, hotspots: TourProject["scenes"][number]["hotspots"] = []) => ({ id, name: id, panoramaAssetId: "asset-p", hotspots });
    const nav = (target: string) => ({ id: `hotspot-${target}`, type: "navigation" as const, label: "Go", position: { yaw: 0, pitch: 0 }, targetSceneId: target });
    const project: TourProject = {
      ...base,
      assets: [{ id: "asset-p", name: "p.jpg", kind: "panorama", relativePath: "assets/p.jpg", sizeBytes: 10 }],
      scenes: [scene("scene-a", [nav("scene-a"), nav("scene-gone")]), scene("scene-b")],
    };
    expect(done(project)).toMatchObject({ photos: true, connect: false, info: false });
    project.scenes[1].hotspots = [nav("scene-a")];
    expect(done(project)).toMatchObject({ connect: true });
  });

  it("keeps its flags per project", () => {
    const storage = new MemoryStorage();
    const flags = new OnboardingFlagsStore(storage);
    flags.set("project-1", "dismissed");
    expect(flags.flagsFor("project-1")).toEqual({ dismissed: true });
    expect(new OnboardingFlagsStore(storage).flagsFor("project-1")).toEqual({ dismissed: true });
    expect(flags.flagsFor("project-2")).toEqual({});
  });
});
