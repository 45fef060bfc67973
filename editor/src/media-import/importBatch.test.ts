import { describe, expect, it } from "vitest";
import type { Progress } from "../shell/store";
import { progressText } from "../shell/store";
import { importBatch } from "./importBatch";
import { fileSource, importMedia, safeBrowserName, storedFileName, type MediaSource } from "./mediaImport";

const source = (name: string): MediaSource => fileSource(new File([new Uint8Array(3)], name, { type: "image/jpeg" }));

describe("import batch", () => {
  it("counts files in the banner, tells each failure in the caller's words and goes on", async () => {
    const banners: (string | null)[] = [];
    const told: string[] = [];
    const names: string[] = [];
    const results = await importBatch(
      ["a.jpg", "b.jpg", "c.jpg", "d.jpg"].map((name, i) => ({ source: source(name), assetId: `asset-panorama-${i}` })),
      {
        label: "panoramas",
        failureText: (name) => `Could not import ${name}`,
        target: { projectPath: "/p/project.json", hasProjectFolder: true },
        setProgress: (p: Progress | null) => banners.push(p && progressText(p)),
        notify: (message) => told.push(message),
        importer: async (src, targetName) => {
          names.push(targetName);
          if (src.name === "b.jpg") throw "Filesystem error: disk full"; // a host failure: a plain string
          if (src.name === "c.jpg") throw new Error("The file could not be read");
          return { relativePath: `assets/${targetName}`, sizeBytes: 3 };
        },
      },
    );
    expect(names[0]).toBe("asset-panorama-0-a.jpg");
    expect(results.map((r) => !!r.media)).toEqual([true, false, false, true]);
    expect(told).toEqual(["Could not import b.jpg", "The file could not be read"]);
    expect(banners).toEqual([
      "Importing 0 of 4 panoramas...",
      "Importing 1 of 4 panoramas...",
      "Importing 2 of 4 panoramas...",
      "Importing 3 of 4 panoramas...",
      "Importing 4 of 4 panoramas...",
      null,
    ]);
  });

  it("shows the bytes of a large file on its way", async () => {
    const banners: string[] = [];
    await importBatch([{ source: source("big.webm"), assetId: "asset-panorama-x" }], {
      label: "panoramas",
      failureText: () => "",
      target: { projectPath: "/p/project.json", hasProjectFolder: true },
      setProgress: (p) => p && banners.push(progressText(p)),
      notify: () => undefined,
      importer: async (_src, _name, target) => {
        for (const done of [0, 1, 1, 2]) target.onBytes?.(done * 1024 ** 3, 2 * 1024 ** 3);
        return { relativePath: "assets/x", sizeBytes: 1 };
      },
    });
    expect(banners).toContain("Importing 0 of 1 panoramas (1.0 GB of 2.0 GB)...");
    // Repeated reports of the same percentage redraw nothing.
    expect(banners.filter((b) => b.includes("1.0 GB of")).length).toBe(1);
  });
});

describe("media import without a project folder", () => {
  it("keeps the file as a data address under a safe name", async () => {
    const file = new File([new Uint8Array([1, 2, 3])], "a:b?.png", { type: "image/png" });
    const media = await importMedia(fileSource(file), storedFileName("asset-image-1", file.name), { projectPath: "x", hasProjectFolder: false });
    expect(media).toEqual({ relativePath: "assets/asset-image-1-a-b-.png", sizeBytes: 3, dataUrl: "data:image/png;base64,AQID" });
    expect(safeBrowserName("  ")).toBe("asset-preview.bin");
  });

  it("refuses a dialog path with no folder to copy into, as the editor's own error", async () => {
    await expect(importMedia({ kind: "path", path: "/x/a.jpg", name: "a.jpg", type: "image/jpeg" }, "n", { projectPath: "x", hasProjectFolder: false })).rejects.toThrow(Error);
  });
});
