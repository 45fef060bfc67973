import { describe, expect, it } from "vitest";
import { directionToImagePoint } from "../../model";
import { projectEquirectangular } from "./earlyView";

// A source picture whose every pixel names its own column and row, so a projected pixel tells which
// point of the panorama it shows.
const W = 720;
const H = 360;
const source = new Uint8ClampedArray(W * H * 4);
for (let y = 0; y < H; y += 1) {
  for (let x = 0; x < W; x += 1) {
    const i = (y * W + x) * 4;
    source[i] = x & 255;
    source[i + 1] = (x >> 8) | ((y & 15) << 4);
    source[i + 2] = y >> 4;
    source[i + 3] = 255;
  }
}
function shownPoint(out: Uint8ClampedArray, width: number, px: number, py: number): { x: number; y: number } {
  const i = (py * width + px) * 4;
  return { x: out[i] | ((out[i + 1] & 15) << 8), y: (out[i + 1] >> 4) | (out[i + 2] << 4) };
}

describe("early view projection", () => {
  it.each([
    [0, 0],
    [90, 0],
    [-135, 20],
    [30, -40],
    [179, 60],
  ])("the view's centre at yaw %d, pitch %d shows that direction of the panorama", (yaw, pitch) => {
    // Odd sizes put the middle pixel exactly on the view's axis.
    const width = 65;
    const height = 37;
    const out = new Uint8ClampedArray(width * height * 4);
    projectEquirectangular(source, W, H, out, width, height, { yaw, pitch, fov: 40 });
    const centre = shownPoint(out, width, 32, 18);
    const expected = directionToImagePoint(yaw, pitch);
    const dx = Math.abs(centre.x - expected.u * W);
    expect(Math.min(dx, W - dx)).toBeLessThan(2);
    expect(Math.abs(centre.y - expected.v * H)).toBeLessThan(2);
  });

  it("turns right toward higher columns and up toward lower rows, with the vertical fov spanning the height", () => {
    const width = 200;
    const height = 100;
    const out = new Uint8ClampedArray(width * height * 4);
    projectEquirectangular(source, W, H, out, width, height, { yaw: 0, pitch: 0, fov: 60 });
    const left = shownPoint(out, width, 10, 50);
    const right = shownPoint(out, width, 190, 50);
    expect(right.x).toBeGreaterThan(left.x);
    // The top edge of the view looks 30 degrees up: row (0.5 - 30/180) of the picture.
    expect(Math.abs(shownPoint(out, width, 100, 0).y - (0.5 - 30 / 180) * H)).toBeLessThan(3);
  });
});
