// Markers' pictures for the view's WebGL layer: each anchor's subtree, as the browser has laid it
// out and styled it, turned into 2D-canvas drawing that looks the same.
import { layers } from "./layers";
import { readAnchor } from "./read";

export interface LayerAnimation {
  /** The CSS keyframes name (hotspot-glow, hotspot-ripple, floor-chevron; others are drawn still). */
  name: string;
  duration: number; // seconds
  delay: number; // seconds (may be negative)
  /** Scaling centre, in the anchor's own CSS pixels (for the ripple's scale). */
  originX: number;
  originY: number;
  /** The ripple's end scale (the element's --ripple-scale custom property; 1.7 when unset). */
  rippleScale: number;
}

export interface PaintLayer {
  /** Bounds in the anchor's own untransformed CSS pixels, relative to its top-left corner; they may reach
   *  outside the anchor's box (labels above a disc, shadows, outlines, the pick mark). Whole pixels. */
  x: number;
  y: number;
  width: number;
  height: number;
  /** Draws the layer; the caller has set the context's transform so that anchor-local CSS px map to the
   *  target (it also clears and clips the target rectangle). Must not leave state changed (save/restore). */
  draw: (ctx: CanvasRenderingContext2D) => void;
  /** Set when the layer is animated by CSS: the caller animates opacity (and the ripple's scale) itself; the
   *  layer draws as at opacity 1 with no animated transform. */
  animation?: LayerAnimation;
}

export interface AnchorPicture {
  /** The anchor's own box (offsetWidth/offsetHeight): the caller places the picture by it. */
  width: number;
  height: number;
  /** In paint order, bottom first. Consecutive still parts merge into one layer; each animated part
   *  (a pulse ::before, an animated svg <g>) is a layer of its own. Empty when nothing shows. */
  layers: PaintLayer[];
  /** Non-null while images it draws (serialized SVGs, <img> icons) are still decoding; resolves when they
   *  are ready, and the caller then snapshots again. */
  pending: Promise<void> | null;
}

/** Reads each anchor's subtree (one forced layout for all of them) and returns its picture. */
export function snapshotAnchors(anchors: readonly HTMLElement[]): AnchorPicture[] {
  // Measured untransformed: every anchor's transform is taken off in one pass and put back exactly.
  const transforms = anchors.map((anchor) => anchor.style.transform);
  for (const anchor of anchors) anchor.style.transform = "none";
  try {
    return anchors.map((anchor) => {
      const pending: Promise<void>[] = [];
      const parts = anchor.isConnected ? readAnchor(anchor, pending) : [];
      return {
        width: anchor.offsetWidth,
        height: anchor.offsetHeight,
        layers: layers(parts),
        pending: pending.length ? Promise.all(pending).then(() => undefined) : null,
      };
    });
  } finally {
    anchors.forEach((anchor, i) => {
      anchor.style.transform = transforms[i];
    });
  }
}
