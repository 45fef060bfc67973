import * as lucide from "lucide";
import { describe, expect, test } from "vitest";
import {
  COLOR_SWATCHES,
  HOTSPOT_TYPES,
  ICON_OPTIONS,
  defaultAiBot,
  defaultContact,
  defaultGuidedTour,
  defaultSiteMap,
  defaultTheme,
  defaultTraining,
  defaultViewer,
  defaultVrHud,
  defaultWelcomePage,
  hotspotLucideIcon,
  newProject,
  touchProject,
  validateProject,
} from "./index";

describe("default records", () => {
  test.each([
    [
      "theme",
      defaultTheme,
      { primaryColor: "#18181b", secondaryColor: "#334155", accentColor: "#f59e0b", hotspotStyle: "circle" },
    ],
    [
      "welcomePage",
      defaultWelcomePage,
      { enabled: false, themeId: "minimal", title: "", subtitle: "", buttonLabel: "Enter Tour" },
    ],
    ["siteMap", defaultSiteMap, { mode: "auto", themeId: "blueprint" }],
    [
      "training",
      defaultTraining,
      { enabled: false, tourButtonLabel: "Explore Tour", trainingButtonLabel: "Start Training" },
    ],
    [
      "aiBot",
      defaultAiBot,
      {
        enabled: false,
        apiKey: "",
        systemPrompt:
          "You are a friendly, concise voice assistant for a virtual facility tour. Answer in short, natural spoken sentences, not lists or long paragraphs.",
        model: "models/gemini-2.5-flash-native-audio-preview-12-2025",
        voiceName: "Puck",
      },
    ],
    ["vrHud", defaultVrHud, { side: "right", height: "center" }],
    [
      "viewer",
      defaultViewer,
      {
        sceneMenu: true,
        autoRotate: false,
        showHint: true,
        shareButton: true,
        showTitle: true,
        logoPosition: "header",
        buttons: {
          vr: true,
          restart: true,
          map: true,
          theme: true,
          fullscreen: true,
          motion: true,
          snapshot: true,
          help: true,
        },
        fontStyle: "modern",
        defaultTheme: "dark",
        floorplanMinimap: true,
        hotspotEntrance: "pop",
        hotspotPreview: true,
        mapLayout: "dialog",
        sceneNavButtons: false,
        exploreProgress: false,
      },
    ],
    ["contact", defaultContact, { enabled: false, side: "right", home: true }],
    ["guidedTour", defaultGuidedTour, { enabled: false, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 }],
  ] as const)("%s", (_name, factory, expected) => {
    const first = factory() as unknown as Record<string, unknown>;
    expect(first).toStrictEqual(expected);
    // Each call is a fresh copy: changing one never leaks into the next.
    for (const value of Object.values(first)) if (value && typeof value === "object") (value as Record<string, unknown>).x = 1;
    first.extra = 1;
    expect(factory()).toStrictEqual(expected);
  });
});

describe("newProject", () => {
  test("a complete, valid project with one General area and no start scene", () => {
    const now = new Date("2026-01-02T03:04:05.678Z");
    const project = newProject("Plant", now);
    expect(project).toMatchObject({
      schemaVersion: 1,
      name: "Plant",
      createdAt: "2026-01-02T03:04:05.678Z",
      updatedAt: "2026-01-02T03:04:05.678Z",
      scenes: [],
      assets: [],
      floorplans: [],
      settings: {},
      theme: defaultTheme(),
      welcomePage: defaultWelcomePage(),
      siteMap: defaultSiteMap(),
      training: defaultTraining(),
      aiBot: defaultAiBot(),
      vrHud: defaultVrHud(),
      viewer: defaultViewer(),
      guidedTour: defaultGuidedTour(),
    });
    expect(project.id).toMatch(/^project-/);
    expect(project.areas).toHaveLength(1);
    expect(project.areas![0].name).toBe("General");
    expect(project.areas![0].id).toMatch(/^area-.+/);
    expect(project).not.toHaveProperty("hotspotPresets");
    expect(project).not.toHaveProperty("publish");
    expect(validateProject(project)).toEqual([]);
  });

  test.each([[undefined], [""], ["   "]])("name %j becomes Untitled VR Tour", (name) => {
    expect(newProject(name).name).toBe("Untitled VR Tour");
  });

  test("touchProject sets only updatedAt, on a copy", () => {
    const project = newProject("A", new Date("2026-01-01T00:00:00.000Z"));
    const touched = touchProject(project, new Date("2026-02-01T10:00:00.000Z"));
    expect(touched).toEqual({ ...project, updatedAt: "2026-02-01T10:00:00.000Z" });
    expect(project.updatedAt).toBe("2026-01-01T00:00:00.000Z");
    expect(touchProject(project).updatedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });
});

describe("tables", () => {
  test("59 icon names, unique, each a lucide 0.468 icon", () => {
    expect(ICON_OPTIONS).toHaveLength(59);
    expect(new Set(ICON_OPTIONS.map((o) => o.name)).size).toBe(59);
    expect(ICON_OPTIONS[0]).toEqual({ name: "default", label: "Default", lucide: "CircleDot" });
    expect(ICON_OPTIONS[58]).toEqual({ name: "link", label: "Link", lucide: "ExternalLink" });
    const icons = lucide as unknown as Record<string, unknown>;
    const missing = [...ICON_OPTIONS.map((o) => o.lucide), ...HOTSPOT_TYPES.map((t) => t.icon)].filter(
      (name) => !Array.isArray(icons[name]),
    );
    expect(missing).toEqual([]);
  });

  test("hotspot types with names, short names and colours", () => {
    expect(HOTSPOT_TYPES.map((t) => [t.type, t.name, t.shortName, t.defaultColor])).toEqual([
      ["navigation", "Navigation point", "Go", "#f59e0b"],
      ["info", "Info point", "Info", "#18181b"],
      ["text", "Wall text", "Text", "#60a5fa"],
      ["image", "Image media point", "Image", "#2563eb"],
      ["video", "Video media point", "Video", "#7c3aed"],
      ["audio", "Audio media point", "Audio", "#db2777"],
      ["document", "Document media point", "Doc", "#475569"],
      ["object", "3D object point", "3D", "#0ea5e9"],
    ]);
    expect(COLOR_SWATCHES).toHaveLength(10);
  });

  test.each([
    [{ type: "navigation" }, "ChevronsUp"],
    [{ type: "text", iconName: "default" }, "Type"],
    [{ type: "info", iconName: "text" }, "FileText"],
    [{ type: "audio", iconName: "gear" }, "Cog"],
    [{ type: "object", iconName: "no-such-icon" }, "Box"],
  ])("icon of %j is %s", (hotspot, icon) => {
    expect(hotspotLucideIcon(hotspot)).toBe(icon);
  });
});
