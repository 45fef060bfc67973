// The guided tour's machine under a test clock with a fake narration element: turn and stop times, a
// voice-over longer than its stop, a refused play(), pausing, idle restart, and races between stops.
import { describe, expect, it } from "vitest";
import type { GuidedTourStop, Scene, TourProject } from "../../model";
import { createModes } from "../core/modes";
import {
  createGuidedTour,
  GUIDED_DUCKED_MUSIC_VOLUME,
  GUIDED_END_TOAST,
  GUIDED_MUSIC_VOLUME,
  guidedSettings,
  stopGoalView,
  turnDurationMs,
  type GuidedSettings,
} from "./machine";

/** A media element that plays when told, refuses when told, and fires what a real one fires. */
class FakeNarration extends EventTarget {
  ended = false;
  error: unknown = null;
  src: string | null = null;
  playing = false;
  refuse = false;
  plays: string[] = [];
  loads = 0;
  play(): Promise<void> {
    this.plays.push(this.src ?? "");
    if (this.refuse) return Promise.reject(new Error("NotAllowedError"));
    this.playing = true;
    return Promise.resolve();
  }
  pause() {
    this.playing = false;
  }
  load() {
    this.loads += 1;
    this.ended = false;
    this.error = null;
  }
  setAttribute(name: string, value: string) {
    if (name === "src") {
      this.src = value;
      this.ended = false;
      this.error = null;
    }
  }
  removeAttribute(name: string) {
    if (name === "src") this.src = null;
  }
  finish() {
    this.ended = true;
    this.playing = false;
    this.dispatchEvent(new Event("ended"));
  }
}

const scene = (id: string, initialView = { yaw: 0, pitch: 0, fov: 75 }): Scene => ({ id, name: `Room ${id}`, panoramaAssetId: "p", hotspots: [], initialView });
const stop = (sceneId: string, extra: Partial<GuidedTourStop> = {}): GuidedTourStop => ({ id: `stop-${sceneId}`, sceneId, durationSeconds: 5, ...extra });

interface Rig {
  tour: ReturnType<typeof createGuidedTour>;
  clock: { t: number };
  view: { yaw: number; pitch: number; fov: number; update(): void };
  narration: FakeNarration;
  music: { audio: { volume: number } };
  modes: ReturnType<typeof createModes>;
  opened: string[];
  toasts: string[];
  /** Scene opens held until released (a slow load). */
  pendingOpens: Array<() => void>;
  frames(ms: number, step?: number): void;
  flush(): Promise<void>;
  env: { vr: boolean; loading: boolean; holdOpens: boolean; active: string | null };
}

function rig(settings: Partial<GuidedSettings> & { stops: GuidedTourStop[] }, options: { reducedMotion?: boolean; scenes?: Scene[]; welcomeOpen?: boolean } = {}): Rig {
  const scenes = options.scenes ?? ["a", "b", "c"].map((id) => scene(id));
  const clock = { t: 1000 };
  const modes = createModes(() => clock.t);
  const view = { yaw: 0, pitch: 0, fov: 75, update() {} };
  const narration = new FakeNarration();
  const music = { audio: { volume: GUIDED_MUSIC_VOLUME } };
  const env = { vr: false, loading: false, holdOpens: false, active: scenes[0].id as string | null };
  const opened: string[] = [];
  const toasts: string[] = [];
  const pendingOpens: Array<() => void> = [];
  const open = (id: string) => {
    opened.push(id);
    const arrive = () => {
      env.active = id;
      const s = scenes.find((x) => x.id === id)!;
      Object.assign(view, s.initialView);
    };
    if (!env.holdOpens) {
      arrive();
      return Promise.resolve();
    }
    return new Promise<void>((resolve) => pendingOpens.push(() => (arrive(), resolve())));
  };
  const tour = createGuidedTour({
    settings: { autoStart: false, loop: false, idleRestartSeconds: 0, ...settings },
    now: () => clock.t,
    modes,
    view,
    reducedMotion: options.reducedMotion ?? false,
    sceneById: (id) => scenes.find((s) => s.id === id),
    activeSceneId: () => env.active,
    openScene: open,
    zoomToScene: open,
    narration,
    narrationSource: (id) => (id ? `media/${id}.ogg` : ""),
    music: () => music,
    isVrActive: () => env.vr,
    vrOverlayOpen: () => false,
    loadingShown: () => env.loading,
    pageHidden: () => false,
    clearForStart: () => {},
    render: () => {},
    setProgress: () => {},
    refreshChrome: () => {},
    pauseAutoRotate: () => {},
    showToast: (text) => toasts.push(text),
    showVrFinished: () => toasts.push("vr finished"),
    showStopInVr: () => {},
  });
  const frames = (ms: number, step = 100) => {
    for (let done = 0; done < ms; done += step) {
      clock.t += step;
      tour.stepGuidedTour(clock.t);
    }
  };
  const flush = async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  };
  if (options.welcomeOpen) modes.set({ welcomeOpen: true });
  // One frame to start the frame clock.
  tour.stepGuidedTour(clock.t);
  return { tour, clock, view, narration, music, modes, opened, toasts, pendingOpens, frames, flush, env };
}

