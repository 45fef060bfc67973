// Pictures inside a marker: inline SVGs (drawn from a serialized copy) and <img> icons.
import { dropShadow, px } from "./cssValues";
import { elementPicture, svgElementPicture, type Picture } from "./images";
import type { LayerAnimation } from "./index";
import { boxExtent, inBox, snappedBox, type Box, type Part } from "./part";
import { setShadow, shadowReach } from "./shadow";

// A CSS drop-shadow's length is the Gaussian's standard deviation, half of a canvas shadowBlur's
// reach for the same look.
export const DROP_SHADOW_BLUR = 2;

function drawable(picture: Picture): boolean {
  return picture.image.complete && picture.image.naturalWidth > 0;
}

/** Parts for an SVG: one per animated child, the still children between them together. */
export function svgParts(
  svg: SVGSVGElement,
  laidOut: Box,
  style: CSSStyleDeclaration,
  opacity: number,
  animationOf: (element: Element) => LayerAnimation | undefined,
  pending: Promise<void>[],
): Part[] {
  const box = snappedBox(laidOut);
  const width = Math.round(box.width * 100) / 100;
  const height = Math.round(box.height * 100) / 100;
  if (width <= 0 || height <= 0) return [];
  const shadow = dropShadow(style.filter);
  const grow = shadow ? shadowReach(shadow, DROP_SHADOW_BLUR) : { left: 0, top: 0, right: 0, bottom: 0 };
  const extent = boxExtent(box, { left: Math.max(0, grow.left), top: Math.max(0, grow.top), right: Math.max(0, grow.right), bottom: Math.max(0, grow.bottom) });
  const runs: { children: number[] | null; animation?: LayerAnimation }[] = [];
  const children = [...svg.children];
  const animations = children.map(animationOf);
  if (animations.some(Boolean)) {
    let still: number[] = [];
    animations.forEach((animation, index) => {
      if (!animation) {
        still.push(index);
        return;
      }
      if (still.length) runs.push({ children: still });
      still = [];
      runs.push({ children: [index], animation });
    });
    if (still.length) runs.push({ children: still });
  } else runs.push({ children: null });
  return runs.map(({ children: kept, animation }) => {
    const picture = svgElementPicture(svg, style.color, width, height, kept);
    if (picture.ready) pending.push(picture.ready);
    return {
      extent,
      animation,
      draw: (ctx) => {
        if (!drawable(picture)) return;
        inBox(ctx, box, opacity, () => {
          if (shadow) setShadow(ctx, shadow, DROP_SHADOW_BLUR);
          ctx.drawImage(picture.image, 0, 0, box.width, box.height);
        });
      },
    };
  });
}

/** An <img> filling its content box as its object-fit says (cover, contain or fill). */
export function imagePart(image: HTMLImageElement, laidOut: Box, style: CSSStyleDeclaration, opacity: number, pending: Promise<void>[]): Part | null {
  const box = snappedBox(laidOut);
  const picture = elementPicture(image);
  if (picture.ready) pending.push(picture.ready);
  const left = px(style.borderLeftWidth) + px(style.paddingLeft);
  const top = px(style.borderTopWidth) + px(style.paddingTop);
  const width = box.width - left - px(style.borderRightWidth) - px(style.paddingRight);
  const height = box.height - top - px(style.borderBottomWidth) - px(style.paddingBottom);
  if (width <= 0 || height <= 0) return null;
  const fit = style.objectFit;
  return {
    extent: boxExtent(box, { left: 0, top: 0, right: 0, bottom: 0 }),
    draw: (ctx) => {
      if (!drawable(picture)) return;
      const { naturalWidth: nw, naturalHeight: nh } = picture.image;
      inBox(ctx, box, opacity, () => {
        if (fit === "cover" || fit === "contain") {
          const scale = fit === "cover" ? Math.max(width / nw, height / nh) : Math.min(width / nw, height / nh);
          const w = nw * scale;
          const h = nh * scale;
          ctx.beginPath();
          ctx.rect(left, top, width, height);
          ctx.clip();
          ctx.drawImage(picture.image, left + (width - w) / 2, top + (height - h) / 2, w, h);
        } else ctx.drawImage(picture.image, left, top, width, height);
      });
    },
  };
}
