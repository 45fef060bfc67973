// The guided tour's player: off, playing or paused; each stop opens its scene, turns toward its view,
// plays its voice-over with the music turned down, and moves on once its time is up and the voice-over
// is done. Everything outside (clock, view, scene opening, media, page) comes in through `GuidedDeps`,
// so the machine runs the same under a test clock as in the page.
import type { GuidedTourStop, Scene, TourProject, View } from "../../model";
import type { GuidedState, PlayerModes } from "../core/modes";
import { clamp, easeInOutQuad, shortestYawDelta } from "../core/utils";

export const GUIDED_TURN_MIN_MS = 700;
export const GUIDED_TURN_MAX_MS = 2200;
export const GUIDED_TURN_MS_PER_DEGREE = 14;
export const GUIDED_DRIFT_DEGREES_PER_SECOND = 0.8;
export const GUIDED_DUCKED_MUSIC_VOLUME = 0.12;
export const GUIDED_MUSIC_VOLUME = 0.45;
export const GUIDED_SCENE_ZOOM_MS = 700;
export const GUIDED_FRAME_CAP_MS = 250;
export const GUIDED_DEFAULT_STOP_MS = 8000;
export const GUIDED_END_TOAST = "End of the guided tour - look around freely";

/** The media element the voice-over plays in (the page's `#narrationAudio`, a fake one in tests). */
export interface NarrationElement extends EventTarget {
  readonly ended: boolean;
  readonly error: unknown;
  play(): Promise<void> | void;
  pause(): void;
  load(): void;
  setAttribute(name: string, value: string): void;
  removeAttribute(name: string): void;
}

export interface GuidedSettings {
  stops: GuidedTourStop[];
  autoStart: boolean;
  loop: boolean;
  idleRestartSeconds: number;
}

export interface GuidedDeps {
  settings: GuidedSettings;
  now(): number;
  modes: PlayerModes;
  view: { yaw: number; pitch: number; fov: number; update(): void };
  reducedMotion: boolean;
  sceneById(id: string): Scene | undefined;
  activeSceneId(): string | null;
  /** Opens a scene plainly (reduced motion, VR). */
  openScene(sceneId: string): Promise<void>;
  /** Opens a scene through the zoom transition at the given speed. */
  zoomToScene(sceneId: string, speedMs: number): Promise<void>;
  narration: NarrationElement | null;
  narrationSource(assetId: string | undefined): string;
  music(): { audio: { volume: number } } | null;
  isVrActive(): boolean;
  /** The VR world panel or site map is open (the clock stands still in VR then). */
  vrOverlayOpen(): boolean;
  loadingShown(): boolean;
  pageHidden(): boolean;
  /** Closes what a start clears away (panels, maps, motion, hint, scene menu). */
  clearForStart(inVr: boolean): void;
  /** Redraws the toggle and the bar. */
  render(): void;
  setProgress(percent: number): void;
  refreshChrome(): void;
  pauseAutoRotate(): void;
  showToast(text: string): void;
  showVrFinished(): void;
  showStopInVr(stop: { caption: string; yaw: number; pitch: number } | null): void;
}

interface Turn {
  fromYaw: number;
  yawDelta: number;
  fromPitch: number;
  toPitch: number;
  fromFov: number;
  toFov: number;
  startedAt: number;
  duration: number;
}

/** The project's stops that name a scene, when the guided tour is enabled. */
export function guidedSettings(project: TourProject, sceneExists: (id: string) => boolean): GuidedSettings {
  const tour = project.guidedTour;
  const enabled = tour?.enabled === true;
  const stops = enabled && Array.isArray(tour.stops) ? tour.stops.filter((stop) => stop && typeof stop.sceneId === "string" && sceneExists(stop.sceneId)) : [];
  const idle = Number(tour?.idleRestartSeconds);
  return {
    stops,
    autoStart: enabled && tour.autoStart === true,
    loop: enabled && tour.loop === true,
    idleRestartSeconds: enabled && Number.isFinite(idle) && idle > 0 ? idle : 0,
  };
}

export function stopDurationMs(stop: GuidedTourStop): number {
  const seconds = Number(stop.durationSeconds);
  return Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : GUIDED_DEFAULT_STOP_MS;
}

/** The view a stop turns to: its own, else its scene's starting view, else straight ahead. */
export function stopGoalView(stop: GuidedTourStop, scene: Scene | undefined): View {
  const source = stop.view ?? scene?.initialView ?? { yaw: 0, pitch: 0, fov: 75 };
  const num = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
  const fov = num(source.fov, 0);
  return { yaw: num(source.yaw, 0), pitch: clamp(num(source.pitch, 0), -75, 75), fov: fov === 0 ? 75 : clamp(fov, 38, 95) };
}

