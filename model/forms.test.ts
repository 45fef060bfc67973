import { describe, expect, test } from "vitest";
import { createSampleProject, effectiveAreas, safeRelativePath, toBrowserForm, toStoredForm, usedAssetIds, withFileAccess } from "./index";
import type { Asset, TourProject } from "./index";

function withAssets(assets: Partial<Asset>[]): TourProject {
  return { ...createSampleProject(), assets: assets as Asset[] };
}

const runTime: Partial<Asset> = {
  id: "a1",
  name: "a.jpg",
  kind: "image",
  relativePath: "assets/a.jpg",
  dataUrl: "data:image/jpeg;base64,AAAA",
  objectUrl: "blob:x",
  filePath: "/p/assets/a.jpg",
  sizeBytes: 3,
  ...({ futureField: "kept" } as object),
};

describe("document forms", () => {
  test("stored form has no run-time fields and no data; browser form keeps data and makes areas effective", () => {
    const doc = { ...withAssets([runTime]), areas: [] };
    const stored = toStoredForm(doc);
    expect(stored.assets).toEqual([{ id: "a1", name: "a.jpg", kind: "image", relativePath: "assets/a.jpg", sizeBytes: 3, futureField: "kept" }]);
    expect(stored.areas).toEqual([]);
    const browser = toBrowserForm(doc);
    expect(browser.assets[0]).toEqual({ ...stored.assets[0], dataUrl: "data:image/jpeg;base64,AAAA" });
    expect(browser.areas).toEqual(effectiveAreas(doc));
    // Written to disk, the forms carry no run-time address or path anywhere.
    for (const text of [JSON.stringify(stored), JSON.stringify(browser)]) {
      expect(text).not.toContain("objectUrl");
      expect(text).not.toContain("filePath");
    }
    expect(doc.assets[0]).toEqual(runTime);
  });

  test("credentials are kept in the stored and browser forms", () => {
    const doc = { ...createSampleProject(), publish: { server: "s", tourId: "t", slug: "x", url: "u", ownerKey: "k" } };
    doc.aiBot = { ...doc.aiBot, apiKey: "secret" };
    expect(toStoredForm(doc).aiBot.apiKey).toBe("secret");
    expect(toBrowserForm(doc).publish?.ownerKey).toBe("k");
  });
});

describe("safeRelativePath", () => {
  test.each([
    ["assets/a.png", "assets/a.png"],
    [" assets/a.png ", "assets/a.png"],
    ["assets/sub/a b.png", "assets/sub/a b.png"],
    ["../a.png", null],
    ["assets/../../etc/passwd", null],
    ["/etc/x", null],
    ["\\server\\share", null],
    ["C:/x", null],
    ["c:x", null],
    ["assets//a.png", null],
    ["assets/a.png/", null],
    ["assets\\a.png", null],
    ["./a.png", null],
    ["", null],
  ])("%j gives %j", (path, expected) => {
    expect(safeRelativePath(path)).toBe(expected);
  });
});

