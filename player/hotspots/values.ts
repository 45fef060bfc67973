// Document values that reach class names and CSS properties pass through here: only known names and
// well-formed colours leave, so a stray value can neither throw nor inject style.
import type { Hotspot } from "../../model";
import { LABEL_MODES, MARKER_SHAPES } from "../../model";
import { clamp, finiteOr, oneOf } from "../core/utils";

const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

export function isHexColour(value: unknown): value is string {
  return typeof value === "string" && HEX_COLOUR.test(value);
}

export function hexColourOr(value: unknown, fallback: string): string {
  return isHexColour(value) ? value.toLowerCase() : fallback;
}

export type LabelModeName = (typeof LABEL_MODES)[number];
export type MarkerShapeName = (typeof MARKER_SHAPES)[number];

export function labelModeOf(hotspot: Pick<Hotspot, "labelMode">): LabelModeName {
  return oneOf(hotspot.labelMode, LABEL_MODES, "hover");
}

export function markerShapeOf(hotspot: Pick<Hotspot, "markerShape">): MarkerShapeName {
  return oneOf(hotspot.markerShape, MARKER_SHAPES, "circle");
}

export function showInOf(hotspot: Pick<Hotspot, "showIn">): "browser" | "vr" | "all" {
  return hotspot.showIn === "browser" || hotspot.showIn === "vr" ? hotspot.showIn : "all";
}

/** clamp(round(value or fallback), low, high) */
export function roundedSize(value: unknown, fallback: number, low: number, high: number): number {
  return clamp(Math.round(finiteOr(value, fallback)), low, high);
}

export function markerSize(hotspot: Pick<Hotspot, "iconSize">): number {
  return roundedSize(hotspot.iconSize, 44, 24, 72);
}

export function floorRingSize(hotspot: Pick<Hotspot, "iconSize">): number {
  return clamp(Math.round(1.4 * finiteOr(hotspot.iconSize, 44)), 24, 100);
}

export function opacityOf(hotspot: Pick<Hotspot, "opacity">): number {
  return typeof hotspot.opacity === "number" && Number.isFinite(hotspot.opacity) ? clamp(hotspot.opacity, 0.3, 1) : 1;
}

export function yawPitchOf(hotspot: Pick<Hotspot, "position">): { yaw: number; pitch: number } {
  const position = (hotspot.position ?? {}) as Partial<Hotspot["position"]>;
  return { yaw: finiteOr(position.yaw, 0), pitch: finiteOr(position.pitch, 0) };
}
