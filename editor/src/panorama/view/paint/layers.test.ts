import { describe, expect, it } from "vitest";
import { layers } from "./layers";
import type { Part } from "./part";

const pulse = { name: "hotspot-glow", duration: 1.8, delay: 0, originX: 22, originY: 22, rippleScale: 1.7 };
const part = (extent: Part["extent"], animated = false): Part => ({ extent, draw: () => undefined, ...(animated ? { animation: pulse } : {}) });

describe("layers", () => {
  it("merges still parts in a row, gives each animated part its own layer, and rounds bounds outwards", () => {
    const made = layers([part([-9.5, -9.5, 53.5, 53.5], true), part([0, 0, 44, 44]), part([-30.7, -41.9, 74.7, -4]), part([0.2, 0.2, 10, 10], true), part([2, 2, 4, 4])]);
    expect(made.map(({ x, y, width, height, animation }) => [x, y, width, height, animation?.name])).toEqual([
      [-10, -10, 64, 64, "hotspot-glow"],
      [-31, -42, 106, 86, undefined],
      [0, 0, 10, 10, "hotspot-glow"],
      [2, 2, 2, 2, undefined],
    ]);
  });

  it("leaves out what covers no area", () => {
    expect(layers([part([5, 5, 5, 9]), part([0, 0, 0, 0], true)])).toEqual([]);
  });
});
