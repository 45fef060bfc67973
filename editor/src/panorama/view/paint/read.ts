// Walks one anchor's subtree (laid out, its own transform removed) into parts in paint order.
import { boxPart, boxRadii } from "./boxPart";
import { fade } from "./group";
import { apply, isIdentityLinear, linearTransform, multiply, px, rippleScale, seconds, transformedBounds, type Affine, type Radii } from "./cssValues";
import type { LayerAnimation } from "./index";
import { imagePart, svgParts } from "./mediaPart";
import { boxExtent, intersect, union, type Box, type Part } from "./part";
import { roundedRect } from "./path";
import { textPart } from "./textPart";

/** The keyframes the view's caller plays itself; any other animation is drawn as it stands. */
const PLAYED = new Set(["hotspot-glow", "hotspot-ripple", "floor-chevron"]);

interface Walk {
  originX: number;
  originY: number;
  /** Positioned descendants with a negative z-index: painted under everything else. */
  below: Part[];
  /** Positioned descendants: painted over the flow, in tree order (null inside one of them). */
  above: ((into: Part[]) => void)[] | null;
  pending: Promise<void>[];
}

function playedAnimation(style: CSSStyleDeclaration): string | null {
  const name = style.animationName;
  if (!name || name === "none") return null;
  const first = name.split(",")[0].trim();
  return PLAYED.has(first) ? first : null;
}

function animationFrom(style: CSSStyleDeclaration, name: string, origin: [number, number]): LayerAnimation {
  return {
    name,
    duration: seconds(style.animationDuration),
    delay: seconds(style.animationDelay),
    originX: origin[0],
    originY: origin[1],
    rippleScale: rippleScale(style.getPropertyValue("--ripple-scale")),
  };
}

function origin(style: CSSStyleDeclaration): [number, number] {
  const [x, y] = style.transformOrigin.split(/\s+/).map(px);
  return [x ?? 0, y ?? 0];
}

// An element's box from where the browser shows it: with only its linear transform known, the
// translation follows from its bounding rect (which holds the transformed box).
function measure(element: Element, linear: Affine, style: CSSStyleDeclaration, walk: Walk): Box {
  const rect = element.getBoundingClientRect();
  const x = rect.left - walk.originX;
  const y = rect.top - walk.originY;
  if (isIdentityLinear(linear)) return { m: [1, 0, 0, 1, x, y], width: rect.width, height: rect.height };
  const html = element as HTMLElement;
  const width = px(style.width) || html.offsetWidth || 0;
  const height = px(style.height) || html.offsetHeight || 0;
  const [bx, by] = transformedBounds(linear, 0, 0, width, height);
  return { m: [linear[0], linear[1], linear[2], linear[3], x - bx, y - by], width, height };
}

function hidden(element: Element, style: CSSStyleDeclaration): boolean {
  return style.display === "none" || style.visibility === "hidden" || element.classList.contains("visually-hidden");
}

/** Parts drawn inside an element that clips what overflows it. */
function clipped(parts: Part[], box: Box, style: CSSStyleDeclaration): Part[] {
  const left = px(style.borderLeftWidth);
  const top = px(style.borderTopWidth);
  const width = box.width - left - px(style.borderRightWidth);
  const height = box.height - top - px(style.borderBottomWidth);
  const radii = boxRadii(style, box.width, box.height).map(([x, y]) => [Math.max(0, x - left), Math.max(0, y - top)]) as Radii;
  const area = boxExtent(box, { left: -left, top: -top, right: -(box.width - left - width), bottom: -(box.height - top - height) });
  return parts.map((part) => ({
    ...part,
    extent: intersect(part.extent, area),
    draw: (ctx) => {
      ctx.save();
      ctx.transform(...box.m);
      ctx.beginPath();
      roundedRect(ctx, left, top, width, height, radii);
      ctx.clip();
      ctx.transform(...invert(box.m));
      part.draw(ctx);
      ctx.restore();
    },
  }));
}

function invert(m: Affine): Affine {
  const det = m[0] * m[3] - m[1] * m[2];
  const a = m[3] / det;
  const b = -m[1] / det;
  const c = -m[2] / det;
  const d = m[0] / det;
  return [a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])];
}

