// The colours of the generated stand-in room, by scene category. The table lives in
// placeholderPalette.json so the page's canvas, the command-line packager and the desktop host all
// paint from the same one.
import table from "./placeholderPalette.json";

export interface PlaceholderPalette {
  skyTop: string;
  horizon: string;
  floor: string;
  structure: string;
  accent: string;
  ceiling: string;
  ceilingLine: string;
  floorFill: string;
  floorLine: string;
}

/** Paints every room shares: panel tints, the ceiling glow, the floor shade and the lettering. */
export const PLACEHOLDER_SHARED: Readonly<typeof table.shared> = table.shared;

const palettes: Readonly<Record<string, PlaceholderPalette>> = table.palettes;
const categories: Readonly<Record<string, string>> = table.categories;

/** The palette of a category word, compared without case; any other word (or none) gets the general one. */
export function placeholderPalette(category: unknown): PlaceholderPalette {
  const key = typeof category === "string" ? category.toLowerCase() : "";
  return palettes[Object.hasOwn(categories, key) ? categories[key] : "general"];
}