describe("withFileAccess", () => {
  const convert = (path: string) => `orbisk-file://localhost/${encodeURIComponent(path)}`;

  test("imported files get a path in the folder's own separator and an address", () => {
    const doc = withAssets([{ id: "a", relativePath: "assets/sub/a.png", sizeBytes: 1 }]);
    expect(withFileAccess(doc, "/home/me/Projects/Tour", convert).assets[0]).toMatchObject({
      filePath: "/home/me/Projects/Tour/assets/sub/a.png",
      objectUrl: convert("/home/me/Projects/Tour/assets/sub/a.png"),
    });
    expect(withFileAccess(doc, "C:\\Tours\\Plant\\", convert).assets[0].filePath).toBe("C:\\Tours\\Plant\\assets\\sub\\a.png");
    expect(doc.assets[0]).not.toHaveProperty("filePath");
  });

  test("unsafe paths and never-imported files get no file access", () => {
    const assets: Partial<Asset>[] = [
      { id: "data", relativePath: "assets/d.png", dataUrl: "data:image/png;base64,AA" },
      { id: "up", relativePath: "../../../etc/passwd" },
      { id: "abs", relativePath: "/etc/passwd" },
      { id: "drive", relativePath: "C:/Windows/win.ini" },
      { id: "inside-up", relativePath: "assets/../../x" },
      { id: "placeholder", relativePath: "images/placeholder.jpg" },
      { id: "none" },
    ];
    const out = withFileAccess(withAssets(assets), "/p", convert);
    expect(out.assets).toEqual(assets);
    const sample = withFileAccess(createSampleProject(), "/p", convert);
    expect(sample.assets.some((a) => a.filePath || a.objectUrl)).toBe(false);
  });

  test("a stored filePath or objectUrl never survives loading; file access comes from relativePath alone", () => {
    const smuggled = { filePath: "/etc/shadow", objectUrl: "file:///etc/shadow" };
    const assets: Partial<Asset>[] = [
      { id: "with-data", relativePath: "assets/d.png", dataUrl: "data:image/png;base64,AA", ...smuggled },
      { id: "with-object", relativePath: "assets/o.png", ...smuggled },
      { id: "unsafe", relativePath: "../shadow", ...smuggled },
      { id: "no-path", ...smuggled },
    ];
    const [data, object, unsafe, noPath] = withFileAccess(withAssets(assets), "/p", convert).assets;
    expect(data).toEqual({ id: "with-data", relativePath: "assets/d.png", dataUrl: "data:image/png;base64,AA" });
    expect(object).toEqual({ id: "with-object", relativePath: "assets/o.png", filePath: "/p/assets/o.png", objectUrl: convert("/p/assets/o.png") });
    expect(unsafe).toEqual({ id: "unsafe", relativePath: "../shadow" });
    expect(noPath).toEqual({ id: "no-path" });
  });
});

describe("usedAssetIds", () => {
  test("every place a document names an asset", () => {
    const doc = createSampleProject();
    doc.theme.logoAssetId = "logo";
    doc.welcomePage = { ...doc.welcomePage, logoAssetId: "wlogo", backgroundAssetId: "bg" };
    doc.viewer = { ...doc.viewer, backgroundAudioAssetId: "music", contact: { enabled: true, side: "left", home: true, galleryAssetIds: ["g1", "g2"], brochureAssetId: "brochure" } };
    doc.guidedTour = { enabled: true, autoStart: false, loop: false, idleRestartSeconds: 0, stops: [{ id: "stop-1", sceneId: "scene-lobby", durationSeconds: 8, narrationAssetId: "voice" }] };
    doc.hotspotPresets = [{ id: "preset-1", name: "Style", appearance: { iconAssetId: "preset-icon" } }];
    doc.scenes[0].thumbnailAssetId = "thumb";
    doc.scenes[0].hotspots[0].iconAssetId = "marker";
    doc.scenes[0].hotspots[1].imageAssetId = "info-picture";
    doc.scenes[1].hotspots.push({ id: "img", type: "image", label: "I", position: { yaw: 0, pitch: 0 }, assetId: "main", gallery: [{ assetId: "more" }] });
    // Fields of other types do not count: a navigation hotspot has no media.
    doc.scenes[1].hotspots.push({ id: "nav", type: "navigation", label: "N", position: { yaw: 0, pitch: 0 }, targetSceneId: "scene-lobby", assetId: "stray" });
    doc.floorplans = [{ id: "floorplan-1", name: "F", assetId: "plan", markers: [] }];
    expect([...usedAssetIds(doc)].sort()).toEqual(
      ["logo", "wlogo", "bg", "music", "g1", "g2", "brochure", "voice", "preset-icon", "thumb", "asset-panorama-placeholder", "marker", "info-picture", "asset-qled-tv-model", "main", "more", "plan"].sort(),
    );
  });
});
