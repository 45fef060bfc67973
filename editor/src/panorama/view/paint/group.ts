// An anchor with an opacity of its own fades as one picture, as the page composites it: parts that
// overlap (a label's words on its box) are drawn together off screen and laid down at that opacity.
import { union, type Extent, type Part } from "./part";

let scratch: HTMLCanvasElement | null = null;

function faded(part: Part, alpha: number): Part {
  return {
    ...part,
    draw: (ctx) => {
      ctx.save();
      ctx.globalAlpha *= alpha;
      part.draw(ctx);
      ctx.restore();
    },
  };
}

// The device pixels an extent covers through the context's transform.
function deviceBounds(ctx: CanvasRenderingContext2D, [left, top, right, bottom]: Extent): [number, number, number, number] {
  const t = ctx.getTransform();
  const xs = [left, right].flatMap((x) => [t.a * x + t.c * top + t.e, t.a * x + t.c * bottom + t.e]);
  const ys = [left, right].flatMap((x) => [t.b * x + t.d * top + t.f, t.b * x + t.d * bottom + t.f]);
  const x = Math.floor(Math.min(...xs));
  const y = Math.floor(Math.min(...ys));
  return [x, y, Math.ceil(Math.max(...xs)) - x, Math.ceil(Math.max(...ys)) - y];
}

function together(parts: readonly Part[], alpha: number): Part {
  const extent = union(parts.map((part) => part.extent));
  return {
    extent,
    draw: (ctx) => {
      const [x, y, width, height] = deviceBounds(ctx, extent);
      if (width <= 0 || height <= 0) return;
      scratch ??= document.createElement("canvas");
      if (scratch.width < width || scratch.height < height) {
        scratch.width = Math.max(scratch.width, width);
        scratch.height = Math.max(scratch.height, height);
      }
      const off = scratch.getContext("2d");
      if (!off) return;
      const t = ctx.getTransform();
      off.setTransform(1, 0, 0, 1, 0, 0);
      off.clearRect(0, 0, width, height);
      off.setTransform(t.a, t.b, t.c, t.d, t.e - x, t.f - y);
      for (const part of parts) part.draw(off);
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha *= alpha;
      ctx.drawImage(scratch, 0, 0, width, height, x, y, width, height);
      ctx.restore();
    },
  };
}

/** The anchor's parts faded by its opacity: still parts in a row together, each animated part by itself. */
export function fade(parts: readonly Part[], alpha: number): Part[] {
  if (alpha >= 1) return [...parts];
  const out: Part[] = [];
  let still: Part[] = [];
  const flush = () => {
    if (still.length === 1) out.push(faded(still[0], alpha));
    else if (still.length) out.push(together(still, alpha));
    still = [];
  };
  for (const part of parts) {
    if (part.animation) {
      flush();
      out.push(faded(part, alpha));
    } else still.push(part);
  }
  flush();
  return out;
}
