import { describe, expect, it } from "vitest";
import { chooseStillVersion, fittedPictureSize, type VersionChoice } from "./pictureFit";

describe("panoramas within the device's texture limit", () => {
  it.each([
    // width, height, limit, decoded size (null: as it is)
    [16384, 8192, 16384, null],
    [16384, 8192, 8192, [8192, 4096]],
    [16384, 8192, 4096, [4096, 2048]],
    [16384, 8192, 2048, [2048, 1024]],
    [4096, 2048, 4096, null],
    [4096, 2048, 2048, [2048, 1024]],
    [6144, 3072, 4096, [4096, 2048]],
    // taller than wide: the height decides
    [3000, 9000, 4096, [1365, 4096]],
    // odd sizes round and never exceed the limit
    [8001, 4001, 4096, [4096, 2048]],
    [100000, 1, 4096, [4096, 1]],
    // unknown limit or size: left alone
    [16384, 8192, 0, null],
    [16384, 8192, Number.POSITIVE_INFINITY, null],
    [0, 0, 4096, null],
  ])("%i x %i at limit %d decodes to %j", (width, height, limit, expected) => {
    const size = fittedPictureSize(width, height, limit);
    expect(size === null ? null : [size.width, size.height]).toEqual(expected);
    if (size) expect(Math.max(size.width, size.height)).toBeLessThanOrEqual(limit);
  });

  const base: VersionChoice = { hasLight: true, coarsePointer: false, maxTextureSize: 16384, vrActive: false, lightSuffices: false };
  it.each<[string, Partial<VersionChoice>, "full" | "light"]>([
    ["a big desktop window on a large-texture device", {}, "full"],
    ["a view the light version already serves", { lightSuffices: true }, "light"],
    ["the same view in VR", { lightSuffices: true, vrActive: true }, "full"],
    ["a device limited to 4096", { maxTextureSize: 4096 }, "light"],
    ["a device limited to 2048 (the light one is then scaled at decoding)", { maxTextureSize: 2048 }, "light"],
    ["a device limited to 8192", { maxTextureSize: 8192 }, "full"],
    ["a phone", { coarsePointer: true }, "light"],
    ["before the renderer exists", { maxTextureSize: null }, "full"],
    ["no light version: the full one, scaled at decoding when needed", { hasLight: false, maxTextureSize: 2048 }, "full"],
  ])("%s loads the %s version", (_name, changes, expected) => {
    expect(chooseStillVersion({ ...base, ...changes })).toBe(expected);
  });
});
