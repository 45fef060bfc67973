import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { createSampleProject, ICON_OPTIONS, type TourProject } from "../model";
import { createStandaloneTourPlayer, escapeHtml, exportPluginProvider, indent, jsonForInlineScript } from "./index";

const NASTY = "</script><script>alert(1)</script><!-- \u2028\u2029 & 'quote\" </style>";

function sample(): TourProject {
  const project = createSampleProject();
  project.aiBot = { ...project.aiBot, apiKey: "secret-api-key-123" };
  project.publish = {
    server: "https://tours.example",
    tourId: "t1",
    slug: "s",
    url: "https://tours.example/s",
    ownerKey: "owner-key-456",
  };
  return project;
}

/** The page's one classic script, and the values of its nine constants as the browser would parse them. */
function inlineGlobals(page: string): { script: string; values: Record<string, unknown> } {
  const start = page.indexOf("<script>") + "<script>".length;
  const end = page.indexOf("</script>", start);
  const script = page.slice(start, end);
  const declarations = script
    .split("\n")
    .filter((line) => line.startsWith("    const "))
    .map((line) => line.trim());
  const values: Record<string, unknown> = {};
  for (const declaration of declarations) {
    const name = /^const (\w+) = /.exec(declaration)![1];
    values[name] = runInNewContext(`${declaration.replace(/^const /, "var ")}; ${name}`);
  }
  return { script, values };
}

describe("encoding helpers", () => {
  it("jsonForInlineScript keeps the value and leaves nothing that could end the script", () => {
    const value = { text: NASTY, nested: [NASTY, 1, null, true] };
    const json = jsonForInlineScript(value);
    expect(json).not.toMatch(/[<>&\u2028\u2029]/);
    expect(JSON.parse(json)).toEqual(value);
    expect(jsonForInlineScript("</script>")).toBe('"\\u003c/script\\u003e"');
  });

  it("escapeHtml replaces the five special characters, the ampersand first", () => {
    expect(escapeHtml(`Tom & Jerry's <"house">`)).toBe("Tom &amp; Jerry&#39;s &lt;&quot;house&quot;&gt;");
    expect(escapeHtml("&lt;")).toBe("&amp;lt;");
  });

  it("indent uses LF, drops trailing white space and indents non-empty lines only", () => {
    expect(indent("a\r\n\r\n  b\n  \n")).toBe("    a\n\n      b");
  });
});

