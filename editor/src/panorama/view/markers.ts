// How a hotspot looks in the view: its colour, size, label mode and drawn form.
import { hotspotShape, hotspotTypeInfo, type Hotspot } from "../../../../model";

export function hotspotColor(hotspot: Pick<Hotspot, "type" | "iconColor">): string {
  return hotspot.iconColor || hotspotTypeInfo(hotspot.type)?.defaultColor || "#18181b";
}

export function markerSize(hotspot: Pick<Hotspot, "iconSize">): number {
  const size = typeof hotspot.iconSize === "number" && Number.isFinite(hotspot.iconSize) ? hotspot.iconSize : 44;
  return Math.min(72, Math.max(24, size));
}

export function shortTypeLabel(type: string): string {
  return hotspotTypeInfo(type)?.shortName ?? type;
}

const linear = (c: number) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);

/** Ink that reads on a card of this colour. */
export function contrastInk(color: string | undefined): "#111111" | "#ffffff" {
  const match = /^#([0-9a-f]{6})$/i.exec(color ?? "");
  if (!match) return "#111111";
  const value = parseInt(match[1], 16);
  const [r, g, b] = [(value >> 16) & 255, (value >> 8) & 255, value & 255].map((channel) => linear(channel / 255));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.36 ? "#111111" : "#ffffff";
}

export type MarkerForm = "wall-text" | "floor-arrow" | "landmark" | "pointer" | "floor-ring" | "marker" | "highlight";

export function markerForm(hotspot: Hotspot): MarkerForm {
  const shape = hotspotShape(hotspot);
  if (hotspot.type === "text") return "wall-text";
  if (shape === "highlight") return "highlight";
  if (hotspot.type === "navigation" && hotspot.navigationStyle === "arrow") return "floor-arrow";
  if (shape === "landmark") return "landmark";
  if (hotspot.type === "navigation" && hotspot.navigationStyle === "pointer") return "pointer";
  if (hotspot.type === "navigation" && hotspot.navigationStyle === "move") return "floor-ring";
  return "marker";
}
