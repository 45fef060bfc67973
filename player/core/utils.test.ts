import { describe, expect, it } from "vitest";
import { fitTitleLines, roundRectPath, wrapCanvasText } from "./canvasText";
import { sceneIdFromLocation, shareUrlForView, viewFromLocation } from "./deepLinks";
import { startingView } from "./sceneOpen";
import {
  easeInOutCubic, easeInOutQuad, readableTextOn, rectToFraction, shortestYawDelta, sphericalPosition, wrapDegrees,
} from "./utils";

describe("angles and easing", () => {
  it.each([
    [190, -170], [540, -180], [-540, -180], [180, -180], [725.04, 5.04], [-190, 170], [0, 0],
  ])("wrapDegrees(%d) = %d", (value, expected) => {
    expect(wrapDegrees(value)).toBeCloseTo(expected, 9);
  });

  it.each([
    [10, 350, -20], [350, 10, 20], [0, 180, -180], [0, -180, -180], [30, 30, 0], [0, 1000, -80], [170, -170, 20],
  ])("shortestYawDelta(%d, %d) = %d", (from, to, expected) => {
    expect(shortestYawDelta(from, to)).toBeCloseTo(expected, 9);
  });

  it("places yaw 0 along -z, positive yaw toward +x, positive pitch up", () => {
    const near = (v: number[], e: number[]) => v.forEach((c, i) => expect(c).toBeCloseTo(e[i], 9));
    near(sphericalPosition(0, 0, 8), [0, 0, -8]);
    near(sphericalPosition(90, 0, 2), [2, 0, 0]);
    near(sphericalPosition(0, 90, 1), [0, 1, 0]);
  });

  it("eases from 0 to 1 through the middle", () => {
    for (const ease of [easeInOutQuad, easeInOutCubic]) {
      expect(ease(0)).toBe(0);
      expect(ease(0.5)).toBeCloseTo(0.5, 9);
      expect(ease(1)).toBe(1);
    }
    expect(easeInOutQuad(0.25)).toBeCloseTo(0.125, 9);
    expect(easeInOutCubic(0.75)).toBeCloseTo(1 - 0.5 ** 3 / 2, 9);
  });

  it.each([
    ["#ffffff", "#111111"], ["000000", "#ffffff"], ["#F59E0B", "#111111"], ["#18181b", "#ffffff"],
    ["#2563eb", "#ffffff"], ["red", "#111111"], ["#fff", "#111111"],
  ])("readableTextOn(%s) = %s", (colour, expected) => {
    expect(readableTextOn(colour)).toBe(expected);
  });

  it("gives canvas rectangles as fractions", () => {
    expect(rectToFraction(10, 20, 110, 70, 200, 100)).toEqual({ x0: 0.05, y0: 0.2, x1: 0.55, y1: 0.7 });
  });

  it("takes a starting view part by part, clamped to the view limits", () => {
    expect(startingView(undefined)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
    expect(startingView({ yaw: 30, pitch: -100, fov: 20 })).toEqual({ yaw: 30, pitch: -75, fov: 38 });
    expect(startingView({ yaw: Number.NaN, pitch: 10, fov: Number.POSITIVE_INFINITY })).toEqual({ yaw: 0, pitch: 10, fov: 75 });
  });
});

describe("deep links", () => {
  const exists = (id: string) => ["a", "scene 2", "b&c"].includes(id);

  it.each([
    ["#scene=a", "a"],
    ["#x=1&scene=a&view=1,2", "a"],
    ["#scene=scene%202", "scene 2"],
    ["#scene=b%26c", "b&c"],
    ["#scene=missing", null],
    ["#scene=%E0%A4%A", null],
    ["#xscene=a", null],
    ["", null],
  ])("sceneIdFromLocation(%s) = %s", (hash, expected) => {
    expect(sceneIdFromLocation(hash, exists)).toBe(expected);
  });

  it.each([
    ["#scene=a&view=30,-10", { yaw: 30, pitch: -10, fov: 75 }],
    ["#scene=a&view=30,-100,20", { yaw: 30, pitch: -100, fov: 20 }],
    ["#view=-12.5,3.25,60&scene=a", { yaw: -12.5, pitch: 3.25, fov: 60 }],
    ["#scene=a&view=1.2.3,4", null],
    ["#scene=a&view=30", null],
    ["#scene=a&xview=30,10", null],
  ])("viewFromLocation(%s)", (hash, expected) => {
    expect(viewFromLocation(hash)).toEqual(expected);
  });

  it("clamps a linked view like any arrival view", () => {
    expect(startingView(viewFromLocation("#scene=a&view=30,-100,20"))).toEqual({ yaw: 30, pitch: -75, fov: 38 });
  });

  it("shares the current scene and view, without the private sync parameters", () => {
    const view = { yaw: 725.04, pitch: 10.26, fov: 74.6 };
    expect(shareUrlForView("https://t.example/tour/index.html#scene=x", "a", view)).toBe(
      "https://t.example/tour/index.html#scene=a&view=5,10.3,75",
    );
    expect(shareUrlForView("https://t.example/?vrsync=host&lang=de&session=abc#scene=x", "scene 2", { yaw: -7, pitch: 12.5, fov: 60 })).toBe(
      "https://t.example/?lang=de#scene=scene%202&view=-7,12.5,60",
    );
    expect(shareUrlForView("file:///tours/index.html?vrsync=viewer", "a", { yaw: 0, pitch: -0.01, fov: 75 })).toBe(
      "file:///tours/index.html#scene=a&view=0,0,75",
    );
    expect(shareUrlForView("https://t.example/#scene=x", null, view)).toBe("https://t.example/#scene=x");
  });
});

// A measuring context where every character is 10 units wide.
const fixed = { measureText: (text: string) => ({ width: Array.from(text).length * 10 }) as TextMetrics };

describe("canvas text", () => {
  it.each([
    ["short text", 100, 3, ["short text"]],
    ["one two three four five", 90, 2, ["one two", "three…"]],
    ["one two three four five", 90, 3, ["one two", "three", "four…"]],
    ["alpha beta", 100, 3, ["alpha beta"]],
    ["  spaced\n\tout   words ", 60, 5, ["spaced", "out", "words"]],
    ["extraordinary words follow", 80, 2, ["extraordinary", "words…"]],
  ])("wrapCanvasText(%j, %d, %d)", (text, width, lines, expected) => {
    expect(wrapCanvasText(fixed, text, width, lines)).toEqual(expected);
  });

  it.each([
    ["one two three four five", 90, 2, ["one two", "three…"]],
    ["one two three", 90, 2, ["one two", "three"]],
    ["panorama-final-version.jpg is here", 100, 2, ["panorama-…", "is here"]],
    ["a b", 100, 1, ["a b"]],
  ])("fitTitleLines(%j, %d, %d)", (text, width, lines, expected) => {
    expect(fitTitleLines(fixed, text, width, lines)).toEqual(expected);
  });

  it("draws rounded rectangles with per-corner radii, square where a radius is 0", () => {
    const calls: string[] = [];
    const ctx = {
      beginPath: () => calls.push("begin"),
      moveTo: (x: number, y: number) => calls.push(`M${x},${y}`),
      lineTo: (x: number, y: number) => calls.push(`L${x},${y}`),
      arcTo: (_a: number, _b: number, x: number, y: number, r: number) => calls.push(`A${x},${y},${r}`),
      closePath: () => calls.push("close"),
    };
    roundRectPath(ctx, 0, 0, 100, 50, { tl: 10, tr: 0, br: 5, bl: 0 });
    expect(calls).toEqual(["begin", "M10,0", "L100,0", "L100,0", "L100,45", "A95,50,5", "L0,50", "L0,50", "L0,10", "A10,0,10", "close"]);
  });
});
