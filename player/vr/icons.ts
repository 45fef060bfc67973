// The VR dock's and assistant toggle's icons: 24-unit outline drawings, drawn in the colour asked for.
const wrap = (body: string, colour: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="96" height="96" fill="none" stroke="${colour}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;

export const VR_MENU_ICON_BODIES = {
  map: '<path d="M14.1 5.1 9.9 3 3 6v15l6.9-3 4.2 2.1L21 17V2z"/><path d="M9.9 3v15"/><path d="M14.1 5.1v15"/>',
  restart: '<path d="M3 12a9 9 0 1 0 3-6.7L3 8"/><path d="M3 3v5h5"/>',
  exit: '<path d="M18 6 6 18"/><path d="m6 6 12 12"/>',
  tour: '<path d="M7 4.5v15l12-7.5z"/>',
  tourStop: '<rect x="6" y="6" width="12" height="12" rx="2.5"/>',
  assistant: '<path d="M12 8V4H8"/><rect width="16" height="12" x="4" y="8" rx="2"/><path d="M2 14h2"/><path d="M20 14h2"/><path d="M15 13v2"/><path d="M9 13v2"/>',
} as const;

export type VrMenuIcon = keyof typeof VR_MENU_ICON_BODIES;

/** The icon's SVG markup in a colour ("#ffffff" for the resting pictures). */
export function vrMenuIconSvg(icon: VrMenuIcon, colour = "#ffffff"): string {
  return wrap(VR_MENU_ICON_BODIES[icon], colour);
}

/** Every icon in white, as the dock draws them by default. */
export const VR_MENU_ICON_SVG: Record<VrMenuIcon, string> = Object.fromEntries(
  (Object.keys(VR_MENU_ICON_BODIES) as VrMenuIcon[]).map((icon) => [icon, vrMenuIconSvg(icon)]),
) as Record<VrMenuIcon, string>;

export const VR_AI_TOGGLE_COLORS = { idle: "#0ea5e9", active: "#22c55e", error: "#ef4444" } as const;
export type AssistantState = keyof typeof VR_AI_TOGGLE_COLORS;
