import { describe, expect, it } from "vitest";
import { easeInOut, midpoint, polygonCentre, roundedView, shiftPolygon, slerpDirection, unwrapYaws } from "./angles";
import { directionToVector } from "./direction";

const angleBetween = (a: { yaw: number; pitch: number }, b: { yaw: number; pitch: number }) => {
  const [x, y] = [directionToVector(a.yaw, a.pitch), directionToVector(b.yaw, b.pitch)];
  return (Math.acos(Math.min(1, x[0] * y[0] + x[1] * y[1] + x[2] * y[2])) * 180) / Math.PI;
};

describe("slerpDirection", () => {
  it.each([
    ["ahead to behind", { yaw: 0, pitch: 0 }, { yaw: 180, pitch: 0 }],
    ["across the seam", { yaw: 170, pitch: 0 }, { yaw: -170, pitch: 0 }],
    ["zenith to nadir", { yaw: 0, pitch: 90 }, { yaw: 0, pitch: -90 }],
    ["up and round", { yaw: -45, pitch: 30 }, { yaw: 120, pitch: -20 }],
  ])("%s: finite at every step, ends where asked, moves steadily", (_name, from, to) => {
    let previous = from;
    for (let step = 0; step <= 20; step++) {
      const point = slerpDirection(from, to, easeInOut(step / 20));
      expect(Number.isFinite(point.yaw) && Number.isFinite(point.pitch)).toBe(true);
      expect(angleBetween(previous, point)).toBeLessThan(30);
      previous = point;
    }
    expect(angleBetween(previous, to)).toBeLessThan(1e-6);
  });

  it("crosses the seam the short way", () => {
    const middle = slerpDirection({ yaw: 170, pitch: 0 }, { yaw: -170, pitch: 0 }, 0.5);
    expect(Math.abs(middle.yaw)).toBeCloseTo(180, 6);
  });
});

describe("polygon angles", () => {
  it.each([
    ["plain", [[-10, 0], [10, 0], [10, 10], [-10, 10]], { yaw: 0, pitch: 5 }],
    ["across the seam", [[170, 0], [-170, 0], [-170, 10], [170, 10]], { yaw: 180, pitch: 5 }],
    ["just left of the seam", [[175, 0], [-165, 0], [-165, 4]], { yaw: -171.7, pitch: 1.3 }],
  ])("centre, %s", (_name, corners, centre) => {
    const points = (corners as number[][]).map(([yaw, pitch]) => ({ yaw, pitch }));
    expect(polygonCentre(points)).toEqual(centre);
  });

  it("unwraps yaws to steps of at most 180", () => {
    expect(unwrapYaws([170, -170, -160, 175])).toEqual([170, 190, 200, 175]);
  });

  it("limits an upward shift so the top corner stops at 89", () => {
    const shifted = shiftPolygon([{ yaw: 0, pitch: 85 }, { yaw: 10, pitch: 70 }, { yaw: 175, pitch: 60 }], 10, 10);
    expect(shifted).toEqual([{ yaw: 10, pitch: 89 }, { yaw: 20, pitch: 74 }, { yaw: -175, pitch: 64 }]);
  });

  it("takes the short way for an edge's middle", () => {
    expect(midpoint({ yaw: 170, pitch: 0 }, { yaw: -170, pitch: 10 })).toEqual({ yaw: 180, pitch: 5 });
  });
});

describe("roundedView", () => {
  it.each([
    [{ yaw: 12.6, pitch: -3.4, fov: 75 }, { yaw: 13, pitch: -3, fov: 75 }],
    [{ yaw: Number.NaN, pitch: Number.NaN, fov: Number.NaN }, { yaw: 0, pitch: 0, fov: 75 }],
    [{ yaw: 359.6, pitch: 120, fov: 60 }, { yaw: 0, pitch: 90, fov: 60 }],
  ])("%o stores %o", (view, stored) => {
    expect(roundedView(view)).toEqual(stored);
  });
});
