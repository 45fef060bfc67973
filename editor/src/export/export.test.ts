import { describe, expect, it } from "vitest";
import { newProject, packageFileName, type Asset, type TourProject } from "../../../model";
import { projectFileName } from "./names";
import { keptSceneIds, toPackageForm } from "./packageForm";
import { coverRect, thumbnailCrop, variantPlan } from "./pictureMath";
import { buildExportRequest, packageAssets } from "./request";
import { diskMediaScript, diskMediaScriptName } from "../../../packaging/diskMedia";
import type { PreparedOutput } from "./prepare";
import { diskScriptBytes, exportSummary, flowFailureMessage, missingPhotoNote, savedPackageMessage, sizeText } from "./summary";

describe("names", () => {
  it.each([
    ["  My Tour: Ground Floor! ", "my-tour-ground-floor.json"],
    ["Café   Nord", "café-nord.json"],
    ["***", "vr-tour-project.json"],
    ["", "vr-tour-project.json"],
    ["a_b-c", "a_b-c.json"],
  ])("project file of %j is %s", (name, file) => expect(projectFileName(name)).toBe(file));

  it.each<[Partial<Asset>, string]>([
    [{ id: "asset-image-1", name: "plan:b?.PNG", relativePath: "assets/plan.png" }, "asset-image-1-plan-b-.PNG"],
    [{ id: "asset-2", name: "scan", mimeType: "image/jpeg", relativePath: "assets/scan" }, "asset-2-scan.jpg"],
    [{ id: "a3", name: "", dataUrl: "data:image/webp;base64,AAAA", relativePath: "" }, "a3-a3.bin.webp"],
    [{ id: "a4", name: "../../etc/passwd", relativePath: "x" }, "a4-.-.-etc-passwd"],
    [{ id: "..", name: "..jpg", relativePath: "x.jpg" }, ".-.jpg"],
    [{ id: "a5", name: "Room #2 100%.jpg", relativePath: "assets/room.jpg" }, "a5-Room #2 100%.jpg"],
  ])("package file of %j is %s", (asset, file) => {
    const name = packageFileName({ id: "", name: "", relativePath: "", ...asset } as Asset);
    expect(name).toBe(file);
    expect(name).not.toContain("..");
  });
});

function tour(): TourProject {
  const project = newProject("Two rooms");
  const withData = (id: string): Asset => ({ id, name: `${id}.jpg`, kind: "panorama", relativePath: `assets/${id}.jpg`, dataUrl: "data:image/jpeg;base64,AAAA", sizeBytes: 3 });
  project.assets = [
    withData("p1"),
    { id: "p2", name: "p2.jpg", kind: "panorama", relativePath: "assets/p2.jpg", sizeBytes: 9 },
    { id: "doc", name: "guide.pdf", kind: "document", relativePath: "assets/guide.pdf", filePath: "/projects/t/assets/guide.pdf", sizeBytes: 5000 },
  ];
  const scene = (id: string, panoramaAssetId: string) => ({ id, name: id, panoramaAssetId, hotspots: [] as TourProject["scenes"][number]["hotspots"] });
  project.scenes = [scene("s1", "p1"), scene("s2", "p2")];
  project.scenes[0].initialView = { yaw: 400, pitch: -90, fov: 10 };
  project.scenes[0].hotspots = [
    { id: "h1", type: "navigation", targetSceneId: "s2", yaw: 0, pitch: 0 } as never,
    { id: "h2", type: "info", yaw: 0, pitch: 0 } as never,
  ];
  project.settings = { ...project.settings, startSceneId: "s2" };
  project.publish = { ownerKey: "secret" } as never;
  project.aiBot = { enabled: false, apiKey: "sk-secret" } as never;
  project.guidedTour = { stops: [{ sceneId: "s1" }, { sceneId: "s2" }] } as never;
  return project;
}

describe("package form", () => {
  it("keeps the scenes with bytes and drops what pointed elsewhere", () => {
    const form = toPackageForm(tour());
    expect(form.scenes.map((s) => s.id)).toEqual(["s1"]);
    expect(form.scenes[0].hotspots.map((h) => h.id)).toEqual(["h2"]);
    expect(form.scenes[0].initialView).toEqual({ yaw: 180, pitch: -75, fov: 38 });
    expect(form.settings.startSceneId).toBe("s1");
    expect(form.guidedTour?.stops.map((s) => s.sceneId)).toEqual(["s1"]);
    const text = JSON.stringify(form);
    for (const secret of ["ownerKey", "sk-secret", "dataUrl", "filePath", "objectUrl"]) expect(text).not.toContain(secret);
    expect(form.assets.map((a) => a.relativePath)).toEqual(["assets/p1-p1.jpg", "assets/p2.jpg", "assets/doc-guide.pdf"]);
  });

  it("keeps every scene when none has bytes", () => {
    const project = tour();
    project.assets = [];
    expect([...keptSceneIds(project)]).toEqual(["s1", "s2"]);
  });
});

