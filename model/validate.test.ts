import { describe, expect, test } from "vitest";
import { createSampleProject, newProject, validateProject } from "./index";

// A document in which every check fails once, in check order.
function brokenDocument() {
  return {
    areas: [{ id: "area-1", name: "One" }],
    settings: { startSceneId: "scene-gone" },
    aiBot: { enabled: true, apiKey: "   " },
    welcomePage: { logoAssetId: "asset-gone", backgroundAssetId: "asset-gone" },
    assets: [{ id: "asset-pano" }],
    scenes: [
      {
        id: "scene-1",
        name: "Hall",
        areaId: "area-gone",
        thumbnailAssetId: "asset-gone",
        panoramaAssetId: "asset-gone",
        hotspots: [
          { id: "h-nav", type: "navigation", label: "Door", position: { yaw: 180.5, pitch: -90.5 }, iconSize: 73, labelMode: "sometimes", targetSceneId: "scene-gone" },
          { id: "h-info", type: "info", label: "About", position: { yaw: 0, pitch: 0 }, objectAssetId: "asset-gone" },
          { id: "h-text", type: "text", label: "Sign", position: { yaw: 0, pitch: 0 }, text: " ", textSize: 97, textAlign: "justify" },
          { id: "h-obj", type: "object", label: "Model", position: { yaw: 0, pitch: 0 }, assetId: "asset-gone" },
          { id: "h-img", type: "image", label: "Photo", position: { yaw: 0, pitch: 0 }, assetId: "asset-gone" },
        ],
        quiz: {
          enabled: false,
          passThreshold: -1,
          questions: [
            {
              type: "multiple-choice",
              prompt: "Which?",
              points: -2,
              correctHotspotIds: ["h-gone", "h-info"],
              decoyHotspotIds: ["h-gone"],
              sequenceHotspotIds: ["h-gone2"],
              hotspotId: "h-gone3",
              options: [{ text: "a", isCorrect: true }, { text: "b", isCorrect: true }],
            },
          ],
        },
      },
    ],
  };
}

