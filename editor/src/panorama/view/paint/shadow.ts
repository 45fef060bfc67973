// Canvas shadows for CSS ones. A canvas shadow's offset and blur are in device pixels, untouched by
// the transform, so they are turned from the element's own CSS px by the transform in force.
import type { Shadow } from "./cssValues";

/** Sets the context's shadow to `shadow` as seen through its current transform, moved by (dx, dy) local px more. */
export function setShadow(ctx: CanvasRenderingContext2D, shadow: Shadow, blurFactor: number, dx = 0, dy = 0): void {
  const t = ctx.getTransform();
  const x = shadow.x + dx;
  const y = shadow.y + dy;
  ctx.shadowColor = shadow.color;
  ctx.shadowOffsetX = t.a * x + t.c * y;
  ctx.shadowOffsetY = t.b * x + t.d * y;
  ctx.shadowBlur = shadow.blur * blurFactor * Math.sqrt(Math.abs(t.a * t.d - t.b * t.c));
}

/** How far a shadow can reach past its shape in local px (a Gaussian fades out within 1.5 of its blur). */
export function shadowReach(shadow: Shadow, blurFactor: number): { left: number; top: number; right: number; bottom: number } {
  const blur = Math.ceil(shadow.blur * blurFactor * 1.5) + 1;
  const grow = Math.max(0, shadow.spread) + blur;
  return { left: grow - shadow.x, top: grow - shadow.y, right: grow + shadow.x, bottom: grow + shadow.y };
}
