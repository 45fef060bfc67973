// The comfort fade: a value from 0 (clear) to 1 (black) eased toward its target every frame. A promise
// waits for the target, or for the duration and 500 ms more when frames stop coming.

export const FADE_GRACE_MS = 500;
const FIRST_STEP_MS = 16;
const LONGEST_STEP_MS = 100;

export interface FadeClock {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface ComfortFade {
  fadeTo(target: number, durationMs: number): Promise<void>;
  /** Advances the fade to `now`; outside VR it snaps to clear. Returns the value. */
  step(now: number, vrActive: boolean): number;
  value(): number;
  target(): number;
}

interface Waiter {
  resolve(): void;
  timer: unknown;
}

export function createComfortFade(clock: FadeClock): ComfortFade {
  let value = 0;
  let target = 0;
  let rate = 1;
  let last: number | null = null;
  let waiters: Waiter[] = [];

  const settle = (waiter: Waiter) => {
    clock.clearTimeout(waiter.timer);
    waiter.resolve();
  };
  const releaseAll = () => {
    const done = waiters;
    waiters = [];
    for (const waiter of done) settle(waiter);
  };

  return {
    fadeTo(to, durationMs) {
      target = Math.max(0, Math.min(1, to));
      rate = 1 / Math.max(1, durationMs);
      if (value === target) return Promise.resolve();
      return new Promise<void>((resolve) => {
        const waiter: Waiter = { resolve, timer: null };
        waiter.timer = clock.setTimeout(() => {
          waiters = waiters.filter((w) => w !== waiter);
          resolve();
        }, Math.max(0, durationMs) + FADE_GRACE_MS);
        waiters.push(waiter);
      });
    },
    step(now, vrActive) {
      const dt = last === null ? FIRST_STEP_MS : Math.max(0, Math.min(LONGEST_STEP_MS, now - last));
      last = now;
      if (!vrActive) {
        value = 0;
        target = 0;
      } else if (value < target) {
        value = Math.min(target, value + rate * dt);
      } else if (value > target) {
        value = Math.max(target, value - rate * dt);
      }
      if (value === target && waiters.length > 0) releaseAll();
      return value;
    },
    value: () => value,
    target: () => target,
  };
}
