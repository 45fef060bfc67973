// Canvas pictures for hotspot meshes: the marker disc, the landmark card, wall text and the chevrons.
import type * as ThreeModule from "three";
import { roundRectPath } from "../core/canvasText";

type Three = typeof ThreeModule;
type Context = CanvasRenderingContext2D;

function canvas(width: number, height: number): { canvas: HTMLCanvasElement; ctx: Context } | null {
  const node = document.createElement("canvas");
  node.width = Math.max(1, Math.round(width));
  node.height = Math.max(1, Math.round(height));
  let ctx: Context | null = null;
  try {
    ctx = node.getContext("2d");
  } catch {
    ctx = null;
  }
  return ctx ? { canvas: node, ctx } : null;
}

function texture(THREE: Three, source: HTMLCanvasElement, anisotropy = 1): ThreeModule.CanvasTexture {
  const made = new THREE.CanvasTexture(source);
  made.colorSpace = THREE.SRGBColorSpace;
  made.anisotropy = anisotropy;
  made.needsUpdate = true;
  return made;
}

/** A picture, or null when it cannot be loaded (the caller then draws without it). */
export function loadImage(address: string): Promise<HTMLImageElement | null> {
  if (!address) return Promise.resolve(null);
  return new Promise((resolve) => {
    const image = new Image();
    if (!/^(data|blob):/i.test(address) && window.location.protocol !== "file:") image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = address;
  });
}

