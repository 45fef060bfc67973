// The formulas of hotspot motion: VR entrance and pointing, pulse rings, chevron flow, highlight glow
// and directional sound.
import { clamp } from "../core/utils";

export function easeToward(current: number, target: number, fraction: number): number {
  return current + (target - current) * fraction;
}

/** An ease-out with a little overshoot; 0.001 before it starts, so a mesh is never scaled to zero. */
export function popScale(t: number): number {
  if (t <= 0) return 0.001;
  const u = Math.min(1, t) - 1;
  return 1 + 2.2 * u ** 3 + 1.2 * u ** 2;
}

export const VR_ENTRANCE_MS = 460;

export function entranceProgress(now: number, startedAt: number): number {
  return clamp((now - startedAt) / VR_ENTRANCE_MS, 0, 1);
}

export function ringPulse(now: number, offset: number, lit: boolean): { scale: number; opacity: number } {
  const phase = (((now / 1800 + offset) % 1) + 1) % 1;
  return { scale: 1 + 0.9 * phase, opacity: lit ? 0.85 * (1 - phase) : 0 };
}

function phaseOf(now: number, delay: number, period: number): number {
  return ((((now - delay) % period) + period) % period) / period;
}

/** One of a standing arrow's three chevrons (0 lowest); size p. */
export function standingChevron(now: number, index: number, p: number): { opacity: number; offset: number } {
  const phase = phaseOf(now, index * 220, 1600);
  let opacity: number;
  if (phase < 0.35) opacity = 0.4 + (0.6 * phase) / 0.35;
  else if (phase < 0.7) opacity = 1;
  else opacity = 1 - (0.6 * (phase - 0.7)) / 0.3;
  return { opacity, offset: (phase - 0.35) * p * 0.08 };
}

/** One of a floor arrow's two chevrons (0 the tail); size s. Still and fully lit when held. */
export function floorChevron(now: number, index: number, s: number, pulsing: boolean, held: boolean): { opacity: number; offset: number } {
  if (held) return { opacity: 1, offset: 0 };
  const phase = phaseOf(now, index * 260, 1500);
  const low = pulsing ? 0.2 : 0.4;
  let light: number;
  if (phase < 0.35) light = low + ((1 - low) * phase) / 0.35;
  else if (phase < 0.65) light = 1;
  else light = 1 - ((1 - low) * (phase - 0.65)) / 0.35;
  return { opacity: light, offset: (phase - 0.35) * s * (pulsing ? 0.22 : 0.12) };
}

export function breathing(now: number, pulsing: boolean, reducedMotion: boolean): number {
  return pulsing && !reducedMotion ? 0.5 + 0.5 * Math.sin(now / 420) : 0;
}

export interface HighlightOpacities {
  fill: number;
  outline: number;
  shadow: number;
}

export function highlightOpacities(glow: number, breath: number, onlyOnHover: boolean): HighlightOpacities {
  const rest = onlyOnHover
    ? { fill: 0.04 * breath, outline: 0.12 * breath, shadow: 0.05 * breath }
    : { fill: 0.13 + 0.12 * breath, outline: 0.7 + 0.2 * breath, shadow: 0.2 };
  return {
    fill: rest.fill + (0.34 - rest.fill) * glow,
    outline: rest.outline + (1 - rest.outline) * glow,
    shadow: rest.shadow + (0.28 - rest.shadow) * glow,
  };
}

/** A directional sound's next volume: louder when faced, settling at 0.15 facing away. */
export function directionalVolume(current: number, facing: number): number {
  const f = Math.max(0, facing);
  const target = 0.15 + 0.85 * f * f;
  return clamp(easeToward(current, target, 0.08), 0, 1);
}
