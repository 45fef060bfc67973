// The canvas pictures of the VR world panel and the site map, each with its clickable regions. The
// regions are worked out whether or not the page can draw (a picture is null without a 2D context), so
// choosing works the same either way.
import { readableTextOn } from "../core/utils";
import {
  createVrCanvas, drawCover, drawRoundRect, fitTitleLines, measuringContext, regionFromPixels, roundRectPath, shortenToWidth,
  type VrCanvas, type VrRegion, vrFont, VR_FONT_SHORT, wrapCanvasText,
} from "../vr/toolkit";
import type { VrContentKind } from "./content";

type Measure = Pick<CanvasRenderingContext2D, "measureText"> & { font: string };

/** A measuring context, or an estimate of text widths where the page has none. */
function measurer(font: string): Measure {
  const ctx = measuringContext();
  if (ctx) {
    ctx.font = font;
    return ctx;
  }
  const size = Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 16);
  return { font, measureText: (text: string) => ({ width: Array.from(text).length * size * 0.55 }) as TextMetrics };
}

export interface VrPicture {
  picture: VrCanvas | null;
  width: number;
  height: number;
  regions: VrRegion[];
}

function cross(ctx: CanvasRenderingContext2D, cx: number, cy: number, arm: number, width: number, colour: string): void {
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.lineCap = "round";
  ctx.beginPath();
  ctx.moveTo(cx - arm, cy - arm);
  ctx.lineTo(cx + arm, cy + arm);
  ctx.moveTo(cx + arm, cy - arm);
  ctx.lineTo(cx - arm, cy + arm);
  ctx.stroke();
}

function chevron(ctx: CanvasRenderingContext2D, cx: number, cy: number, half: number, pointsLeft: boolean, width: number, colour: string): void {
  const dx = half * 0.6 * (pointsLeft ? 1 : -1);
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.beginPath();
  ctx.moveTo(cx + dx, cy - half);
  ctx.lineTo(cx - dx, cy);
  ctx.lineTo(cx + dx, cy + half);
  ctx.stroke();
}

// ---- the card -----------------------------------------------------------------------------------

export const CARD = { width: 1240, inset: 60, close: 69, titleLine: 70.8, bodyLine: 56.8, gap: 10.2 } as const;

const BODY_FONT = vrFont(500, 40, VR_FONT_SHORT);
const BODY_MEASURE_FONT = vrFont(600, 40, VR_FONT_SHORT);
const TITLE_FONT = vrFont(800, 60, VR_FONT_SHORT);

export function cardLines(title: string, description: string): { title: string[]; body: string[] } {
  const body = wrapCanvasText(measurer(BODY_MEASURE_FONT), description, CARD.width - 2 * CARD.inset, 7);
  const heading = fitTitleLines(measurer(TITLE_FONT), title, CARD.width - 2 * CARD.inset - CARD.close - 24, 2);
  return { title: heading, body };
}

export function cardHeightPx(titleLines: number, bodyLines: number): number {
  return 120 + titleLines * CARD.titleLine + CARD.gap + bodyLines * CARD.bodyLine;
}

export function buildVrPanelCardTexture(title: string, description: string, accent: string, attached: boolean): VrPicture {
  const lines = cardLines(title, description);
  const width = CARD.width;
  const height = cardHeightPx(lines.title.length, lines.body.length);
  const closeX = width - CARD.inset - CARD.close;
  const regions = [regionFromPixels("close", closeX, 30, CARD.close, CARD.close, width, height)];
  const picture = createVrCanvas(width, height, 2);
  if (picture) {
    const { ctx } = picture;
    const radius = attached ? { tl: 40, tr: 40, br: 0, bl: 0 } : 40;
    drawRoundRect(ctx, 0, 0, width, height, radius, { fill: "rgba(13,19,26,0.92)" });
    ctx.save();
    roundRectPath(ctx, 0, 0, width, height, radius);
    ctx.clip();
    ctx.fillStyle = accent;
    ctx.fillRect(0, 0, 12, height);
    ctx.restore();
    ctx.textBaseline = "top";
    ctx.textAlign = "left";
    ctx.font = TITLE_FONT;
    ctx.fillStyle = "#f5fafb";
    let y = 60;
    for (const line of lines.title) {
      ctx.fillText(line, CARD.inset, y);
      y += CARD.titleLine;
    }
    y += CARD.gap;
    ctx.font = BODY_FONT;
    ctx.fillStyle = "rgba(221,234,236,0.92)";
    for (const line of lines.body) {
      ctx.fillText(line, CARD.inset, y);
      y += CARD.bodyLine;
    }
    drawRoundRect(ctx, closeX, 30, CARD.close, CARD.close, 19.32, { fill: "rgba(255,255,255,0.16)", stroke: "rgba(255,255,255,0.3)", lineWidth: 1.6 });
    cross(ctx, closeX + CARD.close / 2, 30 + CARD.close / 2, 15.18, 3.2, "#ffffff");
  }
  return { picture, width, height, regions };
}

