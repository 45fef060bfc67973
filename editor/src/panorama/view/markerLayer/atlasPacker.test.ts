import { describe, expect, it } from "vitest";
import { AtlasPacker, type AtlasSlot } from "./atlasPacker";

const overlaps = (a: AtlasSlot, b: AtlasSlot) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

describe("AtlasPacker", () => {
  it("packs pictures of mixed sizes without overlaps, inside the atlas, until it is full", () => {
    const packer = new AtlasPacker(256);
    const placed: AtlasSlot[] = [];
    for (let i = 0; ; i++) {
      const slot = packer.allocate(20 + ((i * 37) % 60), 14 + ((i * 23) % 40));
      if (!slot) break;
      placed.push(slot);
    }
    expect(placed.length).toBeGreaterThan(15);
    for (const [i, a] of placed.entries()) {
      expect(a.x + a.width).toBeLessThanOrEqual(256);
      expect(a.y + a.height).toBeLessThanOrEqual(256);
      for (const b of placed.slice(i + 1)) expect(overlaps(a, b)).toBe(false);
    }
  });

  it("reuses a released place, and never hands out one that is still held", () => {
    const packer = new AtlasPacker(128);
    const a = packer.allocate(40, 20)!;
    const b = packer.allocate(40, 20)!;
    const c = packer.allocate(40, 20)!;
    packer.release(b);
    const again = packer.allocate(30, 18)!;
    expect(again.x).toBe(b.x);
    expect(again.y).toBe(b.y);
    for (const held of [a, c]) expect(overlaps(again, held)).toBe(false);
    // The last place on a shelf given back shortens the shelf.
    packer.release(c);
    expect(packer.allocate(40, 20)).toMatchObject({ x: c.x, y: c.y });
  });

  it.each([
    ["too wide", 300, 10],
    ["too high", 10, 300],
    ["empty", 0, 10],
    ["not a number", Number.NaN, 10],
  ])("refuses a picture that is %s", (_, width, height) => {
    expect(new AtlasPacker(256).allocate(width, height)).toBeNull();
  });

  it("starts empty again after a reset", () => {
    const packer = new AtlasPacker(64);
    expect(packer.allocate(64, 64)).not.toBeNull();
    expect(packer.allocate(8, 8)).toBeNull();
    packer.reset();
    expect(packer.allocate(64, 64)).toEqual({ x: 0, y: 0, width: 64, height: 64 });
  });
});
