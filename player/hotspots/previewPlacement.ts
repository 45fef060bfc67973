// Where the scene preview card goes beside its anchor.

export interface AnchorBox {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface PreviewPlacement {
  top: number;
  left: number;
  below: boolean;
}

/** Above the anchor (or its shown label), or below it when too close to the top; kept off the sides. */
export function previewPlacement(anchor: AnchorBox, labelTop: number | null, windowWidth: number): PreviewPlacement {
  const top = labelTop === null ? anchor.top : Math.min(anchor.top, labelTop);
  const centre = anchor.left + anchor.width / 2;
  const left = Math.min(Math.max(centre, 110), Math.max(110, windowWidth - 110));
  if (top < 170) return { top: anchor.bottom + 12, left, below: true };
  return { top: top - 10, left, below: false };
}