const index = (r: Rig) => r.tour.current().index;

describe("guided tour settings", () => {
  it("keeps only stops whose scene exists and only when enabled", () => {
    const project = { guidedTour: { enabled: true, stops: [stop("a"), stop("gone"), stop("b")], autoStart: true, loop: false, idleRestartSeconds: 60 } } as unknown as TourProject;
    const settings = guidedSettings(project, (id) => id !== "gone");
    expect(settings.stops.map((s) => s.sceneId)).toEqual(["a", "b"]);
    expect([settings.autoStart, settings.idleRestartSeconds]).toEqual([true, 60]);
    const off = guidedSettings({ guidedTour: { ...project.guidedTour, enabled: false } } as unknown as TourProject, () => true);
    expect([off.stops.length, off.autoStart, off.idleRestartSeconds]).toEqual([0, false, 0]);
  });

  it.each([
    [30, 0, 700],
    [100, 0, 1400],
    [180, 0, 2200],
    [10, 60, 840],
  ])("a turn of %s degrees yaw and %s pitch lasts %s ms", (yaw, pitch, ms) => {
    expect(turnDurationMs(yaw, pitch, false)).toBe(ms);
    expect(turnDurationMs(yaw, pitch, true)).toBe(0);
  });

  it("turns to the stop's view, else the scene's, with pitch and fov clamped", () => {
    expect(stopGoalView(stop("a", { view: { yaw: 40, pitch: 88, fov: 20 } }), scene("a"))).toEqual({ yaw: 40, pitch: 75, fov: 38 });
    expect(stopGoalView(stop("a"), scene("a", { yaw: 12, pitch: -5, fov: 0 }))).toEqual({ yaw: 12, pitch: -5, fov: 75 });
    expect(stopGoalView(stop("a"), undefined)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
  });
});

describe("guided tour playback", () => {
  it("turns toward the view in clamped time, holds the stop its duration, then moves on", async () => {
    const r = rig({ stops: [stop("a", { view: { yaw: 100, pitch: 0, fov: 75 }, durationSeconds: 0 }), stop("b")] });
    r.tour.startGuidedTour(0);
    await r.flush();
    expect(r.modes.get().guided).toBe("playing");
    r.frames(700);
    expect(r.tour.turning()).toBe(true);
    expect(r.view.yaw).toBeGreaterThan(40);
    expect(r.view.yaw).toBeLessThan(60);
    r.frames(700);
    expect(r.tour.turning()).toBe(false);
    expect(r.view.yaw).toBeCloseTo(100, 0);
    // Duration 0 means 8 seconds; the drift goes on meanwhile.
    r.frames(6400);
    expect(index(r)).toBe(0);
    expect(r.view.yaw).toBeGreaterThan(100);
    r.frames(300);
    await r.flush();
    expect(index(r)).toBe(1);
    expect(r.opened).toEqual(["b"]);
  });

  it("waits for a voice-over longer than its stop, ducking the music meanwhile", async () => {
    const r = rig({ stops: [stop("a", { narrationAssetId: "long", durationSeconds: 5 }), stop("b")] });
    r.tour.startGuidedTour(0);
    await r.flush();
    expect(r.narration.plays).toEqual(["media/long.ogg"]);
    expect(r.music.audio.volume).toBe(GUIDED_DUCKED_MUSIC_VOLUME);
    r.frames(8000);
    expect(index(r)).toBe(0);
    r.narration.finish();
    expect(r.music.audio.volume).toBe(GUIDED_MUSIC_VOLUME);
    r.frames(100);
    await r.flush();
    expect(index(r)).toBe(1);
  });

  it("carries on silently when play() is refused", async () => {
    const r = rig({ stops: [stop("a", { narrationAssetId: "v", durationSeconds: 2 }), stop("b")] });
    r.narration.refuse = true;
    r.tour.startGuidedTour(0);
    await r.flush();
    expect(r.tour.current().narrationDone).toBe(true);
    expect(r.music.audio.volume).toBe(GUIDED_MUSIC_VOLUME);
    r.frames(2100);
    await r.flush();
    expect(index(r)).toBe(1);
  });

  it("caps one frame at 250 ms, so a stall does not skip a stop", async () => {
    const r = rig({ stops: [stop("a", { durationSeconds: 1 }), stop("b")] });
    r.tour.startGuidedTour(0);
    await r.flush();
    r.frames(100);
    r.frames(30_000, 30_000);
    expect(r.tour.current().elapsed).toBeLessThanOrEqual(350);
    expect(index(r)).toBe(0);
  });

  it("a stale voice-over's late events and refusal never end the next stop early", async () => {
    const r = rig({ stops: [stop("a", { narrationAssetId: "one", durationSeconds: 1 }), stop("b", { narrationAssetId: "two", durationSeconds: 1 })] });
    let refuseFirst: (error: Error) => void = () => {};
    r.narration.play = function () {
      this.plays.push(this.src ?? "");
      return this.plays.length === 1 ? new Promise<void>((_, reject) => (refuseFirst = reject)) : Promise.resolve();
    };
    r.tour.startGuidedTour(0);
    await r.flush();
    r.tour.advanceGuidedTour(1);
    await r.flush();
    expect(r.narration.src).toBe("media/two.ogg");
    // The first source's play() gives up late (interrupted by the new load), and an "ended" queued
    // for it arrives after the new source was set.
    refuseFirst(new Error("AbortError"));
    r.narration.dispatchEvent(new Event("ended"));
    r.narration.dispatchEvent(new Event("error"));
    await r.flush();
    expect(r.tour.current().narrationDone).toBe(false);
    r.frames(3000);
    expect(index(r)).toBe(1);
    expect(r.modes.get().guided).toBe("playing");
  });

  it("lets the newest stop change win when scene loads overlap", async () => {
    const r = rig({ stops: [stop("a"), stop("b", { narrationAssetId: "b" }), stop("c", { narrationAssetId: "c" })] });
    r.tour.startGuidedTour(0);
    await r.flush();
    r.env.holdOpens = true;
    r.tour.advanceGuidedTour(1);
    r.tour.advanceGuidedTour(1);
    expect(r.pendingOpens.length).toBe(2);
    // The newer load finishes first, then the older one arrives late.
    r.pendingOpens[1]();
    await r.flush();
    r.pendingOpens[0]();
    await r.flush();
    expect(index(r)).toBe(2);
    expect(r.narration.plays).toEqual(["media/c.ogg"]);
    expect(r.tour.current().ready).toBe(true);
  });

  it("pauses and resumes the voice-over, and previous/next resume a pause", async () => {
    const r = rig({ stops: [stop("a", { narrationAssetId: "v" }), stop("b")] });
    r.tour.startGuidedTour(0);
    await r.flush();
    r.tour.pauseGuidedTour();
    expect([r.modes.get().guided, r.narration.playing]).toEqual(["paused", false]);
    const before = r.tour.current().elapsed;
    r.frames(10_000);
    expect(r.tour.current().elapsed).toBe(before);
    r.tour.resumeGuidedTour();
    expect([r.modes.get().guided, r.narration.playing]).toEqual(["playing", true]);
    r.tour.pauseGuidedTour();
    r.tour.skip(-1);
    await r.flush();
    expect([r.modes.get().guided, index(r)]).toEqual(["playing", 0]);
    // A pause turns into playing before going on; past the last stop without loop the tour ends.
    r.tour.pauseGuidedTour();
    r.tour.skip(1);
    r.tour.skip(1);
    await r.flush();
    expect(r.modes.get().guided).toBe("off");
    expect(r.toasts).toEqual([GUIDED_END_TOAST]);
  });

  it("loops back to the first stop when asked", async () => {
    const r = rig({ stops: [stop("a", { durationSeconds: 1 }), stop("b", { durationSeconds: 1 })], loop: true });
    r.tour.startGuidedTour(0);
    await r.flush();
    r.frames(1100);
    await r.flush();
    r.frames(1100);
    await r.flush();
    expect([index(r), r.modes.get().guided]).toEqual([0, "playing"]);
    expect(r.opened).toEqual(["b", "a"]);
  });

  it("stops when training starts or VR begins, and is unavailable while training is on", async () => {
    const r = rig({ stops: [stop("a")] });
    r.tour.startGuidedTour(0);
    await r.flush();
    r.env.vr = true;
    r.frames(100);
    expect(r.modes.get().guided).toBe("off");
    r.env.vr = false;
    r.modes.set({ trainingActive: true });
    r.tour.startGuidedTour(0);
    expect(r.modes.get().guided).toBe("off");
  });

  it("with reduced motion turns at once and does not drift", async () => {
    const r = rig({ stops: [stop("a", { view: { yaw: 90, pitch: 10, fov: 60 } })] }, { reducedMotion: true });
    r.tour.startGuidedTour(0);
    await r.flush();
    r.frames(100);
    expect([r.view.yaw, r.view.pitch, r.view.fov]).toEqual([90, 10, 60]);
    r.frames(2000);
    expect(r.view.yaw).toBe(90);
  });
});

describe("guided tour starting by itself", () => {
  it("auto-starts once, never while the welcome page or mode choice is up", async () => {
    const r = rig({ stops: [stop("a")], autoStart: true }, { welcomeOpen: true });
    r.frames(500);
    expect(r.modes.get().guided).toBe("off");
    r.modes.set({ welcomeOpen: false, modeChoiceShown: true });
    r.frames(500);
    expect(r.modes.get().guided).toBe("off");
    r.modes.set({ modeChoiceShown: false });
    r.frames(100);
    expect(r.modes.get().guided).toBe("playing");
    r.tour.stopGuidedTour();
    r.frames(5000);
    expect(r.modes.get().guided).toBe("off");
  });

  it("restarts from stop 0 a full idle time after the last input or the stop, not while an entry page shows", async () => {
    const r = rig({ stops: [stop("a", { durationSeconds: 600 }), stop("b", { durationSeconds: 600 })], idleRestartSeconds: 60 });
    // Nobody started it: it begins that long after the page loaded.
    r.frames(59_000, 250);
    expect(r.modes.get().guided).toBe("off");
    r.frames(1500, 250);
    expect(r.modes.get().guided).toBe("playing");
    r.tour.advanceGuidedTour(1);
    await r.flush();
    r.tour.pauseGuidedTour();
    r.modes.noteInput(r.clock.t);
    r.frames(59_000, 250);
    expect([r.modes.get().guided, index(r)]).toEqual(["paused", 1]);
    r.frames(1500, 250);
    await r.flush();
    expect([r.modes.get().guided, index(r)]).toEqual(["playing", 0]);
    // Stopped: the wait begins at the stop; the welcome page being up holds it off.
    r.tour.stopGuidedTour();
    r.frames(59_000, 250);
    expect(r.modes.get().guided).toBe("off");
    r.modes.set({ welcomeOpen: true });
    r.frames(11_000, 250);
    expect(r.modes.get().guided).toBe("off");
    r.modes.set({ welcomeOpen: false });
    r.frames(250);
    expect(r.modes.get().guided).toBe("playing");
  });
});