// ---- the loading card ---------------------------------------------------------------------------

export const LOADING = { width: 1240, height: 600 } as const;

/** The bar's fill: the card's accent, or the tour's accent where the card's is too dark to show. */
export function loadingBarColour(accent: string, tourAccent: string): string {
  return readableTextOn(accent) === "#ffffff" ? tourAccent || "#f59e0b" : accent;
}

export function drawLoadingCard(picture: VrCanvas, text: string, fraction: number | null, colour: string, at: number): void {
  const { ctx, width, height } = picture;
  ctx.clearRect(0, 0, width, height);
  drawRoundRect(ctx, 0, 0, width, height, { tl: 0, tr: 0, br: 40, bl: 40 }, { fill: "rgba(13,19,26,0.92)" });
  ctx.font = vrFont(700, 48, VR_FONT_SHORT);
  ctx.fillStyle = "#f5fafb";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(text, width / 2, height * 0.42);
  const barWidth = width * 0.6;
  const x = (width - barWidth) / 2;
  const y = height * 0.58;
  drawRoundRect(ctx, x, y, barWidth, 24, 12, { fill: "rgba(255,255,255,0.14)" });
  ctx.save();
  roundRectPath(ctx, x, y, barWidth, 24, 12);
  ctx.clip();
  ctx.fillStyle = colour;
  if (fraction !== null) {
    ctx.fillRect(x, y, barWidth * Math.max(0, Math.min(1, fraction)), 24);
  } else {
    const stripe = barWidth * 0.35;
    const t = (at % 1200) / 1200;
    ctx.fillRect(x - stripe + t * (barWidth + stripe), y, stripe, 24);
  }
  ctx.restore();
}

// ---- the frame ----------------------------------------------------------------------------------

export interface FrameOptions {
  width: number;
  height: number;
  fullscreen: boolean;
  accent: string;
  hasExplode: boolean;
  exploded: boolean;
  pager: string | null;
  /**
   * What to draw: everything (a model's frame), or the backdrop and the controls apart, for flat
   * content that lies over the backdrop and under its controls.
   */
  layer?: "all" | "backdrop" | "controls";
}

