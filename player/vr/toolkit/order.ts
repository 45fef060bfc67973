// The draw order of the VR interface. Its pieces are not depth-tested, so this order alone decides what
// covers what: the comfort fade covers the room, the cards and dock lie over the fade's edge, the world
// panel over the dock, and the pointers' rings and hover pictures over everything.
export const VR_RENDER_ORDER = {
  comfortFade: 995,
  dockBackground: 996,
  titleCard: 996,
  guideCard: 996,
  guidePointer: 996,
  dock: 997,
  dockTile: 997,
  assistantToggle: 997,
  guideProgress: 997,
  worldPanel: 998,
  siteMap: 998,
  hoverSprite: 999,
  partLabel: 999,
  reticle: 999,
} as const;

export type VrRenderLayer = keyof typeof VR_RENDER_ORDER;