describe("createStandaloneTourPlayer", () => {
  const page = createStandaloneTourPlayer(sample(), {});
  const { script, values } = inlineGlobals(page);

  it("writes the page in order: head, the tour markup, the audio elements, one script", () => {
    const order = [
      "<!doctype html>",
      "<!-- Built with Orbisk Studio -->",
      '<html lang="en" data-theme="dark">',
      '<meta charset="utf-8">',
      '<meta name="viewport" content="width=device-width, initial-scale=1">',
      '<meta name="generator" content="Orbisk Studio">',
      "<title>Orbisk Studio Showcase</title>",
      '<link rel="icon" href="data:image/svg+xml,',
      "<style>",
      "html { background: var(--bg); }",
      '<main id="tour">',
      '<div id="stage">',
      '<canvas id="viewer">',
      '<div id="overlay">',
      '<span id="poweredByBadge">Powered by Orbisk Studio</span>',
      '<div id="xrOverlay">',
      '<div id="vrHoverLabel">',
      '<div id="desktopVrReticles" hidden>',
      "Simulated stereo &middot; look at a hotspot and click to open it",
      '<header id="header">',
      '<button id="guidedTourToggle" class="tour-icon-button guided-tour-toggle"',
      'id="enterVr"',
      'id="restart"',
      '<div class="map-widget">',
      'id="mapToggle"',
      '<div id="mapPanel" class="map-panel" hidden>',
      'id="shareButton"',
      'id="snapshotButton"',
      'id="helpButton"',
      'id="motionToggle"',
      'id="audioToggle"',
      'id="themeToggle"',
      'id="fullscreenToggle"',
      '<nav id="sceneMenu" class="scene-menu" aria-label="Scenes" hidden>',
      '<div id="guidedTourBar" class="guided-tour-bar" role="region" aria-label="Guided tour" hidden>',
      '<div id="videoControls" class="video-controls" hidden>',
      '<div id="lookHint" class="look-hint" hidden>',
      '<div id="tourToast" class="tour-toast" role="status" aria-live="polite" hidden>',
      '<div id="message">',
      "<strong>Loading tour</strong><span>Preparing panorama</span>",
      '<div id="error" hidden>',
      "<strong>Could not load this tour</strong><span></span>",
      '<div id="aiAssistant" class="ai-assistant" hidden>',
      '<div id="welcomeScreen" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Welcome" hidden>',
      '<div id="modeChoiceScreen" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Choose how to visit" hidden>',
      '<button id="trainingStatusPill" class="training-status-pill" type="button" hidden>',
      '<div id="quizPrompt" class="quiz-prompt" hidden>',
      '<div id="quizPanel" class="quiz-panel" hidden>',
      '<div id="trainingResultsScreen" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Training results" hidden>',
      "</main>",
      '<audio id="backgroundAudio" loop preload="none"></audio>',
      '<audio id="narrationAudio" preload="none"></audio>',
      "<script>",
      "</script>",
      "</body>",
      "</html>",
    ];
    let at = 0;
    for (const piece of order) {
      const found = page.indexOf(piece, at);
      expect(found, `"${piece}" after position ${at}`).toBeGreaterThanOrEqual(0);
      at = found + piece.length;
    }
    expect(page.match(/<script/g)).toHaveLength(1);
  });

  it("starts in the author's default theme before any script runs", () => {
    const light = createStandaloneTourPlayer({ ...sample(), viewer: { ...sample().viewer, defaultTheme: "light" } } as ReturnType<typeof sample>, {});
    expect(light).toContain('<html lang="en" data-theme="light">');
    expect(light.indexOf('data-theme="light"')).toBeLessThan(light.indexOf("<script"));
  });

  it("carries the style sheet with its theme tokens", () => {
    const style = page.slice(page.indexOf("<style>"), page.indexOf("</style>"));
    expect(style).toContain("    :root {");
    expect(style).toContain("--bg: #050708;");
    expect(style).toContain(':root[data-theme="light"]');
    expect(style).toContain("--loading-text: #33464d;");
    expect(style).toContain("var(--tour-font, Inter, Arial, sans-serif)");
  });

  it("gives every header button its title as accessible name, icons drawn as 2.2 stroke svgs", () => {
    const buttons = [...page.matchAll(/<button id="(\w+)" class="tour-icon-button[^"]*" type="button" title="([^"]+)" aria-label="([^"]+)"/g)];
    const header = buttons.map((m) => m[1]).slice(0, 11);
    expect(header).toEqual([
      "guidedTourToggle", "enterVr", "restart", "mapToggle", "shareButton", "snapshotButton", "helpButton",
      "motionToggle", "audioToggle", "themeToggle", "fullscreenToggle",
    ]);
    for (const match of buttons) expect(match[2]).toBe(match[3]);
    const restart = /<button id="restart"[^>]*>(.*?)<\/button>/.exec(page)![1];
    expect(restart).toBe(
      '<svg viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M21 12a9 9 0 1 1-3-6.7"></path><path d="M21 3v6h-6"></path></svg>',
    );
  });

  it("declares the nine globals in order, each on its own indented line, before the runtime", () => {
    const lines = script.split("\n").filter((line) => line.startsWith("    const "));
    expect(lines.map((line) => /^ {4}const (\w+) = .*;$/.exec(line)?.[1])).toEqual([
      "project", "threeModuleSource", "gltfLoaderSource", "bufferGeometryUtilsSource", "pdfjsMainSource",
      "pdfjsWorkerSource", "iconSvgBodies", "sceneThumbnails", "panoramaVariants",
    ]);
    expect(values.threeModuleSource).toBe(readFileSync("node_modules/three/build/three.module.js", "utf8"));
    expect(values.gltfLoaderSource).toContain("class GLTFLoader");
    expect(values.bufferGeometryUtilsSource).toContain("function toTrianglesDrawMode");
    expect(values.sceneThumbnails).toEqual({});
    expect(values.panoramaVariants).toEqual({});
    // The runtime follows the declarations in the same script.
    expect(script.indexOf("    const panoramaVariants")).toBeLessThan(script.lastIndexOf("\n    "));
  });

  it("carries pdf.js only when a scene has a document hotspot", () => {
    expect(values.pdfjsMainSource).toBe("");
    expect(values.pdfjsWorkerSource).toBe("");
    const withDocument = sample();
    withDocument.scenes[1].hotspots.push({ id: "hotspot-doc", type: "document", label: "Manual", position: { yaw: 0, pitch: 0 }, assetId: "asset-qled-tv-model" });
    const docGlobals = inlineGlobals(createStandaloneTourPlayer(withDocument)).values;
    expect(docGlobals.pdfjsMainSource).toBe(readFileSync("node_modules/pdfjs-dist/legacy/build/pdf.mjs", "utf8"));
    expect(docGlobals.pdfjsWorkerSource).toBe(readFileSync("node_modules/pdfjs-dist/legacy/build/pdf.worker.mjs", "utf8"));
  });

  it("writes the page form: no credentials, no publish record, files addressed beside the page", () => {
    expect(page).not.toContain("secret-api-key-123");
    expect(page).not.toContain("owner-key-456");
    const form = values.project as TourProject;
    expect(form.publish).toBeUndefined();
    expect(form.aiBot.apiKey).toBe("");
    expect(form.areas).toEqual([expect.objectContaining({ id: "area-example" })]);
    const model = form.assets.find((a) => a.id === "asset-qled-tv-model")!;
    expect(model.dataUrl).toBeUndefined();
    expect(model.relativePath).toBe("assets/asset-qled-tv-model-QLED%20TV%20(exploded%20reference%20model).glb");
    // An asset with neither data nor a file keeps its path.
    expect(form.assets.find((a) => a.id === "asset-panorama-placeholder")!.relativePath).toBe("images/placeholder.jpg");

    const noAreas = sample();
    delete noAreas.areas;
    expect((inlineGlobals(createStandaloneTourPlayer(noAreas)).values.project as TourProject).areas).toEqual([
      { id: "area-general", name: "General" },
    ]);
  });

  it("keeps any text of the project inside its element", () => {
    const project = sample();
    project.name = NASTY;
    project.scenes[0].hotspots[1].description = NASTY;
    project.scenes[0].name = NASTY;
    const nasty = createStandaloneTourPlayer(project, { sceneThumbnails: { [NASTY]: NASTY } });
    expect(nasty).toContain(`<title>${escapeHtml(NASTY)}</title>`);
    expect(nasty.match(/<\/script/gi)).toHaveLength(1);
    expect(nasty.match(/<\/style/gi)).toHaveLength(1);
    expect(nasty.match(/<!--/g)).toHaveLength(1);
    const parsed = inlineGlobals(nasty).values;
    expect((parsed.project as TourProject).name).toBe(NASTY);
    expect((parsed.project as TourProject).scenes[0].hotspots[1].description).toBe(NASTY);
    expect(parsed.sceneThumbnails).toEqual({ [NASTY]: NASTY });
  });

  it("follows the options: badge, sync bootstrap, assistant bootstrap, thumbnails and variants", () => {
    expect(page).not.toContain("vr-sync-plugin");
    expect(page).not.toContain("ai-bot-plugin");
    const project = sample();
    project.aiBot = { ...project.aiBot, enabled: true };
    const options = {
      removeBranding: true,
      includeVrSync: true,
      sceneThumbnails: { "scene-lobby": "data:image/jpeg;base64,AAAA" },
      panoramaVariants: { "asset-panorama-placeholder": { light: "a-light", preview: "a-preview" } },
    };
    const built = createStandaloneTourPlayer(project, options);
    expect(built).not.toContain('id="poweredByBadge"');
    const afterScript = built.slice(built.indexOf("</script>") + "</script>".length);
    expect(afterScript.indexOf('import("./vr-sync-plugin/src/index.js")')).toBeGreaterThan(0);
    expect(afterScript.indexOf('import("./ai-bot-plugin/src/index.js")')).toBeGreaterThan(afterScript.indexOf("vr-sync-plugin"));
    const parsed = inlineGlobals(built).values;
    expect(parsed.sceneThumbnails).toEqual(options.sceneThumbnails);
    expect(parsed.panoramaVariants).toEqual(options.panoramaVariants);
  });

  it("has a non-empty icon body for every icon name but default, the Type glyph for text", () => {
    const bodies = values.iconSvgBodies as Record<string, string>;
    const names = ICON_OPTIONS.map((o) => o.name).filter((name) => name !== "default");
    expect(Object.keys(bodies).sort()).toEqual([...names].sort());
    for (const name of names) expect(bodies[name]).toMatch(/^(<(\w+)( [\w-]+="[^"]*")*><\/\2>)+$/);
    expect(bodies.info).toBe('<circle cx="12" cy="12" r="10"></circle><path d="M12 16v-4"></path><path d="M12 8h.01"></path>');
    expect(bodies.text).toContain("<polyline");
  });

  it("an empty name gives an empty title", () => {
    const project = sample();
    project.name = "";
    expect(createStandaloneTourPlayer(project)).toContain("<title></title>");
  });
});

describe("export-plug-in provider", () => {
  it("supplies no plug-in files and an empty configuration", () => {
    expect(exportPluginProvider.vrSyncPluginFiles).toEqual([]);
    expect(exportPluginProvider.aiBotPluginFiles).toEqual([]);
    expect(exportPluginProvider.buildAiBotConfigFileContents(sample().aiBot)).toBe("");
  });
});