export function buildVrModelBackdropTexture(options: FrameOptions): VrPicture {
  const width = Math.max(64, Math.round(options.width * 900));
  const height = Math.max(64, Math.round(options.height * 900));
  const L = Math.max(14, 52.2);
  const P = 1.1 * L;
  const B = 2 * L;
  const top = 0.85 * P;
  const regions: VrRegion[] = [];
  const region = (name: string, x: number, y: number, w: number, h: number) => regions.push(regionFromPixels(name, x, y, w, h, width, height));
  const labelFont = vrFont(700, L, VR_FONT_SHORT);
  const buttons: Array<{ x: number; y: number; draw: "explode" | "prev" | "next" | "fullscreen" | "close" }> = [];
  let labelX = 0;
  if (options.hasExplode) {
    buttons.push({ x: P, y: top, draw: "explode" });
    region("explode", P, top, B, B);
  } else if (options.pager !== null) {
    buttons.push({ x: P, y: top, draw: "prev" });
    region("prevPage", P, top, B, B);
    labelX = P + B + 0.55 * L;
    const labelWidth = measurer(labelFont).measureText(options.pager).width;
    const nextX = labelX + labelWidth + 0.55 * L;
    buttons.push({ x: nextX, y: top, draw: "next" });
    region("nextPage", nextX, top, B, B);
  }
  buttons.push({ x: width - P - B, y: top, draw: "fullscreen" });
  region("fullscreen", width - P - B, top, B, B);
  const zoomInY = height - P - B;
  const zoomOutY = zoomInY - 0.4 * L - B;
  region("zoomIn", width - P - B, zoomInY, B, B);
  region("zoomOut", width - P - B, zoomOutY, B, B);
  if (options.fullscreen) {
    buttons.push({ x: P, y: height - P - B, draw: "close" });
    region("close", P, height - P - B, B, B);
  }
  const picture = createVrCanvas(width, height, 1);
  if (picture) {
    const { ctx } = picture;
    const layer = options.layer ?? "all";
    const corner = options.fullscreen ? 0 : 0.09 * Math.min(width, height);
    const shape = { tl: 0, tr: 0, br: corner, bl: corner };
    if (layer !== "controls") drawRoundRect(ctx, 0, 0, width, height, shape, { fill: options.fullscreen ? "#000000" : "rgba(13,19,26,0.92)" });
    if (!options.fullscreen && layer !== "controls") {
      ctx.save();
      roundRectPath(ctx, 0, 0, width, height, shape);
      ctx.clip();
      ctx.fillStyle = options.accent;
      ctx.fillRect(0, 0, 9.18, height);
      ctx.fillStyle = "rgba(255,255,255,0.14)";
      ctx.fillRect(0, 0, width, 5.4);
      ctx.restore();
    }
    const ink = "#172026";
    if (layer !== "backdrop") for (const button of buttons) {
      drawRoundRect(ctx, button.x, button.y, B, B, 0.28 * B, { fill: "rgba(255,255,255,0.92)" });
      const cx = button.x + B / 2;
      const cy = button.y + B / 2;
      ctx.strokeStyle = ink;
      ctx.lineWidth = 4.95;
      ctx.lineCap = "round";
      if (button.draw === "explode") {
        const gap = (options.exploded ? 0.1 : 0.22) * B;
        ctx.beginPath();
        for (const dy of [-gap, 0, gap]) {
          ctx.moveTo(cx - 0.24 * B, cy + dy);
          ctx.lineTo(cx + 0.24 * B, cy + dy);
        }
        ctx.stroke();
      } else if (button.draw === "prev" || button.draw === "next") {
        chevron(ctx, cx, cy, 0.22 * B, button.draw === "prev", 4.95, ink);
      } else if (button.draw === "close" || (button.draw === "fullscreen" && options.fullscreen)) {
        cross(ctx, cx, cy, 0.22 * B, 4.95, ink);
      } else {
        const d = 0.24 * B;
        const arm = 0.16 * B;
        ctx.beginPath();
        for (const [sx, sy] of [[-1, -1], [1, -1], [1, 1], [-1, 1]]) {
          ctx.moveTo(cx + sx * d, cy + sy * d - sy * arm);
          ctx.lineTo(cx + sx * d, cy + sy * d);
          ctx.lineTo(cx + sx * d - sx * arm, cy + sy * d);
        }
        ctx.stroke();
      }
    }
    if (options.pager !== null && !options.hasExplode && layer !== "backdrop") {
      ctx.font = labelFont;
      ctx.fillStyle = "#ffffff";
      ctx.textAlign = "left";
      ctx.textBaseline = "middle";
      ctx.fillText(options.pager, labelX, top + B / 2);
    }
    if (layer !== "backdrop") for (const [y, glyph] of [[zoomInY, "+"], [zoomOutY, "\u2212"]] as const) {
      drawRoundRect(ctx, width - P - B, y, B, B, 0.28 * B, { fill: "rgba(255,255,255,0.14)", stroke: "rgba(255,255,255,0.32)", lineWidth: 3.6 });
      ctx.font = vrFont(900, 1.15 * L, VR_FONT_SHORT);
      ctx.fillStyle = "#ffffff";
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillText(glyph, width - P - B / 2, y + B / 2);
    }
  }
  return { picture, width, height, regions };
}

export function loadingKindName(kind: VrContentKind): string {
  return kind === "model" ? "3D model" : kind;
}

export { drawCover, shortenToWidth, measurer };
