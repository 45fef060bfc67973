import { describe, expect, it } from "vitest";
import { createFrameLoop, FRAME_PHASES, type FramePhase } from "./frameLoop";
import { createRenderSlot } from "./renderSlot";

function loopWith(vr: { presenting?: boolean; vrActive?: boolean; stereo?: boolean } = {}) {
  const state = { presenting: false, vrActive: false, stereo: false, ...vr };
  const loop = createFrameLoop({
    isPresenting: () => state.presenting,
    isVrActive: () => state.vrActive,
    isDesktopStereo: () => state.stereo,
  });
  return { loop, state };
}

describe("frame loop", () => {
  it("runs the phases in the fixed frame order, whatever the order steps were added in", () => {
    expect(FRAME_PHASES).toEqual([
      "chrome", "autoRotate", "floorArrows", "floorplanRadar", "guidedTour", "resize", "vrState", "controllers",
      "comfortFade", "vrPieces", "gaze", "hotspotMotion", "crossfade", "sceneSounds", "hoverSprites",
      "highlightGlow", "render", "layout", "plugins",
    ]);
    const { loop } = loopWith({ presenting: true, vrActive: true, stereo: true });
    const ran: string[] = [];
    for (const phase of [...FRAME_PHASES].reverse()) loop.add(phase, () => ran.push(phase));
    loop.add("render", () => ran.push("render, second"));
    loop.run(0);
    // Presenting skips the resize; every other phase runs once, a phase's steps in the order added.
    const expected: string[] = FRAME_PHASES.filter((phase) => phase !== "resize");
    expected.splice(expected.indexOf("render") + 1, 0, "render, second");
    expect(ran).toEqual(expected);
  });

  it("takes out exactly the step whose removal was called, also from within a running frame", () => {
    const { loop } = loopWith();
    const ran: string[] = [];
    const step = () => ran.push("shared");
    const removeFirst = loop.add("layout", step);
    loop.add("layout", step);
    const removeSelf = loop.add("autoRotate", () => {
      ran.push("once");
      removeSelf();
    });
    loop.run(0);
    removeFirst();
    removeFirst();
    loop.run(1);
    expect(ran).toEqual(["once", "shared", "shared", "shared"]);
    expect(() => loop.add("nope" as FramePhase, step)).toThrow(/no frame phase/);
  });

  it.each([
    { vr: {}, runs: ["resize"] },
    { vr: { presenting: true, vrActive: true }, runs: ["controllers", "vrPieces", "hoverSprites"] },
    { vr: { vrActive: true, stereo: true }, runs: ["resize", "vrPieces", "gaze", "hoverSprites"] },
  ])("runs the conditional phases only in their frames ($vr)", ({ vr, runs }) => {
    const { loop } = loopWith(vr);
    const ran: string[] = [];
    for (const phase of ["resize", "controllers", "vrPieces", "gaze", "hoverSprites"] as const) loop.add(phase, () => ran.push(phase));
    loop.run(0);
    expect(ran).toEqual(runs);
  });

  it("lets the later phases see VR begun by the VR phases of the same frame", () => {
    const { loop, state } = loopWith();
    const seen: Array<[string, boolean, boolean]> = [];
    loop.add("vrState", () => {
      state.vrActive = true;
      state.stereo = true;
    });
    loop.add("comfortFade", (f) => seen.push(["comfortFade", f.vrActive, f.stereo]));
    loop.add("vrPieces", (f) => seen.push(["vrPieces", f.vrActive, f.stereo]));
    loop.add("gaze", (f) => seen.push(["gaze", f.vrActive, f.stereo]));
    loop.add("render", (f) => seen.push(["render", f.vrActive, f.stereo]));
    loop.run(5);
    expect(seen).toEqual([
      ["comfortFade", false, false],
      ["vrPieces", true, false],
      ["gaze", true, true],
      ["render", true, true],
    ]);
  });
});

describe("render slot", () => {
  it("lets the first replacement that draws take the frame, and hands it back once removed", () => {
    const slot = createRenderSlot();
    const frame = { now: 0, presenting: false, vrActive: false, stereo: false };
    const asked: string[] = [];
    let planetShowing = true;
    const removeStereo = slot.replace((f) => {
      asked.push("stereo");
      return f.stereo;
    });
    slot.replace(() => {
      asked.push("planet");
      return planetShowing;
    });
    expect(slot.drawReplacement({ ...frame, stereo: true })).toBe(true);
    expect(slot.drawReplacement(frame)).toBe(true);
    planetShowing = false;
    removeStereo();
    expect(slot.drawReplacement({ ...frame, stereo: true })).toBe(false);
    expect(asked).toEqual(["stereo", "stereo", "planet", "planet"]);
  });
});
