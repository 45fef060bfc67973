import { describe, expect, test } from "vitest";
import {
  clampInitialView,
  clampTargetView,
  directionToImagePoint,
  directionToVector,
  imagePointToDirection,
  makeId,
  vectorToDirection,
  wrapYaw,
} from "./index";

describe("wrapYaw", () => {
  test.each([
    [0, 0],
    [90, 90],
    [180, 180],
    [-180, -180],
    [190, -170],
    [-190, 170],
    [360, 0],
    [540, 180],
    [-540, -180],
    [900, 180],
    [179.5, 179.5],
    [-0, 0],
  ])("%d wraps to %d", (input, expected) => {
    expect(wrapYaw(input)).toBe(expected);
  });
});

describe("directions", () => {
  const close = (actual: number[], expected: number[]) =>
    actual.forEach((v, i) => expect(v).toBeCloseTo(expected[i], 10));

  test.each([
    [0, 0, [0, 0, -1]],
    [90, 0, [1, 0, 0]],
    [-90, 0, [-1, 0, 0]],
    [180, 0, [0, 0, 1]],
    [0, 90, [0, 1, 0]],
    [0, -90, [0, -1, 0]],
  ])("yaw %d pitch %d points along %j", (yaw, pitch, vector) => {
    close(directionToVector(yaw, pitch), vector);
  });

  test("vectorToDirection inverts directionToVector", () => {
    for (const [yaw, pitch] of [[0, 0], [45, 10], [-120, -30], [170, 80], [-179, 5]]) {
      const d = vectorToDirection(...directionToVector(yaw, pitch));
      expect(d.yaw).toBeCloseTo(yaw, 9);
      expect(d.pitch).toBeCloseTo(pitch, 9);
    }
  });

  test.each([
    [0, 0, 0.75, 0.5],
    [-90, 0, 0.5, 0.5],
    [90, 0, 0, 0.5],
    [180, 45, 0.25, 0.25],
    [0, -90, 0.75, 1],
  ])("yaw %d pitch %d sits at u %d v %d of the picture", (yaw, pitch, u, v) => {
    const point = directionToImagePoint(yaw, pitch);
    expect(point.u).toBeCloseTo(u, 12);
    expect(point.v).toBeCloseTo(v, 12);
    const back = imagePointToDirection(point.u, point.v);
    expect(back.pitch).toBeCloseTo(pitch, 9);
    if (Math.abs(pitch) < 90) expect(Math.abs(wrapYaw(back.yaw - yaw)) % 360).toBeCloseTo(0, 9);
  });

  test("view clamps", () => {
    expect(clampInitialView({ yaw: 200, pitch: -80, fov: 120 })).toEqual({ yaw: 180, pitch: -75, fov: 95 });
    expect(clampInitialView({ yaw: 10, pitch: 5, fov: 20 })).toEqual({ yaw: 10, pitch: 5, fov: 38 });
    expect(clampTargetView({ yaw: -200, pitch: 88 })).toEqual({ yaw: -180, pitch: 85, fov: 75 });
    expect(clampTargetView({ yaw: 0, pitch: 0, fov: 10 })).toEqual({ yaw: 0, pitch: 0, fov: 30 });
  });
});

describe("makeId", () => {
  test("prefix, dash and a lower-case UUID; never the same twice", () => {
    const ids = new Set(Array.from({ length: 200 }, () => makeId("asset-panorama")));
    expect(ids.size).toBe(200);
    for (const id of ids) {
      expect(id).toMatch(/^asset-panorama-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
    }
  });

  test("falls back to base-36 where no UUID source exists", () => {
    const original = globalThis.crypto.randomUUID;
    Object.defineProperty(globalThis.crypto, "randomUUID", { value: undefined, configurable: true });
    try {
      expect(makeId("scene")).toMatch(/^scene-[0-9a-z]+$/);
    } finally {
      Object.defineProperty(globalThis.crypto, "randomUUID", { value: original, configurable: true });
    }
  });
});
