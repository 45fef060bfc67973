// A CSS box as the canvas draws it: outer shadows, background, border and outline.
import { boxShadows, cornerRadius, fitRadii, growRadii, isTransparent, px, type Radii, type Shadow } from "./cssValues";
import { boxExtent, inBox, snappedBox, union, type Box, type Part } from "./part";
import { roundedRect } from "./path";
import { setShadow, shadowReach } from "./shadow";

// Far enough that a shape drawn there for its shadow alone is outside any target.
const AWAY = 100_000;

export function boxRadii(style: CSSStyleDeclaration, width: number, height: number): Radii {
  return fitRadii(
    [
      cornerRadius(style.borderTopLeftRadius, width, height),
      cornerRadius(style.borderTopRightRadius, width, height),
      cornerRadius(style.borderBottomRightRadius, width, height),
      cornerRadius(style.borderBottomLeftRadius, width, height),
    ],
    width,
    height,
  );
}

interface Outline {
  width: number;
  offset: number;
  color: string;
  dashed: boolean;
}

function readOutline(style: CSSStyleDeclaration): Outline | null {
  const kind = style.outlineStyle;
  const width = px(style.outlineWidth);
  if (kind === "none" || kind === "hidden" || width <= 0 || isTransparent(style.outlineColor)) return null;
  return { width, offset: px(style.outlineOffset), color: style.outlineColor, dashed: kind === "dashed" || kind === "dotted" };
}

// A CSS outer shadow shows only outside the border box, whatever the box's own background.
function drawShadow(ctx: CanvasRenderingContext2D, box: Box, radii: Radii, shadow: Shadow): void {
  const { width, height } = box;
  ctx.save();
  ctx.beginPath();
  ctx.rect(-AWAY * 2, -AWAY * 2, AWAY * 4 + width, AWAY * 4 + height);
  roundedRect(ctx, 0, 0, width, height, radii);
  ctx.clip("evenodd");
  const s = shadow.spread;
  ctx.beginPath();
  if (shadow.blur === 0) {
    // A sharp shadow is its shape, moved and grown.
    roundedRect(ctx, shadow.x - s, shadow.y - s, width + 2 * s, height + 2 * s, growRadii(radii, s));
    ctx.fillStyle = shadow.color;
  } else {
    // The shape itself lies far away; only its shadow falls back here.
    roundedRect(ctx, -AWAY - s, -s, width + 2 * s, height + 2 * s, growRadii(radii, s));
    setShadow(ctx, shadow, 1, AWAY, 0);
    ctx.fillStyle = "#000";
  }
  ctx.fill();
  ctx.restore();
}

// The page's dashes: 3 widths long with gaps of 2 widths (thicker lines: 2 and 1), the gaps evened
// out so a whole number of them runs round the box, starting with a dash where the top edge begins.
function dashed(ctx: CanvasRenderingContext2D, x: number, y: number, width: number, height: number, radii: Radii, line: number): void {
  const dash = line * (line >= 3 ? 2 : 3);
  const gap = line * (line >= 3 ? 1 : 2);
  // Each corner's quarter ellipse, near enough by the mean of its radii.
  const arcs = radii.reduce((sum, [rx, ry]) => sum + (Math.PI / 4) * (rx + ry), 0);
  const straight = 2 * (width + height) - radii.reduce((sum, [rx, ry]) => sum + rx + ry, 0);
  const length = Math.max(0, straight) + arcs;
  const fewer = Math.max(1, Math.floor((length + gap) / (dash + gap)));
  const spacing = (count: number) => (length - count * dash) / count;
  const spaced = spacing(fewer + 1) > 0 && Math.abs(spacing(fewer + 1) - gap) < Math.abs(spacing(fewer) - gap) ? spacing(fewer + 1) : spacing(fewer);
  ctx.setLineDash([dash, Math.max(0, spaced)]);
  ctx.beginPath();
  roundedRect(ctx, x, y, width, height, radii);
  ctx.stroke();
  ctx.setLineDash([]);
}

function drawOutline(ctx: CanvasRenderingContext2D, box: Box, radii: Radii, outline: Outline): void {
  const middle = outline.offset + outline.width / 2;
  const grown = growRadii(radii, middle);
  ctx.lineWidth = outline.width;
  ctx.strokeStyle = outline.color;
  if (outline.dashed) {
    dashed(ctx, -middle, -middle, box.width + 2 * middle, box.height + 2 * middle, grown, outline.width);
    return;
  }
  ctx.beginPath();
  roundedRect(ctx, -middle, -middle, box.width + 2 * middle, box.height + 2 * middle, grown);
  ctx.stroke();
}

/** The part that draws the element's own box, or null when it shows nothing. */
export function boxPart(laidOut: Box, style: CSSStyleDeclaration, opacity: number): Part | null {
  const shadows = boxShadows(style.boxShadow).filter((shadow) => !shadow.inset && !isTransparent(shadow.color));
  const background = isTransparent(style.backgroundColor) ? null : style.backgroundColor;
  const borderWidth = style.borderTopStyle === "none" || style.borderTopStyle === "hidden" ? 0 : px(style.borderTopWidth);
  const borderColor = borderWidth > 0 && !isTransparent(style.borderTopColor) ? style.borderTopColor : null;
  const outline = readOutline(style);
  if (!shadows.length && !background && !borderColor && !outline) return null;
  const box = snappedBox(laidOut);
  const radii = boxRadii(style, box.width, box.height);
  const reach = [...shadows.map((shadow) => shadowReach(shadow, 1)), { left: 0, top: 0, right: 0, bottom: 0 }];
  if (outline) {
    const out = outline.offset + outline.width + 1;
    reach.push({ left: out, top: out, right: out, bottom: out });
  }
  const extent = union(reach.map((grow) => boxExtent(box, grow)));
  return {
    extent,
    draw: (ctx) =>
      inBox(ctx, box, opacity, () => {
        const { width, height } = box;
        // The first shadow listed lies on top.
        for (let i = shadows.length - 1; i >= 0; i--) drawShadow(ctx, box, radii, shadows[i]);
        if (background) {
          ctx.beginPath();
          roundedRect(ctx, 0, 0, width, height, radii);
          ctx.fillStyle = background;
          ctx.fill();
        }
        if (borderColor) {
          const b = Math.min(borderWidth, width / 2, height / 2);
          ctx.beginPath();
          roundedRect(ctx, 0, 0, width, height, radii);
          roundedRect(ctx, b, b, width - 2 * b, height - 2 * b, growRadii(radii, -b));
          ctx.fillStyle = borderColor;
          ctx.fill("evenodd");
        }
        if (outline) drawOutline(ctx, box, radii, outline);
      }),
  };
}