// A ::before box, placed from its computed offsets inside its element's padding box.
function beforePart(element: Element, host: Box, opacity: number, walk: Walk, out: Part[]): void {
  const style = getComputedStyle(element, "::before");
  const content = style.content;
  if (!content || content === "none" || content === "normal" || style.display === "none") return;
  const played = playedAnimation(style);
  const own = linearTransform(played ? "none" : style.transform, style.rotate, style.scale);
  const shown = played ? 1 : px(style.opacity || "1") || 0;
  if (!played && shown <= 0) return;
  const hostStyle = getComputedStyle(element);
  const left = px(hostStyle.borderLeftWidth) + px(style.left);
  const top = px(hostStyle.borderTopWidth) + px(style.top);
  const width = px(style.width);
  const height = px(style.height);
  if (width <= 0 || height <= 0) return;
  const [ox, oy] = origin(style);
  // Placed in the host's box, then turned about its own transform origin.
  const place = multiply(host.m, [1, 0, 0, 1, left + ox, top + oy]);
  const box: Box = { m: multiply(multiply(place, own), [1, 0, 0, 1, -ox, -oy]), width, height };
  const part = boxPart(box, style, opacity * shown);
  if (!part) return;
  if (played) part.animation = animationFrom(style, played, apply(place, 0, 0));
  const zIndex = parseInt(style.zIndex, 10);
  if (zIndex < 0) walk.below.push(part);
  else out.push(part);
}

function positioned(style: CSSStyleDeclaration): boolean {
  return style.position !== "static";
}

function element(node: Element, parentLinear: Affine, parentOpacity: number, walk: Walk, out: Part[], root: boolean): void {
  const style = getComputedStyle(node);
  if (hidden(node, style)) return;
  const played = playedAnimation(style);
  // The anchor's own transform is the view's (and removed while measuring).
  const own: Affine = root ? [1, 0, 0, 1, 0, 0] : linearTransform(played ? "none" : style.transform, style.rotate, style.scale);
  const linear = multiply(parentLinear, own);
  // The anchor's own opacity fades its whole picture at once (see fade).
  const opacity = parentOpacity * (played || root ? 1 : parseFloat(style.opacity || "1"));
  if (!played && !(opacity > 0)) return;
  const box = measure(node, linear, style, walk);
  const target: Part[] = played ? [] : out;
  beforePart(node, box, opacity, walk, target);
  if (!root) {
    const part = boxPart(box, style, opacity);
    if (part) target.push(part);
  }
  if (node instanceof SVGSVGElement) {
    target.push(...svgParts(node, box, style, opacity, (child) => svgAnimation(child, box), walk.pending));
  } else if (node instanceof HTMLImageElement) {
    const part = imagePart(node, box, style, opacity, walk.pending);
    if (part) target.push(part);
  } else {
    const inner: Part[] = [];
    for (const child of node.childNodes) {
      if (child instanceof Text) {
        const part = textPart(child, style, opacity, walk.originX, walk.originY);
        if (part) inner.push(part);
      } else if (child instanceof Element) {
        if (walk.above && positioned(getComputedStyle(child))) {
          // Positioned descendants paint over the flow, in tree order, each whole with what it holds.
          walk.above.push((into) => element(child, linear, opacity, { ...walk, above: null }, into, false));
        } else element(child, linear, opacity, walk, inner, false);
      }
    }
    const clips = style.overflowX !== "visible" || style.overflowY !== "visible";
    target.push(...(clips && !root ? clipped(inner, box, style) : inner));
  }
  if (played && target.length) {
    out.push({
      extent: union(target.map((part) => part.extent)),
      draw: (ctx) => target.forEach((part) => part.draw(ctx)),
      animation: animationFrom(style, played, apply(box.m, ...origin(style))),
    });
  }
}

function svgAnimation(child: Element, box: Box): LayerAnimation | undefined {
  const style = getComputedStyle(child);
  const played = playedAnimation(style);
  return played ? animationFrom(style, played, apply(box.m, ...origin(style))) : undefined;
}

/** The parts of one anchor, bottom first, measured from where it is laid out now. */
export function readAnchor(anchor: HTMLElement, pending: Promise<void>[]): Part[] {
  const style = getComputedStyle(anchor);
  const alpha = parseFloat(style.opacity || "1");
  if (!(alpha > 0) || hidden(anchor, style)) return [];
  const rect = anchor.getBoundingClientRect();
  const walk: Walk = { originX: rect.left, originY: rect.top, below: [], above: [], pending };
  const flow: Part[] = [];
  element(anchor, [1, 0, 0, 1, 0, 0], 1, walk, flow, true);
  const above: Part[] = [];
  for (const run of walk.above ?? []) run(above);
  // The anchor's own box lies under even what has a negative z-index.
  const own = boxPart({ m: [1, 0, 0, 1, 0, 0], width: rect.width, height: rect.height }, style, 1);
  return fade([...(own ? [own] : []), ...walk.below, ...flow, ...above], alpha);
}
