import { describe, expect, it } from "vitest";
import { createSampleProject } from "../../../model";
import { dataUrlBase64, inlineAssetFileName, needsProjectFile } from "./inlineMedia";
import { projectFolderOf } from "./projectFiles";

describe("media kept inside the document", () => {
  it("are the assets with a data address and no file", () => {
    const sample = createSampleProject();
    expect(sample.assets.filter(needsProjectFile).map((a) => a.id)).toEqual(["asset-qled-tv-model"]);
    expect(needsProjectFile({ id: "a", name: "a", kind: "image", relativePath: "assets/a.png", dataUrl: "data:,x", filePath: "/p/assets/a.png" })).toBe(false);
  });

  it.each([
    [{ id: "asset-qled-tv-model", name: "QLED TV", relativePath: "models/qled-tv-exploded.glb" }, "asset-qled-tv-model-qled-tv-exploded.glb"],
    [{ id: "asset-image-1", name: "x", relativePath: "assets/asset-image-1-lobby.jpg" }, "asset-image-1-lobby.jpg"],
    [{ id: "asset-image-2", name: "Hall.png", relativePath: "" }, "asset-image-2-Hall.png"],
    [{ id: "asset-image-3", name: "", relativePath: "" }, "asset-image-3-asset.bin"],
  ])("%o is written as %s", (asset, fileName) => expect(inlineAssetFileName(asset)).toBe(fileName));

  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", "iVBORw0KGgo="],
    ["data:text/plain,hello%20world", Buffer.from("hello world").toString("base64")],
    ["data:image/svg+xml;charset=utf-8,%3Csvg%2F%3E", Buffer.from("<svg/>").toString("base64")],
    ["data:;base64,", ""],
    ["https://example.org/a.png", null],
  ])("%s has the bytes %s", (url, base64) => expect(dataUrlBase64(url)).toBe(base64));

  it("go into the folder of the project file", () => {
    expect(projectFolderOf("/home/a/Projects/tour/project.json")).toBe("/home/a/Projects/tour");
    expect(projectFolderOf("C:\\Tours\\lobby\\project.json")).toBe("C:\\Tours\\lobby");
    expect(projectFolderOf("/project.json")).toBe("/");
  });
});
