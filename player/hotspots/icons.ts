// Hotspot icons as SVG markup, from the page's icon table.
const STROKE = /^(#[0-9a-f]{6}|currentColor)$/i;

/**
 * The icon's SVG markup. The colour is written into an attribute, so only "#rrggbb" or currentColor
 * pass; names are looked up as the table's own entries (a name such as "constructor" draws `info`).
 */
export function iconSvg(bodies: Readonly<Record<string, string>>, name: unknown, stroke: unknown = "currentColor"): string {
  const colour = typeof stroke === "string" && STROKE.test(stroke) ? stroke : "currentColor";
  const own = (key: unknown) => typeof key === "string" && Object.prototype.hasOwnProperty.call(bodies, key);
  const body = own(name) ? bodies[name as string] : own("info") ? bodies.info : "";
  return `<svg viewBox="0 0 24 24" fill="none" stroke="${colour}" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${body}</svg>`;
}
