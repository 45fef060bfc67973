// What the reader makes of a marker's subtree: drawing steps with their bounds, in paint order.
import type { LayerAnimation } from "./index";
import { transformedBounds, type Affine } from "./cssValues";

/** Bounds in anchor-local CSS px: left, top, right, bottom. */
export type Extent = [number, number, number, number];

export interface Part {
  extent: Extent;
  draw: (ctx: CanvasRenderingContext2D) => void;
  animation?: LayerAnimation;
}

/** An element's box: `m` maps its own border box [0, width] x [0, height] to anchor-local px. */
export interface Box {
  m: Affine;
  width: number;
  height: number;
}

export function boxExtent(box: Box, grow: { left: number; top: number; right: number; bottom: number }): Extent {
  const [x, y, width, height] = transformedBounds(box.m, -grow.left, -grow.top, box.width + grow.left + grow.right, box.height + grow.top + grow.bottom);
  return [x, y, x + width, y + height];
}

export function union(extents: readonly Extent[]): Extent {
  return [
    Math.min(...extents.map((e) => e[0])),
    Math.min(...extents.map((e) => e[1])),
    Math.max(...extents.map((e) => e[2])),
    Math.max(...extents.map((e) => e[3])),
  ];
}

export function intersect(a: Extent, b: Extent): Extent {
  return [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
}

/** Draws inside the box's own coordinates with the opacity it shows at. */
export function inBox(ctx: CanvasRenderingContext2D, box: Box, opacity: number, draw: () => void): void {
  ctx.save();
  ctx.transform(...box.m);
  ctx.globalAlpha *= opacity;
  draw();
  ctx.restore();
}


/**
 * An upright box with its edges on whole CSS px of the anchor, as the page snaps the boxes it paints
 * (the anchor itself sits on whole px when at rest); a turned box as it is.
 */
export function snappedBox(box: Box): Box {
  const [a, b, c, d, e, f] = box.m;
  if (a !== 1 || b !== 0 || c !== 0 || d !== 1) return box;
  const left = Math.round(e);
  const top = Math.round(f);
  return { m: [1, 0, 0, 1, left, top], width: Math.round(e + box.width) - left, height: Math.round(f + box.height) - top };
}