export function svgAddress(markup: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(markup.replace("<svg ", '<svg xmlns="http://www.w3.org/2000/svg" '))}`;
}

export function markerShapePath(ctx: Pick<Context, "beginPath" | "moveTo" | "lineTo" | "arcTo" | "closePath" | "arc">, shape: string, cx: number, cy: number, r: number): void {
  if (shape === "diamond") {
    ctx.beginPath();
    ctx.moveTo(cx, cy - r);
    ctx.lineTo(cx + r, cy);
    ctx.lineTo(cx, cy + r);
    ctx.lineTo(cx - r, cy);
    ctx.closePath();
  } else if (shape === "square") {
    const half = 0.7 * r;
    roundRectPath(ctx, cx - half, cy - half, 2 * half, 2 * half, 0.3 * half);
  } else {
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, Math.PI * 2);
    ctx.closePath();
  }
}

function drawCover(ctx: Context, image: HTMLImageElement, x: number, y: number, w: number, h: number): void {
  const scale = Math.max(w / (image.naturalWidth || w), h / (image.naturalHeight || h));
  const dw = (image.naturalWidth || w) * scale;
  const dh = (image.naturalHeight || h) * scale;
  ctx.drawImage(image, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh);
}

export interface SpriteSpec {
  shape: string;
  colour: string;
  picture: string;
  /** White icon markup, drawn when there is no picture. */
  icon: string;
}

export async function createHotspotSpriteTexture(THREE: Three, sprite: SpriteSpec): Promise<ThreeModule.CanvasTexture | null> {
  const made = canvas(256, 256);
  if (!made) return null;
  const { ctx } = made;
  const c = 128;
  const r = 118;
  ctx.lineJoin = "round";
  markerShapePath(ctx, sprite.shape, c, c, r);
  if (sprite.shape === "ring") {
    ctx.fillStyle = "rgba(10,12,16,0.45)";
    ctx.fill();
    ctx.strokeStyle = sprite.colour;
    ctx.lineWidth = 22;
    ctx.stroke();
    markerShapePath(ctx, sprite.shape, c, c, 122);
  } else {
    ctx.fillStyle = sprite.colour;
    ctx.fill();
  }
  ctx.strokeStyle = "#ffffff";
  ctx.lineWidth = 9;
  ctx.stroke();
  const picture = await loadImage(sprite.picture);
  if (picture) {
    ctx.save();
    markerShapePath(ctx, sprite.shape, c, c, 114);
    ctx.clip();
    drawCover(ctx, picture, c - r, c - r, 2 * r, 2 * r);
    ctx.restore();
    markerShapePath(ctx, sprite.shape, c, c, r);
    ctx.stroke();
  } else if (!sprite.picture) {
    const icon = await loadImage(svgAddress(sprite.icon));
    const side = 256 * 0.52;
    if (icon) ctx.drawImage(icon, c - side / 2, c - side / 2, side, side);
  }
  return texture(THREE, made.canvas);
}

export interface LandmarkSpec {
  title: string;
  subtitle: string;
  card: string;
  ink: string;
  pole: number;
  picture: string;
  /** Icon markup in the ink colour. */
  icon: string;
}

export interface LandmarkPicture {
  texture: ThreeModule.CanvasTexture;
  /** Logical size and the pin's centre, in logical pixels. */
  width: number;
  height: number;
  pinY: number;
}

const LANDMARK_SCALE = 3;

export async function createLandmarkTexture(THREE: Three, sprite: LandmarkSpec): Promise<LandmarkPicture | null> {
  const measure = canvas(2, 2);
  if (!measure) return null;
  measure.ctx.font = "800 15px Inter, Arial, sans-serif";
  const titleWidth = measure.ctx.measureText(sprite.title).width;
  measure.ctx.font = "700 13px Inter, Arial, sans-serif";
  const subtitleWidth = sprite.subtitle ? measure.ctx.measureText(sprite.subtitle).width : 0;
  const textWidth = Math.ceil(Math.max(titleWidth, subtitleWidth)) + 28;
  const width = 52 + 4 + textWidth + 8;
  const height = 52 + sprite.pole + 16;
  const made = canvas(width * LANDMARK_SCALE, height * LANDMARK_SCALE);
  if (!made) return null;
  const { ctx } = made;
  ctx.scale(LANDMARK_SCALE, LANDMARK_SCALE);
  const boxes: Array<[number, number]> = [[4, 52], [4 + 52 + 4, textWidth]];
  for (const [x, w] of boxes) {
    ctx.save();
    ctx.shadowColor = "rgba(0,0,0,0.35)";
    ctx.shadowBlur = 6 * LANDMARK_SCALE;
    roundRectPath(ctx, x, 2, w, 52, 5);
    ctx.fillStyle = sprite.card;
    ctx.fill();
    ctx.restore();
    roundRectPath(ctx, x, 2, w, 52, 5);
    ctx.strokeStyle = "rgba(255,255,255,0.75)";
    ctx.lineWidth = 1.5;
    ctx.stroke();
  }
  const textX = 4 + 52 + 4 + 14;
  ctx.fillStyle = sprite.ink;
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  ctx.font = "800 15px Inter, Arial, sans-serif";
  ctx.fillText(sprite.title, textX, sprite.subtitle ? 19 : 28);
  if (sprite.subtitle) {
    ctx.globalAlpha = 0.5;
    ctx.fillRect(textX, 28, textWidth - 28, 1);
    ctx.globalAlpha = 1;
    ctx.font = "700 13px Inter, Arial, sans-serif";
    ctx.fillText(sprite.subtitle, textX, 41);
  }
  const centre = width / 2;
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(centre - 1.5, 54, 3, sprite.pole);
  const pinY = 54 + sprite.pole;
  ctx.beginPath();
  ctx.arc(centre, pinY, 6, 0, Math.PI * 2);
  ctx.fill();
  ctx.beginPath();
  ctx.arc(centre, pinY, 3, 0, Math.PI * 2);
  ctx.fillStyle = sprite.card;
  ctx.fill();
  const picture = await loadImage(sprite.picture);
  if (picture) {
    ctx.save();
    roundRectPath(ctx, 8, 6, 44, 44, 4);
    ctx.clip();
    drawCover(ctx, picture, 8, 6, 44, 44);
    ctx.restore();
  } else if (!sprite.picture) {
    const icon = await loadImage(svgAddress(sprite.icon));
    if (icon) ctx.drawImage(icon, 16, 14, 28, 28);
  }
  return { texture: texture(THREE, made.canvas), width, height, pinY };
}

export interface WallTextSpec {
  text: string;
  subtitle: string;
  size: number;
  regular: boolean;
  colour: string;
  background: string | null;
  backgroundOpacity: number;
}

export interface CanvasSize {
  width: number;
  height: number;
  /** Drawing scale: below 1 when the picture had to shrink to fit the renderer's texture limit. */
  scale: number;
}

/** The wall-text canvas for measured text widths, at most the renderer's texture size on each side. */
export function wallTextCanvasSize(textWidth: number, subtitleWidth: number, F: number, gap: number, maxTextureSize: number): CanvasSize {
  const width = Math.max(2, Math.ceil(Math.max(textWidth, subtitleWidth) + 0.6 * F));
  const height = Math.max(2, Math.ceil(1.05 * F + gap + 0.35 * F));
  const limit = Math.max(2, Math.floor(maxTextureSize));
  const scale = Math.min(1, limit / width, limit / height);
  return {
    width: Math.max(2, Math.min(limit, Math.floor(width * scale))),
    height: Math.max(2, Math.min(limit, Math.floor(height * scale))),
    scale,
  };
}

export function createWallTextTexture(THREE: Three, sprite: WallTextSpec, maxTextureSize: number): { texture: ThreeModule.CanvasTexture; aspect: number } | null {
  const F = sprite.size * 4;
  const S = Math.round(F * 0.46);
  const mainFont = `${sprite.regular ? "600" : "900"} ${F}px Inter, Arial, sans-serif`;
  const subFont = `500 ${S}px Inter, Arial, sans-serif`;
  const gap = sprite.subtitle ? 1.35 * S : 0;
  const measure = canvas(2, 2);
  if (!measure) return null;
  measure.ctx.font = mainFont;
  const textWidth = measure.ctx.measureText(sprite.text).width;
  measure.ctx.font = subFont;
  const subtitleWidth = sprite.subtitle ? measure.ctx.measureText(sprite.subtitle).width : 0;
  const size = wallTextCanvasSize(textWidth, subtitleWidth, F, gap, maxTextureSize);
  const made = canvas(size.width, size.height);
  if (!made) return null;
  const { ctx } = made;
  ctx.scale(size.scale, size.scale);
  const width = size.width / size.scale;
  const height = size.height / size.scale;
  if (sprite.background) {
    ctx.globalAlpha = sprite.backgroundOpacity;
    roundRectPath(ctx, 0, 0, width, height, 0.2 * F);
    ctx.fillStyle = sprite.background;
    ctx.fill();
    ctx.globalAlpha = 1;
  }
  ctx.textAlign = "center";
  ctx.textBaseline = "alphabetic";
  ctx.shadowColor = "rgba(0,0,0,.55)";
  ctx.shadowBlur = 0.12 * F * size.scale;
  ctx.font = mainFont;
  ctx.fillStyle = sprite.colour;
  ctx.fillText(sprite.text, width / 2, 0.92 * F);
  if (sprite.subtitle) {
    ctx.shadowBlur = 0.16 * S * size.scale;
    ctx.font = subFont;
    ctx.fillStyle = "#ffffff";
    ctx.fillText(sprite.subtitle, width / 2, 0.92 * F + gap);
  }
  return { texture: texture(THREE, made.canvas), aspect: size.width / size.height };
}

function chevronPath(ctx: Context, points: Array<[number, number]>): void {
  ctx.beginPath();
  ctx.moveTo(points[0][0], points[0][1]);
  for (const [x, y] of points.slice(1)) ctx.lineTo(x, y);
}

/** Shared pictures live for the page's life: arrows of one colour all show the same one. */
const shared = new Map<string, ThreeModule.CanvasTexture | null>();

export function isSharedPicture(map: unknown): boolean {
  for (const value of shared.values()) if (value !== null && value === map) return true;
  return false;
}

export function standingChevronTexture(THREE: Three): ThreeModule.CanvasTexture | null {
  const key = "standing";
  if (!shared.has(key)) {
    const made = canvas(256, 128);
    if (made) {
      const { ctx } = made;
      ctx.lineCap = "round";
      ctx.lineJoin = "round";
      ctx.shadowColor = "rgba(0,0,0,0.6)";
      ctx.shadowBlur = 10;
      ctx.strokeStyle = "#ffffff";
      ctx.lineWidth = 26;
      chevronPath(ctx, [[56, 100], [128, 30], [200, 100]]);
      ctx.stroke();
    }
    shared.set(key, made ? texture(THREE, made.canvas) : null);
  }
  return shared.get(key) ?? null;
}

export function floorChevronTexture(THREE: Three, colour: string): ThreeModule.CanvasTexture | null {
  const key = `floor:${colour.toLowerCase()}`;
  if (!shared.has(key)) {
    const made = canvas(256, 150);
    if (made) {
      const { ctx } = made;
      const path: Array<[number, number]> = [[44, 118], [128, 36], [212, 118]];
      ctx.lineCap = "round";
      ctx.lineJoin = "round";
      ctx.save();
      ctx.shadowColor = "rgba(0,0,0,0.5)";
      ctx.shadowBlur = 16;
      ctx.shadowOffsetY = 4;
      ctx.strokeStyle = "#ffffff";
      ctx.lineWidth = 46;
      chevronPath(ctx, path);
      ctx.stroke();
      ctx.restore();
      ctx.strokeStyle = colour;
      ctx.lineWidth = 28;
      chevronPath(ctx, path);
      ctx.stroke();
    }
    shared.set(key, made ? texture(THREE, made.canvas, 4) : null);
  }
  return shared.get(key) ?? null;
}
