// Timings of the VR pieces that come and go: the arrival title, the hover hold.

export const VR_TITLE_TIMING = { fadeInMs: 400, holdMs: 2600, fadeOutMs: 700 } as const;

/** The title card's opacity `t` ms after it was shown; null once it is over (the card is removed). */
export function titleOpacity(t: number): number | null {
  const { fadeInMs, holdMs, fadeOutMs } = VR_TITLE_TIMING;
  if (t < 0) return 0;
  if (t < fadeInMs) return t / fadeInMs;
  if (t < fadeInMs + holdMs) return 1;
  if (t < fadeInMs + holdMs + fadeOutMs) return 1 - (t - fadeInMs - holdMs) / fadeOutMs;
  return null;
}

export const VR_HOVER_HOLD_MS = 300;
export const VR_POINTED_SCALE = 1.15;
const POINTED_AT = "vrPointedAt";

/** Records that the object was pointed at now. */
export function notePointed(object: { userData: Record<string, unknown> }, now: number): void {
  object.userData[POINTED_AT] = now;
}

/** Held as pointed at: hit within the last 300 ms (so its growth does not shake at an edge). */
export function vrHoverHeld(object: { userData: Record<string, unknown> }, now: number): boolean {
  const at = object.userData[POINTED_AT];
  return typeof at === "number" && now - at <= VR_HOVER_HOLD_MS;
}

/**
 * The hotspot whose label or preview shows: a new target switches at once; with none, the last one stays
 * until the pointer has been off every hotspot for more than 300 ms.
 */
export function createHoverHold<T>() {
  let shown: T | null = null;
  let leftAt: number | null = null;
  return {
    update(target: T | null, now: number): T | null {
      if (target !== null) {
        shown = target;
        leftAt = null;
      } else if (shown !== null) {
        if (leftAt === null) leftAt = now;
        if (now - leftAt > VR_HOVER_HOLD_MS) {
          shown = null;
          leftAt = null;
        }
      }
      return shown;
    },
    release(): void {
      shown = null;
      leftAt = null;
    },
    current: () => shown,
  };
}