/** How long turning through the larger of the yaw and pitch distances takes. */
export function turnDurationMs(yawDelta: number, pitchDelta: number, reducedMotion: boolean): number {
  if (reducedMotion) return 0;
  const distance = Math.max(Math.abs(yawDelta), Math.abs(pitchDelta));
  return clamp(distance * GUIDED_TURN_MS_PER_DEGREE, GUIDED_TURN_MIN_MS, GUIDED_TURN_MAX_MS);
}

export type GuidedTour = ReturnType<typeof createGuidedTour>;

export function createGuidedTour(deps: GuidedDeps) {
  const { settings, modes, view } = deps;
  const stops = settings.stops;
  let index = 0;
  let stopNumber = 0;
  let ready = false;
  let elapsed = 0;
  let duration = GUIDED_DEFAULT_STOP_MS;
  let narrationDone = true;
  let narrationSource = "";
  // Each voice-over started gets its own number; a refusal or event for an older one is ignored.
  let narrationNumber = 0;
  let turn: Turn | null = null;
  let lastFrameAt: number | null = null;
  let autoStarted = false;
  let startedInVr = false;

  const state = (): GuidedState => modes.get().guided;
  const setState = (next: GuidedState) => modes.set({ guided: next });
  const available = () => stops.length > 0 && !modes.get().trainingActive;
  const entryPageShown = () => modes.get().welcomeOpen || modes.get().modeChoiceShown;

  // ---- voice-over and music ------------------------------------------------------------------
  const duck = () => {
    const music = deps.music();
    if (music) music.audio.volume = GUIDED_DUCKED_MUSIC_VOLUME;
  };
  const unduck = () => {
    const music = deps.music();
    if (music) music.audio.volume = GUIDED_MUSIC_VOLUME;
  };
  const narrationFinished = (number: number) => {
    if (number !== narrationNumber || narrationDone) return;
    narrationDone = true;
    unduck();
  };
  const narration = deps.narration;
  if (narration) {
    // An event queued for a source already replaced must not end the new one: the element itself
    // tells whether it really ended or failed.
    narration.addEventListener("ended", () => {
      if (narration.ended) narrationFinished(narrationNumber);
    });
    narration.addEventListener("error", () => {
      if (narration.error) narrationFinished(narrationNumber);
    });
  }
  const playNarration = () => {
    if (!narration) return narrationFinished(narrationNumber);
    const number = narrationNumber;
    try {
      const played = narration.play();
      if (played && typeof played.catch === "function") played.catch(() => narrationFinished(number));
    } catch {
      narrationFinished(number);
    }
  };
  const stopNarration = () => {
    narrationNumber += 1;
    narrationDone = true;
    if (narration && narrationSource) {
      narration.pause();
      narration.removeAttribute("src");
      narration.load();
    }
    narrationSource = "";
    unduck();
  };

  // ---- turning -------------------------------------------------------------------------------
  const turnTowardStopView = () => {
    const stop = stops[index];
    if (!stop) return;
    const goal = stopGoalView(stop, deps.sceneById(stop.sceneId));
    const yawDelta = shortestYawDelta(view.yaw, goal.yaw);
    turn = {
      fromYaw: view.yaw,
      yawDelta,
      fromPitch: view.pitch,
      toPitch: goal.pitch,
      fromFov: view.fov,
      toFov: goal.fov,
      startedAt: deps.now(),
      duration: turnDurationMs(yawDelta, goal.pitch - view.pitch, deps.reducedMotion),
    };
  };
  const applyTurn = (now: number, dt: number) => {
    if (turn) {
      const t = turn.duration > 0 ? Math.min(1, Math.max(0, now - turn.startedAt) / turn.duration) : 1;
      const e = easeInOutQuad(t);
      view.yaw = turn.fromYaw + turn.yawDelta * e;
      view.pitch = turn.fromPitch + (turn.toPitch - turn.fromPitch) * e;
      view.fov = turn.fromFov + (turn.toFov - turn.fromFov) * e;
      if (t >= 1) turn = null;
    } else if (!deps.reducedMotion) {
      view.yaw += (GUIDED_DRIFT_DEGREES_PER_SECOND * dt) / 1000;
    }
    view.update();
  };

  // ---- stops ---------------------------------------------------------------------------------
  async function goToGuidedStop(next: number): Promise<void> {
    const number = ++stopNumber;
    index = next;
    ready = false;
    turn = null;
    stopNarration();
    deps.render();
    deps.setProgress(0);
    const stop = stops[index];
    if (!stop) return;
    if (deps.activeSceneId() !== stop.sceneId) {
      try {
        if (deps.reducedMotion || startedInVr) await deps.openScene(stop.sceneId);
        else await deps.zoomToScene(stop.sceneId, GUIDED_SCENE_ZOOM_MS);
      } catch {
        // The scene's own error overlay tells; the stop still runs its time.
      }
      if (number !== stopNumber) return;
    }
    elapsed = 0;
    duration = stopDurationMs(stop);
    const source = deps.narrationSource(stop.narrationAssetId);
    if (source && narration) {
      narrationDone = false;
      narrationSource = source;
      narration.setAttribute("src", source);
      duck();
      if (state() === "playing") playNarration();
    } else {
      narrationDone = true;
    }
    if (!startedInVr) turnTowardStopView();
    else {
      const goal = stopGoalView(stop, deps.sceneById(stop.sceneId));
      deps.showStopInVr({ caption: typeof stop.caption === "string" ? stop.caption : "", yaw: goal.yaw, pitch: clamp(goal.pitch, -40, 40) });
    }
    ready = true;
  }

  function startGuidedTour(stopIndex = 0): void {
    if (!available()) return;
    startedInVr = deps.isVrActive();
    deps.clearForStart(startedInVr);
    setState("playing");
    lastFrameAt = null;
    deps.render();
    deps.refreshChrome();
    void goToGuidedStop(clamp(Math.floor(stopIndex) || 0, 0, stops.length - 1));
  }

  function pauseGuidedTour(): void {
    if (state() !== "playing") return;
    setState("paused");
    turn = null;
    narration?.pause();
    deps.render();
  }

  function resumeGuidedTour(): void {
    if (state() !== "paused") return;
    setState("playing");
    lastFrameAt = null;
    const stop = stops[index];
    if (stop && deps.activeSceneId() !== stop.sceneId) {
      void goToGuidedStop(index);
      return;
    }
    if (!startedInVr) turnTowardStopView();
    if (!narrationDone && narrationSource) {
      duck();
      playNarration();
    }
    deps.render();
  }

  function stopGuidedTour(): void {
    if (state() === "off") return;
    setState("off");
    stopNumber += 1;
    ready = false;
    turn = null;
    stopNarration();
    deps.showStopInVr(null);
    deps.render();
    deps.refreshChrome();
    deps.pauseAutoRotate();
    modes.noteInput(deps.now());
  }

  function advanceGuidedTour(step: number): void {
    const next = index + step;
    if (next >= stops.length) {
      if (settings.loop) {
        void goToGuidedStop(0);
        return;
      }
      const inVr = startedInVr;
      stopGuidedTour();
      if (inVr) deps.showVrFinished();
      else deps.showToast(GUIDED_END_TOAST);
      return;
    }
    void goToGuidedStop(Math.max(0, next));
  }

  /** Previous and next from the bar: a pause turns into playing first. */
  function skip(step: number): void {
    if (state() === "off") return;
    if (state() === "paused") {
      setState("playing");
      lastFrameAt = null;
    }
    advanceGuidedTour(step);
  }

  const idleDue = (now: number) =>
    settings.idleRestartSeconds > 0 && now - modes.get().lastInputAt > settings.idleRestartSeconds * 1000;

  function stepGuidedTour(now: number): void {
    const dt = lastFrameAt === null ? 0 : clamp(now - lastFrameAt, 0, GUIDED_FRAME_CAP_MS);
    lastFrameAt = now;
    const current = state();
    if (current === "off") {
      if (!available() || deps.loadingShown() || deps.activeSceneId() === null || entryPageShown()) return;
      if (settings.autoStart && !autoStarted) {
        autoStarted = true;
        startGuidedTour(0);
      } else if (idleDue(now)) {
        startGuidedTour(0);
      }
      return;
    }
    if (modes.get().trainingActive || deps.isVrActive() !== startedInVr) {
      stopGuidedTour();
      return;
    }
    if (current === "paused") {
      if (idleDue(now) && !entryPageShown()) startGuidedTour(0);
      return;
    }
    if (!ready || deps.loadingShown() || deps.pageHidden()) return;
    if (startedInVr) {
      if (deps.vrOverlayOpen()) return;
    } else {
      applyTurn(now, dt);
    }
    elapsed += dt;
    deps.setProgress(duration > 0 ? Math.min(100, (elapsed / duration) * 100) : 100);
    if (elapsed >= duration && narrationDone) advanceGuidedTour(1);
  }

  return {
    startGuidedTour,
    pauseGuidedTour,
    resumeGuidedTour,
    stopGuidedTour,
    advanceGuidedTour,
    skip,
    stepGuidedTour,
    available,
    stops,
    state,
    /** What the bar shows. */
    current: () => ({ index, stop: stops[index] as GuidedTourStop | undefined, ready, elapsed, duration, narrationDone, startedInVr }),
    turning: () => turn !== null,
  };
}
