import { describe, expect, it } from "vitest";
import { boxShadows, cornerRadius, dropShadow, fitRadii, growRadii, isTransparent, linearTransform, seconds, transformedBounds, type Radii } from "./cssValues";

describe("computed CSS values", () => {
  it.each([
    ["none", []],
    ["rgba(0, 0, 0, 0.4) 0px 4px 14px 0px", [{ color: "rgba(0, 0, 0, 0.4)", x: 0, y: 4, blur: 14, spread: 0, inset: false }]],
    [
      "rgba(255, 255, 255, 0.35) 0px 0px 0px 4px, rgba(0, 0, 0, 0.4) 0px 4px 14px 0px",
      [
        { color: "rgba(255, 255, 255, 0.35)", x: 0, y: 0, blur: 0, spread: 4, inset: false },
        { color: "rgba(0, 0, 0, 0.4)", x: 0, y: 4, blur: 14, spread: 0, inset: false },
      ],
    ],
    // Colours with commas or slashes inside, the colour last, an inset shadow, a negative offset.
    ["color(srgb 0.2 0.4 1 / 0.55) -2px 3.5px 0px 7px", [{ color: "color(srgb 0.2 0.4 1 / 0.55)", x: -2, y: 3.5, blur: 0, spread: 7, inset: false }]],
    ["0px 0px 0px 2px rgb(17, 17, 17)", [{ color: "rgb(17, 17, 17)", x: 0, y: 0, blur: 0, spread: 2, inset: false }]],
    ["rgb(0, 0, 0) 1px 1px 2px 0px inset", [{ color: "rgb(0, 0, 0)", x: 1, y: 1, blur: 2, spread: 0, inset: true }]],
  ])("reads the box-shadow %s", (value, expected) => {
    expect(boxShadows(value)).toEqual(expected);
  });

  it.each([
    ["none", null],
    ["drop-shadow(rgba(0, 0, 0, 0.45) 0px 2px 4px)", { color: "rgba(0, 0, 0, 0.45)", x: 0, y: 2, blur: 4, spread: 0, inset: false }],
    ["brightness(1.2) drop-shadow(rgb(255, 255, 255) 0px 0px 6px)", { color: "rgb(255, 255, 255)", x: 0, y: 0, blur: 6, spread: 0, inset: false }],
    ["blur(2px)", null],
  ])("reads the filter %s", (value, expected) => {
    expect(dropShadow(value)).toEqual(expected);
  });

  it.each([
    ["transparent", true],
    ["rgba(0, 0, 0, 0)", true],
    ["color(srgb 0.1 0.2 0.3 / 0)", true],
    ["rgba(8, 10, 14, 0.78)", false],
    ["rgb(0, 0, 0)", false],
    ["color(srgb 0.1 0.2 0.3 / 0.7)", false],
    ["oklab(0.5 0.1 0.1 / 0.5)", false],
  ])("tells whether %s shows", (color, transparent) => {
    expect(isTransparent(color)).toBe(transparent);
  });

  it.each([
    ["1.8s", 1.8],
    ["260ms", 0.26],
    ["-0.3s", -0.3],
    ["1.5s, 2s", 1.5],
  ])("reads the time %s", (value, expected) => {
    expect(seconds(value)).toBeCloseTo(expected, 9);
  });
});

describe("corner radii", () => {
  const all = (r: [number, number]): Radii => [r, r, r, r];
  it.each([
    // A disc: 50% of each side.
    { corner: "50%", box: [44, 44], fitted: all([22, 22]) },
    // A pill: 999px shrinks to half the height (the shorter side), equally on both axes.
    { corner: "999px", box: [80, 20], fitted: all([10, 10]) },
    // An ellipse on a wide box.
    { corner: "50%", box: [80, 20], fitted: all([40, 10]) },
    { corner: "8px", box: [44, 44], fitted: all([8, 8]) },
    { corner: "10px 20%", box: [100, 50], fitted: all([10, 10]) },
  ])("fits $corner on a $box box", ({ corner, box: [width, height], fitted }) => {
    const one = cornerRadius(corner, width, height);
    expect(fitRadii(all(one), width, height)).toEqual(fitted);
  });

  it("grows a rounded corner with a spread or an offset and leaves a square one square", () => {
    expect(growRadii([[8, 8], [0, 0], [3, 3], [6, 4]], 4)).toEqual([[12, 12], [0, 0], [7, 7], [10, 8]]);
    expect(growRadii([[8, 8], [0, 0], [3, 3], [6, 4]], -5)).toEqual([[3, 3], [0, 0], [0, 0], [1, 0]]);
  });
});

describe("transforms", () => {
  const close = (actual: number[], expected: number[]) => actual.forEach((value, i) => expect(value).toBeCloseTo(expected[i], 6));
  const s = Math.SQRT1_2;
  it.each([
    { transform: "none", rotate: "none", scale: "none", linear: [1, 0, 0, 1, 0, 0] },
    { transform: "matrix(0.707107, 0.707107, -0.707107, 0.707107, 0, 0)", rotate: "none", scale: "none", linear: [s, s, -s, s, 0, 0] },
    // The rotate property turns first, then the transform: a diamond's 45deg with its child's -45deg.
    { transform: "matrix(0.707107, -0.707107, 0.707107, 0.707107, 0, 0)", rotate: "45deg", scale: "none", linear: [1, 0, 0, 1, 0, 0] },
    { transform: "none", rotate: "0.25turn", scale: "2 3", linear: [0, 2, -3, 0, 0, 0] },
    { transform: "matrix3d(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1)", rotate: "none", scale: "none", linear: [2, 0, 0, 2, 5, 6] },
  ])("composes $rotate, $scale and $transform", ({ transform, rotate, scale, linear }) => {
    close(linearTransform(transform, rotate, scale), linear);
  });

  it("bounds a turned box", () => {
    close(transformedBounds([s, s, -s, s, 0, 0], 0, 0, 10, 10), [-s * 10, 0, 2 * s * 10, 2 * s * 10]);
  });
});
