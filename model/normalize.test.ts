import { describe, expect, test } from "vitest";
import {
  createSampleProject,
  defaultAiBot,
  defaultGuidedTour,
  defaultSiteMap,
  defaultTheme,
  defaultTraining,
  defaultViewer,
  defaultVrHud,
  defaultWelcomePage,
  effectiveAreas,
  effectiveStartSceneId,
  normalizeProject,
  sceneAreaId,
  validateProject,
} from "./index";

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object") {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

// An older document: no areas, viewer or guided tour, and fields this version does not know.
function oldDocument() {
  return {
    schemaVersion: 1,
    id: "project-old",
    name: "Old",
    createdAt: "2025-01-01T00:00:00.000Z",
    updatedAt: "2025-01-01T00:00:00.000Z",
    futureField: { kept: true },
    scenes: [
      {
        id: "scene-a",
        name: "A",
        panoramaAssetId: "asset-a",
        sceneExtra: 1,
        hotspots: [
          { id: "h1", type: "info", label: "I", position: { yaw: 0, pitch: 0, extra: "p" }, iconSize: 100.4, hotspotExtra: [1] },
          { id: "h2", type: "text", label: "", text: "", position: { yaw: 1, pitch: 2 }, iconSize: 10 },
          { id: "h3", type: "navigation", label: "N", targetSceneId: "scene-b", position: { yaw: 3, pitch: 4 } },
        ],
      },
      { id: "scene-b", name: "B", panoramaAssetId: "asset-a", areaId: "area-deleted-long-ago", hotspots: [] },
    ],
    assets: [{ id: "asset-a", name: "a.jpg", kind: "panorama", relativePath: "assets/a.jpg", assetExtra: "x" }],
    floorplans: [{ id: "floorplan-1", name: "F", assetId: "asset-a", markers: [], planExtra: 2 }],
    theme: { ...defaultTheme(), themeExtra: "t" },
    settings: { startSceneId: "scene-a", settingsExtra: true },
  };
}