describe("request", () => {
  const prepared = (project: TourProject): PreparedOutput => ({
    project,
    panoramaVariants: {},
    sceneThumbnails: {},
    builder: {
      createStandaloneTourPlayer: (p: TourProject) => `<html>${p.name}</html>`,
      exportPluginProvider: {
        vrSyncPluginFiles: [{ relativePath: "vr/sync.js", contents: "é" }],
        aiBotPluginFiles: [{ relativePath: "ai-bot-plugin/src/bot.js", contents: "x" }],
        buildAiBotConfigFileContents: (bot: { apiKey: string }) => `key=${bot.apiKey}`,
      },
    } as unknown as PreparedOutput["builder"],
  });

  it("carries data as Base64, files by path, in document order; with open from disk panoramas, models and PDFs get a script", () => {
    expect(packageAssets(tour())).toEqual([
      { fileName: "p1-p1.jpg", base64Contents: "AAAA" },
      { fileName: "doc-guide.pdf", sourcePath: "/projects/t/assets/guide.pdf" },
    ]);
    expect(packageAssets(tour(), true)).toEqual([
      { fileName: "p1-p1.jpg", base64Contents: "AAAA", diskScript: true },
      { fileName: "doc-guide.pdf", sourcePath: "/projects/t/assets/guide.pdf", diskScript: true },
    ]);
    const dotted = tour();
    dotted.assets[0] = { ...dotted.assets[0], name: "odd.", relativePath: "assets/odd", mimeType: "application/x-unknown" };
    expect(packageAssets(dotted, true)[0]).toEqual({ fileName: "p1-odd", base64Contents: "AAAA", diskScript: true });
    const request = buildExportRequest(prepared(tour()), "/out", { includeVrSync: false, removeBranding: false, createZip: false, openFromDisk: true });
    expect(request.assets.map((a) => a.diskScript === true)).toEqual([true, true]);
  });

  // What the player parses or uploads itself (the VR panels draw pictures into textures) needs a script;
  // what plays from disk as it is does not.
  it.each<[Partial<Asset>, boolean]>([
    [{ kind: "panorama", name: "room.jpg" }, true],
    [{ kind: "panorama", name: "spin.webm", mimeType: "video/webm" }, true],
    [{ kind: "object", name: "tv.glb", mimeType: "model/gltf-binary" }, true],
    [{ kind: "object", name: "chair.gltf" }, true],
    [{ kind: "document", name: "Guide", relativePath: "assets/guide.PDF" }, true],
    [{ kind: "document", name: "scan", mimeType: "application/pdf" }, true],
    [{ kind: "document", name: "notes.txt", mimeType: "text/plain" }, false],
    [{ kind: "image", name: "plan.jpg" }, true],
    [{ kind: "floorplan", name: "ground.png", mimeType: "image/png" }, true],
    [{ kind: "audio", name: "voice.mp3" }, false],
    [{ kind: "video", name: "clip.mp4" }, false],
  ])("%o has a disk script: %s", (fields, expected) => {
    const asset = { id: "a", relativePath: `assets/${fields.name}`, filePath: `/p/${fields.name}`, ...fields } as Asset;
    expect(packageAssets({ ...tour(), assets: [asset] }, true)[0].diskScript === true).toBe(expected);
  });

  it("writes the disk script as a classic script that hands the page its file name and bytes", () => {
    const page: { orbiskDiskMedia?: unknown[] } = { orbiskDiskMedia: [["other.jpg", "AA=="]] };
    const name = 'Room #2 "100%".jpg';
    expect(diskMediaScriptName(name)).toBe('Room #2 "100%".jpg.js');
    for (const start of [{}, page]) {
      new Function("window", diskMediaScript(name, "/9j/4A=="))(start);
      expect((start as typeof page).orbiskDiskMedia?.at(-1)).toEqual([name, "/9j/4A=="]);
    }
    expect(page.orbiskDiskMedia).toHaveLength(2);
  });

  it.each([
    [false, false, undefined],
    [true, false, ["vr/sync.js"]],
    [false, true, ["ai-bot-plugin/src/bot.js", "ai-bot-plugin/src/config.js"]],
  ])("sync %s, assistant %s: plug-in files %j", (sync, assistant, paths) => {
    const project = tour();
    project.aiBot = { ...project.aiBot!, enabled: assistant };
    const request = buildExportRequest(prepared(project), "/out", { includeVrSync: sync, removeBranding: true, createZip: false });
    expect(request.pluginFiles?.map((f) => f.relativePath)).toEqual(paths);
    expect(request).toMatchObject({ destinationDir: "/out", projectFileName: "two-rooms.json", playerHtml: "<html>Two rooms</html>", removeBranding: true, createZip: false });
    expect(JSON.parse(request.projectContents).scenes).toHaveLength(1);
    expect(request.projectContents).toContain('\n  "');
    const config = request.pluginFiles?.find((f) => f.relativePath.endsWith("config.js"));
    if (config) expect(atob(config.base64Contents)).toBe("key=");
    if (sync) expect(request.pluginFiles?.[0].base64Contents).toBe("w6k=");
  });
});

