// How a highlight area looks from frame to frame: its colour, and the opacities of its fill,
// outline and shadow, eased toward targets that follow selection, hover and the pulse.

export interface HighlightState {
  selected: boolean;
  hovered: boolean;
  /** `polygonHighlight` "hover": the area stays faint until pointed at. */
  hoverOnly: boolean;
  pulse: boolean;
}

export interface HighlightOpacity {
  fill: number;
  outline: number;
  shadow: number;
}

export const HIGHLIGHT_START: HighlightOpacity = { fill: 0.16, outline: 0.75, shadow: 0.22 };

/** The pulse, 0..1, at a time in milliseconds; 0 when the area does not pulse. */
export function pulseAt(timeMs: number, pulsing: boolean): number {
  return pulsing ? 0.5 + 0.5 * Math.sin(timeMs / 420) : 0;
}

export function highlightTargets(state: HighlightState, pulse: number): HighlightOpacity {
  const quiet = state.hoverOnly && !state.hovered && !state.selected;
  const fill = state.selected ? 0.3 : state.hovered ? 0.34 : state.hoverOnly ? 0.06 + 0.1 * pulse : 0.16 + 0.12 * pulse;
  const outline = state.selected || state.hovered ? 1 : state.hoverOnly ? 0.35 : 0.75;
  return { fill, outline, shadow: quiet ? 0.08 : 0.22 };
}

/** One frame's step: a quarter of the way to the target. */
export function easeOpacity(current: HighlightOpacity, target: HighlightOpacity): HighlightOpacity {
  const step = (from: number, to: number) => from + (to - from) / 4;
  return { fill: step(current.fill, target.fill), outline: step(current.outline, target.outline), shadow: step(current.shadow, target.shadow) };
}

export function settled(current: HighlightOpacity, target: HighlightOpacity, tolerance = 0.002): boolean {
  return (
    Math.abs(current.fill - target.fill) < tolerance &&
    Math.abs(current.outline - target.outline) < tolerance &&
    Math.abs(current.shadow - target.shadow) < tolerance
  );
}

const linear = (c: number) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);

/** The area's colour: the hotspot colour, or amber where that colour is too dark to see on a photo. */
export function highlightColour(colour: string): string {
  const match = /^#([0-9a-f]{6})$/i.exec(colour);
  if (!match) return colour;
  const value = parseInt(match[1], 16);
  const [r, g, b] = [(value >> 16) & 255, (value >> 8) & 255, value & 255].map((channel) => linear(channel / 255));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.12 ? "#f59e0b" : colour;
}