describe("normalizeProject", () => {
  test("fills areas, viewer and guided tour and puts every scene in General", () => {
    const doc = normalizeProject(deepFreeze(oldDocument()));
    expect(doc.areas).toEqual([{ id: "area-general", name: "General" }]);
    expect(doc.scenes.map((s) => s.areaId)).toEqual(["area-general", "area-general"]);
    expect(doc.viewer).toEqual(defaultViewer());
    expect(doc.guidedTour).toEqual(defaultGuidedTour());
    expect(doc.welcomePage).toEqual(defaultWelcomePage());
    expect(doc.siteMap).toEqual(defaultSiteMap());
    expect(doc.training).toEqual(defaultTraining());
    expect(doc.aiBot).toEqual(defaultAiBot());
    expect(doc.vrHud).toEqual(defaultVrHud());
    // An old area id no longer blocks export: the scene sits in the implicit area.
    expect(validateProject(doc)).toEqual([]);
  });

  test("repairs hotspots: icon size clamped, wall text completed", () => {
    const [info, text, nav] = normalizeProject(oldDocument()).scenes[0].hotspots;
    expect(info.iconSize).toBe(72);
    expect(info).not.toHaveProperty("labelMode");
    expect(text).toMatchObject({
      iconSize: 24,
      label: "Wall text",
      text: "Wall text",
      textSize: 56,
      textColor: "#60a5fa",
      textAlign: "center",
      labelMode: "hidden",
    });
    expect(nav).toEqual(oldDocument().scenes[0].hotspots[2]);
  });

  test.each([
    [{ label: "Sign" }, { label: "Sign", text: "Sign" }],
    [{ text: "Exit" }, { label: "Exit", text: "Exit" }],
    [{ label: "L", text: "T", textSize: 23.6, iconColor: "#111111" }, { label: "L", text: "T", textSize: 24, textColor: "#111111" }],
    [{ textSize: 200, textColor: "#222222", iconColor: "#111111", textAlign: "left", labelMode: "always" }, { textSize: 96, textColor: "#222222", textAlign: "left", labelMode: "always" }],
    [{ textSize: "big" }, { textSize: 56 }],
  ])("wall text %j completes to include %j", (fields, expected) => {
    const doc = normalizeProject({ scenes: [{ id: "s", hotspots: [{ id: "t", type: "text", position: { yaw: 0, pitch: 0 }, ...fields }] }] });
    expect(doc.scenes[0].hotspots[0]).toMatchObject(expected);
  });

  test("stored viewer and buttons are completed field by field; other present records are kept as they are", () => {
    const doc = normalizeProject({
      areas: [{ id: "area-x", name: "X" }],
      viewer: { autoRotate: true, buttons: { vr: false }, viewerExtra: 5 },
      welcomePage: { enabled: true },
      guidedTour: { enabled: true, tourExtra: "g" },
      aiBot: { enabled: false },
      scenes: [],
    });
    expect(doc.viewer).toEqual({
      ...defaultViewer(),
      autoRotate: true,
      viewerExtra: 5,
      buttons: { ...defaultViewer().buttons, vr: false },
    });
    expect(doc.welcomePage).toEqual({ enabled: true });
    expect(doc.aiBot).toEqual({ enabled: false });
    expect(doc.guidedTour).toEqual({ ...defaultGuidedTour(), enabled: true, tourExtra: "g" });
    expect(doc.areas).toEqual([{ id: "area-x", name: "X" }]);
  });

  test("with stored areas, an absent areaId becomes the first area and an unknown one is kept", () => {
    const doc = normalizeProject({
      areas: [{ id: "area-1", name: "One" }, { id: "area-2", name: "Two" }],
      scenes: [
        { id: "s1", hotspots: [] },
        { id: "s2", areaId: "area-2", hotspots: [] },
        { id: "s3", areaId: "area-gone", hotspots: [] },
      ],
    });
    expect(doc.scenes.map((s) => s.areaId)).toEqual(["area-1", "area-2", "area-gone"]);
    expect(sceneAreaId(doc, doc.scenes[2])).toBe("area-1");
  });

  test("unknown fields survive everywhere", () => {
    const doc = normalizeProject(oldDocument()) as unknown as Record<string, any>;
    expect(doc.futureField).toEqual({ kept: true });
    expect(doc.scenes[0].sceneExtra).toBe(1);
    expect(doc.scenes[0].hotspots[0].hotspotExtra).toEqual([1]);
    expect(doc.scenes[0].hotspots[0].position.extra).toBe("p");
    expect(doc.assets[0].assetExtra).toBe("x");
    expect(doc.floorplans[0].planExtra).toBe(2);
    expect(doc.theme.themeExtra).toBe("t");
    expect(doc.settings.settingsExtra).toBe(true);
  });

  test("is idempotent and never changes its input", () => {
    const input = deepFreeze(oldDocument());
    const once = normalizeProject(input);
    expect(normalizeProject(once)).toEqual(once);
    expect(input).toEqual(oldDocument());
    const sample = createSampleProject();
    expect(normalizeProject(normalizeProject(sample))).toEqual(normalizeProject(sample));
  });

  test("the sample is already complete: normalising adds only the guided tour", () => {
    const sample = createSampleProject();
    expect(normalizeProject(sample)).toEqual({ ...sample, guidedTour: defaultGuidedTour() });
  });

  test("a bare document gets every list and record that later code reads", () => {
    const doc = normalizeProject({ scenes: [{ id: "s", name: "S", panoramaAssetId: "p" }, null, 3] });
    expect(doc.scenes).toHaveLength(1);
    expect(doc.scenes[0].hotspots).toEqual([]);
    expect(doc.assets).toEqual([]);
    expect(doc.floorplans).toEqual([]);
    expect(doc.settings).toEqual({});
    expect(doc.theme).toEqual(defaultTheme());
    expect(doc.name).toBe("Untitled VR Tour");
    expect(normalizeProject({}).scenes).toEqual([]);
    expect(effectiveStartSceneId(normalizeProject({}))).toBeUndefined();
  });

  test("a hotspot without a position gets one at the centre; a non-number icon size is dropped", () => {
    const doc = normalizeProject({ scenes: [{ id: "s", hotspots: [{ id: "h", type: "info", label: "x", iconSize: "huge" }] }] });
    expect(doc.scenes[0].hotspots[0].position).toEqual({ yaw: 0, pitch: 0 });
    expect(doc.scenes[0].hotspots[0]).not.toHaveProperty("iconSize");
  });

  test.each([[null], [[]], ["text"], [42]])("refuses %j as a document", (value) => {
    expect(() => normalizeProject(value)).toThrow("This file is not a tour project.");
  });
});

describe("effective areas and start scene", () => {
  const scenes = [{ id: "s1" }, { id: "s2" }] as never;
  test.each([
    [{}, "area-general"],
    [{ areas: [] }, "area-general"],
    [{ areas: [{ id: "a", name: "A" }] }, "a"],
  ])("%j has first effective area %s", (doc, id) => {
    expect(effectiveAreas(doc as never)[0].id).toBe(id);
  });

  test.each([
    [{ startSceneId: "s2" }, "s2"],
    [{ startSceneId: "deleted" }, "s1"],
    [{}, "s1"],
  ])("settings %j start at %s", (settings, id) => {
    expect(effectiveStartSceneId({ scenes, settings })).toBe(id);
  });
});