describe("picture maths", () => {
  it.each([
    [8000, 4000, 9_000_000, { full: 6144, light: 4096, preview: 1024 }],
    [4000, 2000, 2_000_000, { full: null, light: null, preview: 1024 }],
    [4000, 2000, 3_500_000, { full: 4000, light: null, preview: 1024 }],
    [1400, 700, 100_000, { full: null, light: null, preview: null }],
    [5000, 2500, 1_000, { full: null, light: 4096, preview: 1024 }],
  ])("%i x %i of %i bytes", (w, _h, bytes, plan) => expect(variantPlan(w, bytes)).toEqual(plan));

  it("crops 100 degrees facing the view, joined across the seam", () => {
    const straight = thumbnailCrop(3600, 1800, 270, 0);
    expect(straight).toHaveLength(1);
    expect(straight[0].source.x).toBeCloseTo(1300);
    expect(straight[0].source.width).toBeCloseTo(1000);
    expect(straight[0].source.y).toBeCloseTo(900 - 281.25);
    const seam = thumbnailCrop(3600, 1800, 90, 0);
    expect(seam).toHaveLength(2);
    expect(seam.reduce((sum, piece) => sum + piece.target.width, 0)).toBeCloseTo(320);
    const [right, left] = [...seam].sort((a, b) => a.target.x - b.target.x);
    expect(right.source.x + right.source.width).toBeCloseTo(3600);
    expect(left.source.x).toBeCloseTo(0);
    const up = thumbnailCrop(3600, 1800, 0, 90);
    expect(up[0].source.y).toBe(0);
    expect(coverRect(640, 640)).toEqual({ x: 0, y: -70, width: 320, height: 320 });
  });
});

describe("summary and messages", () => {
  it.each([
    [0, "< 1 KB"],
    [1023, "< 1 KB"],
    [1536, "2 KB"],
    [5 * 1024 * 1024 + 1, "5.0 MB"],
    [12.6 * 1024 * 1024, "13 MB"],
  ])("%i bytes reads %s", (bytes, text) => expect(sizeText(bytes)).toBe(text));

  it("counts what the package carries and names scenes without a photo", () => {
    const project = tour();
    expect(exportSummary(project)).toEqual({ scenes: 2, assets: 2, estimatedBytes: 5003 });
    // Opening from disk adds a Base64 copy of the panorama carried (3 bytes), of the PDF (5000 bytes),
    // then of a model and a picture; a sound plays from disk as it is and costs nothing more.
    expect(diskScriptBytes(project)).toBe(4 + 6668);
    project.assets.push({ id: "tv", name: "tv.glb", kind: "object", relativePath: "assets/tv.glb", filePath: "/p/tv.glb", sizeBytes: 30 });
    project.assets.push({ id: "pic", name: "pic.jpg", kind: "image", relativePath: "assets/pic.jpg", filePath: "/p/pic.jpg", sizeBytes: 300 });
    project.assets.push({ id: "voice", name: "voice.mp3", kind: "audio", relativePath: "assets/voice.mp3", filePath: "/p/voice.mp3", sizeBytes: 3000 });
    expect(diskScriptBytes(project)).toBe(4 + 6668 + 40 + 400);
    expect(missingPhotoNote(project)).toBe('"s2" has no 360° photo yet, so the export shows a generated stand-in room there. Import a photo for it before publishing.');
    project.assets = [];
    expect(missingPhotoNote(project)).toMatch(/^2 scenes have .* for them before publishing\.$/);
  });

  it.each<[number, string | null, string]>([
    [1, null, "Saved package a.json with 1 asset file"],
    [0, null, "Saved package a.json with 0 asset files"],
    [3, "/x/a.zip", "Saved package a.json with 3 asset files and /x/a.zip"],
  ])("saved %i files, zip %s", (count, zip, text) => expect(savedPackageMessage("a.json", count, zip)).toBe(text));

  it.each([
    ["Asset file not found: /a.jpg", "Package save failed: Asset file not found: /a.jpg"],
    ["", "Package save failed"],
    [new Error("Export cancelled"), "Export cancelled"],
    [42, "Package save failed"],
  ])("failure %j", (error, text) => expect(flowFailureMessage(error, "Package save failed")).toBe(text));
});
