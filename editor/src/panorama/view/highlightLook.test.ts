import { describe, expect, it } from "vitest";
import { edgeBandQuads } from "./highlightGeometry";
import { easeOpacity, HIGHLIGHT_START, highlightColour, highlightTargets, pulseAt, settled } from "./highlightLook";

const plain = { selected: false, hovered: false, hoverOnly: false, pulse: false };

describe("highlight look", () => {
  it.each([
    [plain, 0, { fill: 0.16, outline: 0.75, shadow: 0.22 }],
    [plain, 1, { fill: 0.28, outline: 0.75, shadow: 0.22 }],
    [{ ...plain, selected: true }, 1, { fill: 0.3, outline: 1, shadow: 0.22 }],
    [{ ...plain, hovered: true }, 0, { fill: 0.34, outline: 1, shadow: 0.22 }],
    [{ ...plain, hoverOnly: true }, 0.5, { fill: 0.11, outline: 0.35, shadow: 0.08 }],
    [{ ...plain, hoverOnly: true, hovered: true }, 0, { fill: 0.34, outline: 1, shadow: 0.22 }],
  ])("targets for %o at pulse %f", (state, pulse, target) => {
    const got = highlightTargets(state, pulse);
    expect(got.fill).toBeCloseTo(target.fill, 6);
    expect(got.outline).toBeCloseTo(target.outline, 6);
    expect(got.shadow).toBeCloseTo(target.shadow, 6);
  });

  it("eases a quarter of the gap each frame and settles", () => {
    const target = highlightTargets({ ...plain, selected: true }, 0);
    let now = easeOpacity(HIGHLIGHT_START, target);
    expect(now.fill).toBeCloseTo(0.16 + (0.3 - 0.16) / 4, 9);
    for (let frame = 0; frame < 40; frame++) now = easeOpacity(now, target);
    expect(settled(now, target)).toBe(true);
  });

  it("pulses between 0 and 1 only when asked", () => {
    expect(pulseAt(0, true)).toBeCloseTo(0.5);
    expect(pulseAt(420 * (Math.PI / 2), true)).toBeCloseTo(1);
    expect(pulseAt(1234, false)).toBe(0);
  });

  it.each([
    ["#18181b", "#f59e0b"],
    ["#111827", "#f59e0b"],
    ["#2563eb", "#2563eb"],
    ["#ffffff", "#ffffff"],
  ])("a highlight in %s is drawn in %s", (colour, drawn) => {
    expect(highlightColour(colour)).toBe(drawn);
  });

  it("edge bands have 16 pieces per edge, reach past the corners and widen in yaw toward the poles", () => {
    const square = [
      { yaw: 170, pitch: 10 },
      { yaw: -170, pitch: 10 },
      { yaw: -170, pitch: -10 },
      { yaw: 170, pitch: -10 },
    ];
    const quads = edgeBandQuads(square, 0.9);
    expect(quads).toHaveLength(64);
    // The top edge crosses the seam without a jump: its pieces stay within 20 degrees of yaw.
    const top = quads.slice(0, 16).flat();
    const yaws = top.map(([yaw]) => yaw);
    expect(Math.max(...yaws) - Math.min(...yaws)).toBeLessThan(21);
    expect(Math.min(...yaws)).toBeCloseTo(170 - 0.45 / Math.cos((10 * Math.PI) / 180), 3);
    // A vertical edge near the pole: half-width in yaw is 0.45 / cos(80°) capped by the 0.2 floor.
    const high = edgeBandQuads([{ yaw: 0, pitch: 75 }, { yaw: 0, pitch: 85 }, { yaw: 10, pitch: 85 }], 0.9)[0];
    const spread = Math.max(...high.map(([yaw]) => yaw)) - Math.min(...high.map(([yaw]) => yaw));
    expect(spread).toBeCloseTo(0.9 / Math.max(0.2, Math.cos((80 * Math.PI) / 180)), 6);
  });
});