describe("text fields", () => {
  // Every text the editor shows, with what an object there becomes (a number becomes its digits).
  // `undefined` means the field is dropped and readers use their own fallback.
  const FIELDS: Array<[string, string | undefined]> = [
    ["name", "Untitled VR Tour"],
    ["areas.0.name", "Untitled Area"],
    ["areas.0.description", undefined],
    ["scenes.0.name", "Untitled Scene"],
    ["scenes.0.description", undefined],
    ["scenes.0.category", undefined],
    ["scenes.0.hotspots.0.label", "Untitled Hotspot"],
    ["scenes.0.hotspots.0.title", undefined],
    ["scenes.0.hotspots.0.description", undefined],
    ["scenes.0.hotspots.0.caption", undefined],
    ["scenes.0.hotspots.0.linkUrl", undefined],
    ["scenes.0.hotspots.0.linkLabel", undefined],
    ["scenes.0.hotspots.0.iconName", undefined],
    ["scenes.0.hotspots.0.iconColor", undefined],
    ["scenes.0.hotspots.0.callout.subtitle", undefined],
    ["scenes.0.hotspots.0.gallery.0.caption", undefined],
    ["scenes.0.hotspots.1.label", "Wall text"],
    ["scenes.0.hotspots.1.text", "Wall text"],
    ["scenes.0.hotspots.1.subtitle", undefined],
    ["scenes.0.quiz.questions.0.prompt", ""],
    ["scenes.0.quiz.questions.0.feedbackCorrect", undefined],
    ["scenes.0.quiz.questions.0.options.0.text", ""],
    ["assets.0.name", "Untitled Asset"],
    ["assets.0.relativePath", ""],
    ["assets.0.mimeType", undefined],
    ["assets.0.dataUrl", undefined],
    ["floorplans.0.name", ""],
    ["floorplans.0.markers.0.label", ""],
    ["hotspotPresets.0.name", ""],
    ["welcomePage.title", undefined],
    ["welcomePage.subtitle", undefined],
    ["welcomePage.buttonLabel", undefined],
    ["welcomePage.eyebrow", undefined],
    ["training.tourButtonLabel", undefined],
    ["aiBot.systemPrompt", undefined],
    ["viewer.exploreDoneLabel", undefined],
    ["viewer.contact.phone", undefined],
    ["guidedTour.stops.0.caption", undefined],
    ["theme.primaryColor", "#18181b"],
  ];

  function documentWith(value: unknown): Record<string, unknown> {
    const doc: any = {
      areas: [{ id: "area-1" }],
      scenes: [{ id: "s1", quiz: { enabled: true, questions: [{ type: "multiple-choice", options: [{ isCorrect: true }] }] },
        hotspots: [{ id: "h1", type: "info", callout: {}, gallery: [{ assetId: "a1" }] }, { id: "h2", type: "text" }] }],
      assets: [{ id: "a1", kind: "image" }],
      floorplans: [{ id: "f1", assetId: "a1", markers: [{ id: "m1", sceneId: "s1", x: 0, y: 0 }] }],
      hotspotPresets: [{ id: "p1", appearance: {} }],
      welcomePage: { enabled: true },
      training: { enabled: false },
      aiBot: { enabled: false },
      viewer: { contact: { enabled: true } },
      guidedTour: { stops: [{ id: "t1", sceneId: "s1", durationSeconds: 8 }] },
      theme: {},
    };
    for (const [path] of FIELDS) {
      const parts = path.split(".");
      const last = parts.pop()!;
      parts.reduce((node, part) => node[part], doc)[last] = value;
    }
    return doc;
  }

  const at = (doc: unknown, path: string) => path.split(".").reduce((node: any, part) => node?.[part], doc);

  test.each([[{ rich: "object" }], [["list"]], [null], [true]])("%j in a text field becomes its fallback or is dropped", (value) => {
    const doc = normalizeProject(documentWith(value));
    for (const [path, fallback] of FIELDS) expect([path, at(doc, path)]).toEqual([path, fallback]);
    expect(normalizeProject(doc)).toEqual(doc);
  });

  test("a number in a text field becomes its digits", () => {
    const doc = normalizeProject(documentWith(2024));
    for (const [path] of FIELDS) expect([path, at(doc, path)]).toEqual([path, "2024"]);
  });

  test("tags become a list of texts", () => {
    const tags = (value: unknown) => normalizeProject({ scenes: [{ id: "s", name: "S", tags: value }] }).scenes[0].tags;
    expect(tags(["Example", 7, { x: 1 }, null])).toEqual(["Example", "7"]);
    expect(tags("Example")).toBeUndefined();
    expect(tags(undefined)).toBeUndefined();
  });
});
