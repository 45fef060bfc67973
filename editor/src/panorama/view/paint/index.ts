// TEMPORARY stand-in painter (replaced by the real one): boxes and text only.
export interface LayerAnimation { name: string; duration: number; delay: number; originX: number; originY: number; rippleScale: number }
export interface PaintLayer { x: number; y: number; width: number; height: number; draw: (ctx: CanvasRenderingContext2D) => void; animation?: LayerAnimation }
export interface AnchorPicture { width: number; height: number; layers: PaintLayer[]; pending: Promise<void> | null }

export function snapshotAnchors(anchors: readonly HTMLElement[]): AnchorPicture[] {
  const saved = anchors.map((a) => a.style.transform);
  anchors.forEach((a) => (a.style.transform = "none"));
  const out = anchors.map((anchor) => {
    const base = anchor.getBoundingClientRect();
    const items: { x: number; y: number; w: number; h: number; bg: string; text?: string; color: string; font: string }[] = [];
    let minX = 0, minY = 0, maxX = anchor.offsetWidth, maxY = anchor.offsetHeight;
    const visit = (el: Element) => {
      const cs = getComputedStyle(el);
      if (cs.display === "none") return;
      const r = el.getBoundingClientRect();
      const x = r.left - base.left, y = r.top - base.top;
      const text = [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join("").trim();
      items.push({ x, y, w: r.width, h: r.height, bg: cs.backgroundColor, text, color: cs.color, font: `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}` });
      minX = Math.min(minX, x); minY = Math.min(minY, y); maxX = Math.max(maxX, x + r.width); maxY = Math.max(maxY, y + r.height);
      for (const c of el.children) visit(c);
    };
    visit(anchor);
    const x = Math.floor(minX), y = Math.floor(minY);
    return {
      width: anchor.offsetWidth, height: anchor.offsetHeight, pending: null,
      layers: anchor.offsetWidth === 0 ? [] : [{ x, y, width: Math.ceil(maxX - x), height: Math.ceil(maxY - y), draw: (ctx: CanvasRenderingContext2D) => {
        for (const it of items) {
          ctx.fillStyle = it.bg; ctx.fillRect(it.x, it.y, it.w, it.h);
          if (it.text) { ctx.fillStyle = it.color; ctx.font = it.font; ctx.textBaseline = "middle"; ctx.fillText(it.text, it.x, it.y + it.h / 2); }
        }
      } }],
    };
  });
  anchors.forEach((a, i) => (a.style.transform = saved[i]));
  return out;
}
