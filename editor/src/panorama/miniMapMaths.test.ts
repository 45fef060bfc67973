import { describe, expect, it } from "vitest";
import { isMapDrag, mapPointDirection, pinPlace } from "./miniMapMaths";

describe("mini-map", () => {
  it.each([
    [0, 0, { left: 75, top: 50 }],
    [90, 0, { left: 0, top: 50 }],
    [180, 45, { left: 25, top: 25 }],
    [-90, -90, { left: 50, top: 100 }],
  ])("pins yaw %d pitch %d at %o", (yaw, pitch, place) => {
    expect(pinPlace(yaw, pitch)).toEqual(place);
  });
  it.each([
    [0, 0.5, { yaw: 90, pitch: 0 }],
    [1, 0.5, { yaw: 90, pitch: 0 }],
    [0.75, 0.5, { yaw: 0, pitch: 0 }],
    [0.25, 0, { yaw: 180, pitch: 90 }],
    [-0.2, 1.4, { yaw: 90, pitch: -90 }],
  ])("a point at %d, %d is %o", (u, v, direction) => {
    expect(mapPointDirection(u, v)).toEqual(direction);
  });
  it("treats a press that moves less than 6 px as a click", () => {
    expect(isMapDrag({ x: 10, y: 10 }, { x: 14, y: 13 })).toBe(false);
    expect(isMapDrag({ x: 10, y: 10 }, { x: 16, y: 10 })).toBe(true);
  });
});
