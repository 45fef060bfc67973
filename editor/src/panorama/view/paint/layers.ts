// Parts gathered into layers: still parts in a row share one, each animated part has its own.
import type { PaintLayer } from "./index";
import { union, type Part } from "./part";

function layer(parts: readonly Part[]): PaintLayer | null {
  const [left, top, right, bottom] = union(parts.map((part) => part.extent));
  if (!(right > left && bottom > top)) return null;
  const x = Math.floor(left);
  const y = Math.floor(top);
  return {
    x,
    y,
    width: Math.ceil(right) - x,
    height: Math.ceil(bottom) - y,
    draw: (ctx) => {
      ctx.save();
      for (const part of parts) part.draw(ctx);
      ctx.restore();
    },
    ...(parts[0].animation ? { animation: parts[0].animation } : {}),
  };
}

export function layers(parts: readonly Part[]): PaintLayer[] {
  const out: PaintLayer[] = [];
  let still: Part[] = [];
  const flush = () => {
    const made = still.length ? layer(still) : null;
    if (made) out.push(made);
    still = [];
  };
  for (const part of parts) {
    if (!part.animation) {
      still.push(part);
      continue;
    }
    flush();
    const made = layer([part]);
    if (made) out.push(made);
  }
  flush();
  return out;
}
