import { describe, expect, it } from "vitest";
import { PLANET_SIZE, littlePlanet, planetSourcePixel } from "./planet";

// A panorama whose upper half is sky (red) and lower half ground (blue).
function skyAndGround(width: number, height: number) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const i = (y * width + x) * 4;
      data.set(y < height / 2 ? [255, 0, 0, 255] : [0, 0, 255, 255], i);
    }
  }
  return { width, height, data };
}

describe("little planet mapping", () => {
  it("looks straight down at the centre and out towards the sky at the corners", () => {
    const [, centreRow] = planetSourcePixel(209.5, 209.5, PLANET_SIZE, 1, 800, 400);
    expect(centreRow).toBe(399);
    const [, cornerRow] = planetSourcePixel(0, 0, PLANET_SIZE, 1, 800, 400);
    expect(cornerRow).toBeLessThan(200);
  });

  it("keeps every source pixel inside the picture", () => {
    for (const [c, r] of [[0, 0], [419, 419], [0, 419], [419, 0], [210, 0]]) {
      const [x, y] = planetSourcePixel(c, r, PLANET_SIZE, 1, 64, 32);
      expect(x).toBeGreaterThanOrEqual(0);
      expect(x).toBeLessThan(64);
      expect(y).toBeGreaterThanOrEqual(0);
      expect(y).toBeLessThan(32);
    }
  });

  it("turns around the centre: its four corners come from four quarters of the panorama", () => {
    const columns = [[0, 0], [419, 0], [0, 419], [419, 419]].map(([c, r]) => planetSourcePixel(c, r, PLANET_SIZE, 1, 400, 200)[0]);
    expect(new Set(columns.map((x) => Math.floor(x / 100))).size).toBe(4);
  });

  it("draws the ground in the middle and the sky around it; a closer zoom shows more ground", () => {
    const source = skyAndGround(64, 32);
    const pixel = (out: Uint8ClampedArray, c: number, r: number) => Array.from(out.slice((r * 40 + c) * 4, (r * 40 + c) * 4 + 4));
    const planet = littlePlanet(source, 1, 40);
    expect(pixel(planet, 20, 20)).toEqual([0, 0, 255, 255]);
    expect(pixel(planet, 0, 0)).toEqual([255, 0, 0, 255]);
    const close = littlePlanet(source, 1.25 / 2.4, 40);
    const groundCount = (out: Uint8ClampedArray) => {
      let n = 0;
      for (let i = 0; i < out.length; i += 4) if (out[i + 2] === 255) n += 1;
      return n;
    };
    expect(groundCount(close)).toBeGreaterThan(groundCount(planet));
  });
});
