import { describe, expect, it } from "vitest";
import { newProject, type Asset, type TourProject } from "../../../model";
import {
  addLibraryMedia,
  assetUsage,
  assignToScene,
  deleteAsset,
  effectiveFilter,
  kindFilters,
  mediaKindForFile,
  renameAsset,
  sizeText,
  usageText,
} from "./operations";

const asset = (id: string, kind: Asset["kind"], extra: Partial<Asset> = {}): Asset => ({ id, name: id, kind, relativePath: `assets/${id}`, ...extra });

function fixture(): TourProject {
  return {
    ...newProject("Assets"),
    assets: [asset("pano", "panorama", { sizeBytes: 2048 }), asset("pic", "image", { sizeBytes: 100 }), asset("free", "image"), asset("plan", "floorplan")],
    scenes: [
      { id: "s1", name: "One", panoramaAssetId: "pano", hotspots: [{ id: "h", type: "navigation", label: "x", position: { yaw: 0, pitch: 0 }, iconAssetId: "pano" }] },
      { id: "s2", name: "Two", panoramaAssetId: "pano", hotspots: [{ id: "i", type: "info", label: "i", position: { yaw: 0, pitch: 0 }, imageAssetId: "pic" }] },
    ],
    floorplans: [{ id: "f", name: "F", assetId: "plan", markers: [] }],
  };
}

describe("media kinds", () => {
  it.each([
    ["model.gltf", "", "object"],
    ["a.bin", "model/gltf-binary", "object"],
    ["photo.jpg", "image/jpeg", "image"],
    ["clip.webm", "video/webm", "video"],
    ["song.mp3", "audio/mpeg", "audio"],
    ["brochure.pdf", "application/pdf", "document"],
    ["notes.txt", "text/plain", "document"],
    ["notes.txt", "", "document"],
    ["page.html", "text/html", undefined],
    ["drawing.svg", "image/svg+xml", undefined],
    ["report.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", undefined],
    ["readme.md", "text/markdown", undefined],
    ["archive.zip", "application/zip", undefined],
  ])("%s (%s) is %s", (name, type, kind) => {
    expect(mediaKindForFile(name, type)).toBe(kind);
  });
});

describe("usage", () => {
  it.each([
    ["pano", "2 scenes, 1 hotspot", 3],
    ["pic", "Used in tour settings", 1],
    ["free", "Unused", 0],
    ["plan", "0 scenes, 1 floorplan", 1],
  ])("%s: %s", (id, text, total) => {
    const usage = assetUsage(fixture(), id);
    expect(usageText(usage)).toBe(text);
    expect(usage.scenes + usage.hotspots + usage.floorplans + (usage.settings ? 1 : 0)).toBe(total);
  });

  it("shows sizes in KB, at least 1, and Generated without a size", () => {
    expect([2048, 100, 0, undefined].map((sizeBytes) => sizeText({ sizeBytes }))).toEqual(["2 KB", "1 KB", "1 KB", "Generated"]);
  });
});

describe("filters", () => {
  it("offers All and each present kind in table order, nothing for one kind", () => {
    expect(kindFilters(fixture().assets).map((f) => `${f.label} ${f.count}`)).toEqual(["All 4", "Panoramas 1", "Images 2", "Floorplans 1"]);
    expect(kindFilters([asset("a", "panorama"), asset("b", "panorama")])).toEqual([]);
  });

  it("falls back to all when the chosen kind is gone", () => {
    const assets = fixture().assets.filter((a) => a.kind !== "image");
    expect(effectiveFilter(assets, "image")).toBe("all");
    expect(effectiveFilter(fixture().assets, "image")).toBe("image");
  });
});

describe("changes", () => {
  it("renames, with the fallback and no commit when unchanged", () => {
    expect(renameAsset(fixture(), "free", "   ")).toMatchObject({ message: "Renamed asset to Untitled Asset" });
    expect(renameAsset(fixture(), "free", "free")).toBeNull();
  });

  it("assigns only a panorama that is not already the scene's", () => {
    const project = { ...fixture(), assets: [...fixture().assets, asset("pano2", "panorama")] };
    expect(assignToScene(project, "pano2", "s1")).toMatchObject({ message: "Assigned pano2 to One" });
    expect(assignToScene(project, "pano", "s1")).toBeNull();
    expect(assignToScene(project, "pic", "s1")).toBeNull();
  });

  it("refuses to delete a used asset and keeps the object URL of a deleted one", () => {
    expect(deleteAsset(fixture(), "pic")).toEqual({ refused: "pic is in use and cannot be deleted" });
    const project = { ...fixture(), assets: [...fixture().assets, asset("gone", "image", { objectUrl: "blob:keep" })] };
    const change = deleteAsset(project, "gone");
    expect(change).toMatchObject({ message: "Deleted gone" });
    // The record in the undo history still carries its working address.
    expect(project.assets.at(-1)!.objectUrl).toBe("blob:keep");
  });

  it("adds imported files, counting the skipped ones, and nothing when none was copied", () => {
    const media = { relativePath: "assets/x", sizeBytes: 5, objectUrl: "blob:x" };
    const files = [
      { assetId: "asset-image-1", kind: "image" as const, fileName: "a.png", mimeType: "image/png", media },
      { assetId: "asset-image-2", kind: "image" as const, fileName: "b.png", mimeType: "image/png" },
      { assetId: "asset-object-3", kind: "object" as const, fileName: "m.gltf", mimeType: "", media },
    ];
    const change = addLibraryMedia(fixture(), files, 1)!;
    expect(change.message).toBe("Added 2 files to the library (1 unsupported file skipped)");
    expect(change.project.assets.slice(-2)).toMatchObject([
      { id: "asset-image-1", name: "a.png", kind: "image", mimeType: "image/png", sizeBytes: 5 },
      { id: "asset-object-3", kind: "object", mimeType: "application/octet-stream" },
    ]);
    expect(addLibraryMedia(fixture(), [files[1]], 0)).toBeNull();
  });
});
