import { describe, expect, it } from "vitest";
import { packageFileName, pageAddressForPath, toPageForm } from "./pageForm";
import { createSampleProject } from "./sample";
import { storedAssetName } from "./storedName";

describe("stored file names", () => {
  // The same cases the host's rule is held to: both sides must agree on every name.
  it.each([
    ["Lobby view (1).JPG", "Lobby_view__1_.JPG"],
    ["__.png", ".png"],
    ["日本", "asset.bin"],
    ["😀a", "a"],
    ["../../x.json", ".._.._x.json"],
    ["..", ".."],
    ["", "asset.bin"],
  ])("%j is stored as %j", (name, expected) => {
    expect(storedAssetName(name)).toBe(expected);
  });
});

describe("package file names", () => {
  it.each([
    [{ id: "asset-image-1", name: "plan:b?.PNG", relativePath: "assets/plan.png" }, "asset-image-1-plan-b-.PNG"],
    [{ id: "asset-image-2", name: "scan", relativePath: "assets/scan", mimeType: "image/jpeg" }, "asset-image-2-scan.jpg"],
    [{ id: "a3", name: "  ", relativePath: "assets/x.webp" }, "a3-a3.bin.webp"],
    [{ id: "a4", name: "clip", relativePath: "", dataUrl: "data:video/webm;base64,AAAA" }, "a4-clip.webm"],
    [{ id: "a5", name: "notes.backup", relativePath: "assets/notes" }, "a5-notes.backup"],
    [{ id: "a6", name: "a/b\\c|d*e<f>g\"h", relativePath: "assets/x.jpg" }, "a6-a-b-c-d-e-f-g-h.jpg"],
    // Ids come from the document: they never pick a folder, and neither do names.
    [{ id: "../../../pwned", name: "x", relativePath: "assets/x.jpg" }, "._._._pwned-x.jpg"],
    [{ id: "/etc/cron.d/job", name: "", relativePath: "" }, "etc_cron.d_job-etc_cron.d_job.bin"],
    [{ id: "a7", name: "line\nbreak\u0000", relativePath: "assets/x.png" }, "a7-line-break-.png"],
    // No name ends in a dot, so the script written beside it never holds a run of dots.
    [{ id: "a8", name: "odd.", relativePath: "assets/odd", mimeType: "application/x-unknown" }, "a8-odd"],
    [{ id: "a9", name: "v2 . .", relativePath: "" }, "a9-v2"],
    [{ id: "a10", name: "...", relativePath: "" }, "a10-"],
  ])("%o is written as %s", (asset, expected) => {
    expect(packageFileName(asset)).toBe(expected);
  });
});

describe("page form", () => {
  it("addresses files beside the page, encoded per path segment", () => {
    expect(pageAddressForPath("assets/Room #2.jpg")).toBe("assets/Room%20%232.jpg");
    expect(pageAddressForPath("assets/100%.jpg")).toBe("assets/100%25.jpg");
    const project = createSampleProject();
    project.assets.push(
      { id: "p1", name: "Room #2.jpg", kind: "panorama", relativePath: "assets/Room #2.jpg", filePath: "/x/assets/Room #2.jpg", objectUrl: "blob:x" },
      { id: "p2", name: "kept", kind: "panorama", relativePath: "assets/kept 100%.jpg" },
    );
    const form = toPageForm(project);
    expect(form.assets.find((a) => a.id === "p1")).toEqual({ id: "p1", name: "Room #2.jpg", kind: "panorama", relativePath: "assets/p1-Room%20%232.jpg" });
    expect(form.assets.find((a) => a.id === "p2")!.relativePath).toBe("assets/kept%20100%25.jpg");
    expect(project.assets.find((a) => a.id === "p1")!.filePath).toBe("/x/assets/Room #2.jpg");
  });
});
