import { describe, expect, it } from "vitest";
import { lightVersionSuffices, texelsAcrossView } from "./panoramaDetail";

describe("panorama detail the view needs", () => {
  it.each([
    // width, height, vertical fov, pixel ratio, light version enough
    [1280, 720, 75, 1, true],
    [1280, 720, 60, 1, false],
    [1920, 1080, 75, 1, false],
    [1280, 720, 75, 1.5, false],
    [390, 844, 75, 1, true],
    [390, 844, 75, 1.5, false],
    [1024, 768, 95, 1, true],
  ])("a %i x %i view at fov %i and pixel ratio %f: light enough %s", (width, height, fov, ratio, light) => {
    expect(lightVersionSuffices(texelsAcrossView(width, height, fov, ratio))).toBe(light);
  });

  it("counts the texels a 1280 x 720 view at 75 degrees samples across the turn", () => {
    expect(texelsAcrossView(1280, 720, 75, 1)).toBeGreaterThan(4200);
    expect(texelsAcrossView(1280, 720, 75, 1)).toBeLessThan(4400);
    // A collapsed stage counts as one pixel rather than dividing by zero.
    expect(Number.isFinite(texelsAcrossView(0, 0, 75, 1))).toBe(true);
  });
});