describe("validateProject", () => {
  test("every check, in order and in its exact words", () => {
    expect(validateProject(brokenDocument())).toEqual([
      "The configured start scene does not exist.",
      "AI Voice Assistant is enabled but no API key is set.",
      "The welcome page logo references a missing asset.",
      "The welcome page background references a missing asset.",
      'Scene "Hall" references a missing area.',
      'Scene "Hall" references a missing thumbnail asset.',
      'Scene "Hall" references a missing panorama asset.',
      'Hotspot "Door" has yaw outside -180 to 180.',
      'Hotspot "Door" has pitch outside -90 to 90.',
      'Hotspot "Door" has icon size outside 24 to 72.',
      'Hotspot "Door" has an invalid label display mode.',
      'Navigation hotspot "Door" points to a missing scene.',
      'Info hotspot "About" references a missing 3D object asset.',
      'Wall text hotspot "Sign" needs text content.',
      'Wall text hotspot "Sign" has text size outside 24 to 96.',
      'Wall text hotspot "Sign" has an invalid alignment.',
      '3D object hotspot "Model" references a missing asset.',
      'Media hotspot "Photo" references a missing asset.',
      'Scene "Hall" quiz pass threshold must be between 0 and 100.',
      'Quiz question "Which?" in scene "Hall" has negative points.',
      'Quiz question "Which?" in scene "Hall" references a missing hotspot.',
      'Quiz question "Which?" in scene "Hall" references a missing hotspot.',
      'Quiz question "Which?" in scene "Hall" references a missing hotspot.',
      'Quiz question "Which?" in scene "Hall" references a missing hotspot.',
      'Quiz question "Which?" in scene "Hall" must have exactly one correct option.',
    ]);
  });

  test("a new project, the sample, and the inclusive bounds are valid", () => {
    expect(validateProject(newProject())).toEqual([]);
    expect(validateProject(createSampleProject())).toEqual([]);
    const edge = createSampleProject();
    const [sign, about, nav] = edge.scenes[0].hotspots;
    sign.position = { yaw: 180, pitch: 90 };
    sign.iconSize = 72;
    sign.textSize = 96;
    about.position = { yaw: -180, pitch: -90 };
    about.iconSize = 24;
    nav.targetSceneId = "scene-lobby"; // its own scene
    edge.welcomePage.logoAssetId = "none";
    edge.scenes[0].quiz = { enabled: true, passThreshold: 100, questions: [] };
    edge.scenes[1].quiz = { enabled: true, passThreshold: 0, questions: [{ type: "find-correct", prompt: "p", points: 0 }] };
    expect(validateProject(edge)).toEqual([]);
  });

  test("a document without stored areas never gets a missing-area message", () => {
    const doc = createSampleProject();
    delete doc.areas;
    doc.scenes[0].areaId = "area-whatever";
    expect(validateProject(doc)).toEqual([]);
    doc.areas = [];
    expect(validateProject(doc)).toEqual([]);
  });

  test.each([
    ["NaN yaw", { position: { yaw: Number.NaN, pitch: 0 } }, ['Hotspot "x" has yaw outside -180 to 180.']],
    ["string pitch", { position: { yaw: 0, pitch: "10" } }, ['Hotspot "x" has pitch outside -90 to 90.']],
    ["no position", { position: undefined }, ['Hotspot "x" has yaw outside -180 to 180.', 'Hotspot "x" has pitch outside -90 to 90.']],
    ["infinite icon size", { iconSize: Number.POSITIVE_INFINITY }, ['Hotspot "x" has icon size outside 24 to 72.']],
    ["null icon size", { iconSize: null }, ['Hotspot "x" has icon size outside 24 to 72.']],
  ])("%s counts as out of range", (_name, fields, messages) => {
    const doc = createSampleProject();
    Object.assign(doc.scenes[0].hotspots[1], { label: "x" }, fields);
    expect(validateProject(doc)).toEqual(messages);
  });

  test("never throws on a partial document", () => {
    const partials: unknown[] = [
      null,
      {},
      { aiBot: { enabled: true } },
      { scenes: [null, { name: "S" }] },
      { scenes: [{ name: "S", panoramaAssetId: "p", hotspots: [{ type: "text" }], quiz: {} }], assets: [{ id: "p" }] },
      { scenes: [{ name: "S", quiz: { questions: [{ type: "multiple-choice", prompt: "Q", points: "3" }, null] } }] },
    ];
    const results = partials.map((doc) => validateProject(doc));
    expect(results[0]).toEqual([]);
    expect(results[2]).toEqual(["AI Voice Assistant is enabled but no API key is set."]);
    expect(results[3]).toEqual(['Scene "S" references a missing panorama asset.']);
    expect(results[4]).toEqual([
      'Hotspot "" has yaw outside -180 to 180.',
      'Hotspot "" has pitch outside -90 to 90.',
      'Wall text hotspot "" needs text content.',
    ]);
    expect(results[5]).toEqual([
      'Scene "S" references a missing panorama asset.',
      'Quiz question "Q" in scene "S" has negative points.',
      'Quiz question "Q" in scene "S" must have exactly one correct option.',
    ]);
  });

  test("the same message may repeat, once per failing record", () => {
    const doc = createSampleProject();
    for (const h of doc.scenes[1].hotspots) if (h.type === "navigation") h.targetSceneId = "gone";
    doc.scenes[0].hotspots.push({ ...doc.scenes[0].hotspots[2], id: "copy" });
    doc.scenes[0].hotspots[2].targetSceneId = "gone";
    doc.scenes[0].hotspots[3].targetSceneId = "gone";
    expect(validateProject(doc)).toEqual([
      'Navigation hotspot "Next Scene" points to a missing scene.',
      'Navigation hotspot "Next Scene" points to a missing scene.',
      'Navigation hotspot "Back to Welcome Lobby" points to a missing scene.',
    ]);
  });

  test("multiple choice needs exactly one correct option; absent options count as none", () => {
    const doc = createSampleProject();
    const q = (options?: { text: string; isCorrect: boolean }[]) => ({ type: "multiple-choice" as const, prompt: "Q", options });
    doc.scenes[0].quiz = {
      enabled: true,
      questions: [q(), q([{ text: "a", isCorrect: false }]), q([{ text: "a", isCorrect: true }, { text: "b", isCorrect: false }])],
    };
    expect(validateProject(doc)).toEqual([
      'Quiz question "Q" in scene "Welcome Lobby" must have exactly one correct option.',
      'Quiz question "Q" in scene "Welcome Lobby" must have exactly one correct option.',
    ]);
  });
});
