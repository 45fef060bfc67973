import { describe, expect, it } from "vitest";
import { autoRotateStep, AUTO_ROTATE_IDLE_MS, type AutoRotateInput } from "./autoRotate";

// An idle visitor on a tour that turns: 50 ms after the previous frame.
const idle: AutoRotateInput = {
  now: 10_050,
  lastFrameAt: 10_000,
  lastViewInteraction: 10_050 - AUTO_ROTATE_IDLE_MS,
  autoRotateOn: true,
  welcomeOpen: false,
  welcomeRotates: false,
  dragging: false,
  pageVisible: true,
  loadingShown: false,
  reducedMotion: false,
  guidedActive: false,
  motionOn: false,
  chromeVisible: true,
  vrActive: false,
  messageOpen: false,
};

describe("auto-rotation step", () => {
  it.each<[string, Partial<AutoRotateInput>, number | null]>([
    ["turns 3 degrees a second once the visitor is idle", {}, 0.15],
    ["caps a long gap between frames at 100 ms", { lastFrameAt: 0 }, 0.3],
    ["stands still on the first frame", { lastFrameAt: null }, 0],
    ["waits for the idle time", { lastViewInteraction: 10_051 - AUTO_ROTATE_IDLE_MS }, null],
    ["only where the tour asks for it", { autoRotateOn: false }, null],
    ["not while a guided tour plays", { guidedActive: true }, null],
    ["not with phone motion on", { motionOn: true }, null],
    ["not during a drag", { dragging: true }, null],
    ["not in a hidden page", { pageVisible: false }, null],
    ["not without the chrome", { chromeVisible: false }, null],
    ["not in VR", { vrActive: true }, null],
    ["not while loading", { loadingShown: true }, null],
    ["not with the panel open", { messageOpen: true }, null],
    ["not behind a welcome page that keeps still", { welcomeOpen: true }, null],
    ["behind a turning welcome page: 2.5 degrees a second, even when the tour does not turn", { welcomeOpen: true, welcomeRotates: true, autoRotateOn: false, lastViewInteraction: 10_050 }, 0.125],
    ["the welcome turn honours reduced motion", { welcomeOpen: true, welcomeRotates: true, reducedMotion: true }, null],
    ["the welcome turn waits for the panorama", { welcomeOpen: true, welcomeRotates: true, loadingShown: true }, null],
  ])("%s", (_name, change, turn) => {
    const result = autoRotateStep({ ...idle, ...change });
    if (turn === null) expect(result).toBeNull();
    else expect(result).toBeCloseTo(turn, 10);
  });
});
