// The visit's modes in one place: which of VR, the guided tour, training, the welcome page and the mode
// choice is on, and when the visitor last gave input. The unit that owns a mode writes its part with
// `set`; every unit reads `get()` (or listens with `onChange`) instead of asking the others.
export type GuidedState = "off" | "playing" | "paused";

export interface PlayerModeState {
  /** An immersive session presents or desktop stereo is on. */
  vrActive: boolean;
  /** The VR mode is desktop stereo (not an immersive session). */
  vrStereo: boolean;
  guided: GuidedState;
  trainingActive: boolean;
  welcomeOpen: boolean;
  modeChoiceShown: boolean;
  /** `performance.now()` of the visitor's last input (pointer, key, wheel, touch, controller select). */
  lastInputAt: number;
}

export type ModeListener = (state: Readonly<PlayerModeState>, changed: ReadonlyArray<keyof PlayerModeState>) => void;

export interface PlayerModes {
  get(): Readonly<PlayerModeState>;
  /** Writes the parts given; listeners hear of real changes only (input times excepted). */
  set(partial: Partial<PlayerModeState>): void;
  /** Records visitor input now (or at `at`). */
  noteInput(at?: number): void;
  /** Called after each change with the names that changed; returns the removal. */
  onChange(listener: ModeListener): () => void;
  /** Guided tour playing or paused. */
  guidedActive(): boolean;
}

export function createModes(now: () => number = () => performance.now()): PlayerModes {
  const state: PlayerModeState = {
    vrActive: false,
    vrStereo: false,
    guided: "off",
    trainingActive: false,
    welcomeOpen: false,
    modeChoiceShown: false,
    lastInputAt: now(),
  };
  let listeners: ModeListener[] = [];
  const set = (partial: Partial<PlayerModeState>): void => {
    const changed: Array<keyof PlayerModeState> = [];
    for (const key of Object.keys(partial) as Array<keyof PlayerModeState>) {
      const value = partial[key];
      if (value === undefined || state[key] === value) continue;
      (state as unknown as Record<string, unknown>)[key] = value;
      if (key !== "lastInputAt") changed.push(key);
    }
    if (changed.length === 0) return;
    for (const listener of [...listeners]) listener(state, changed);
  };
  return {
    get: () => state,
    set,
    noteInput: (at) => {
      state.lastInputAt = at ?? now();
    },
    onChange(listener) {
      listeners = [...listeners, listener];
      return () => {
        listeners = listeners.filter((other) => other !== listener);
      };
    },
    guidedActive: () => state.guided !== "off",
  };
}
