// The VR unit's canvas pictures: the dock, its tiles, the assistant toggle, the title card, the hover
// label and scene preview, and the guided tour's caption card and pointer. Each returns null where no
// canvas can be drawn (the piece then shows nothing, or for icons its label only).
import {
  createVrCanvas, drawCover, drawInsetPanel, drawRoundRect, loadCanvasImage, shortenToWidth, svgDataAddress,
  type VrCanvas, VR_FONT, vrFont, wrapCanvasText,
} from "./toolkit";
import { VR_AI_TOGGLE_COLORS, type AssistantState, vrMenuIconSvg, type VrMenuIcon } from "./icons";

const iconCache = new Map<string, Promise<HTMLImageElement | null>>();
function icon(name: VrMenuIcon, colour: string): Promise<HTMLImageElement | null> {
  const key = `${name}:${colour}`;
  let made = iconCache.get(key);
  if (!made) {
    made = loadCanvasImage(svgDataAddress(vrMenuIconSvg(name, colour)));
    iconCache.set(key, made);
  }
  return made;
}

export function dockBackground(width: number, height: number): VrCanvas | null {
  const h = 200;
  const w = Math.round((200 * width) / height);
  const made = createVrCanvas(w, h);
  if (!made) return null;
  const { ctx } = made;
  drawInsetPanel(ctx, w, h, 3, 64, { fill: "rgba(10,12,16,0.82)", stroke: "rgba(255,255,255,0.18)", lineWidth: 3 });
  const sheen = ctx.createLinearGradient(0, 3, 0, 110);
  sheen.addColorStop(0, "rgba(255,255,255,0.10)");
  sheen.addColorStop(1, "rgba(255,255,255,0)");
  ctx.save();
  drawInsetPanel(ctx, w, h, 3, 64, {});
  ctx.clip();
  ctx.fillStyle = sheen;
  ctx.fillRect(0, 0, w, 110);
  ctx.restore();
  return made;
}

export interface TilePictureSpec {
  icon: VrMenuIcon;
  label: string;
  danger: boolean;
  pointed: boolean;
  accent: string;
}

export async function dockTilePicture(choice: TilePictureSpec): Promise<VrCanvas | null> {
  const made = createVrCanvas(256, 256);
  if (!made) return null;
  const { ctx } = made;
  const dark = choice.pointed && !choice.danger;
  if (choice.pointed) drawInsetPanel(ctx, 256, 256, 6, 58, { fill: choice.danger ? "#dc2626" : choice.accent });
  else drawInsetPanel(ctx, 256, 256, 6, 58, { fill: "rgba(255,255,255,0.07)", stroke: "rgba(255,255,255,0.10)", lineWidth: 3 });
  const image = await icon(choice.icon, dark ? "#111111" : "#ffffff");
  if (image) ctx.drawImage(image, 84, 48, 88, 88);
  ctx.font = vrFont(700, 40);
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillStyle = dark ? "#111111" : "rgba(255,255,255,0.9)";
  ctx.fillText(shortenToWidth(ctx, choice.label, 236), 128, 190);
  return made;
}

export async function assistantPicture(state: AssistantState): Promise<VrCanvas | null> {
  const made = createVrCanvas(220, 220);
  if (!made) return null;
  const { ctx } = made;
  ctx.beginPath();
  ctx.arc(110, 110, 100, 0, Math.PI * 2);
  ctx.fillStyle = VR_AI_TOGGLE_COLORS[state];
  ctx.fill();
  ctx.lineWidth = 8;
  ctx.strokeStyle = "#ffffff";
  ctx.stroke();
  const image = await icon("assistant", "#ffffff");
  const size = 220 * 0.42;
  if (image) ctx.drawImage(image, 110 - size / 2, 110 - size / 2, size, size);
  return made;
}

const TITLE_MAX = 1520;

export function titleCardPicture(kicker: string, title: string, accent: string): VrCanvas | null {
  const probe = createVrCanvas(1, 1);
  if (!probe) return null;
  const titleFont = vrFont(800, 80);
  const kickerFont = vrFont(800, 30);
  probe.ctx.font = titleFont;
  const titleWidth = probe.ctx.measureText(title).width;
  probe.ctx.font = kickerFont;
  const upper = kicker.toUpperCase();
  const kickerWidth = upper ? probe.ctx.measureText(upper).width : 0;
  const w = Math.ceil(Math.max(Math.min(titleWidth, TITLE_MAX), kickerWidth) + 160);
  const h = upper ? 256 : 200;
  // Sizes above are in picture pixels of the 2x card; the canvas is that size.
  const made = createVrCanvas(w, h);
  if (!made) return null;
  const { ctx } = made;
  drawInsetPanel(ctx, w, h, 2, h / 2.4, { fill: "rgba(10,12,16,0.78)", stroke: "rgba(255,255,255,0.16)", lineWidth: 4 });
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  if (upper) {
    ctx.font = kickerFont;
    ctx.fillStyle = accent;
    ctx.fillText(upper, w / 2, 76);
  }
  ctx.font = titleFont;
  ctx.fillStyle = "#ffffff";
  ctx.fillText(shortenToWidth(ctx, title, TITLE_MAX), w / 2, upper ? 164 : 104);
  return made;
}

export function nameLabelPicture(text: string): VrCanvas | null {
  const probe = createVrCanvas(1, 1);
  if (!probe) return null;
  const font = vrFont(800, 30, "Inter, Arial, sans-serif");
  probe.ctx.font = font;
  const w = Math.ceil(probe.ctx.measureText(text).width + 44);
  const h = Math.ceil(30 * 1.3 + 32);
  const made = createVrCanvas(w, h);
  if (!made) return null;
  const { ctx } = made;
  drawRoundRect(ctx, 0, 0, w, h, h / 2, { fill: "rgba(255,255,255,0.96)" });
  ctx.font = font;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillStyle = "#172026";
  ctx.fillText(text, w / 2, h / 2);
  return made;
}

export async function scenePreviewPicture(sceneName: string, thumbnail: string): Promise<VrCanvas | null> {
  const W = 440;
  const pictureH = Math.round((416 * 9) / 16);
  const H = pictureH + 24 + 44;
  const made = createVrCanvas(W, H, 2);
  if (!made) return null;
  const { ctx } = made;
  drawInsetPanel(ctx, W, H, 1, 16, { fill: "rgba(14,18,22,0.94)", stroke: "rgba(255,255,255,0.22)", lineWidth: 2 });
  drawRoundRect(ctx, 12, 12, W - 24, pictureH, 10, { fill: "#2a3038" });
  const image = thumbnail ? await loadCanvasImage(thumbnail) : null;
  if (image) {
    ctx.save();
    drawRoundRect(ctx, 12, 12, W - 24, pictureH, 10, {});
    ctx.clip();
    drawCover(ctx, image, 12, 12, W - 24, pictureH);
    ctx.restore();
  }
  const lineY = 12 + pictureH + 24 + 10;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.font = vrFont(600, 20);
  ctx.fillStyle = "rgba(255,255,255,0.65)";
  const goTo = "Go to";
  ctx.fillText(goTo, 16, lineY);
  const after = 16 + ctx.measureText(goTo).width + 8;
  ctx.font = vrFont(800, 21);
  ctx.fillStyle = "#ffffff";
  ctx.fillText(shortenToWidth(ctx, sceneName, W - after - 16), after, lineY);
  return made;
}

export interface GuideCardSpec {
  stopNumber: number;
  stopCount: number;
  sceneName: string;
  caption: string;
  accent: string;
}

export function guideCardPicture(choice: GuideCardSpec): VrCanvas | null {
  const W = 1240;
  const inset = 60;
  const probe = createVrCanvas(1, 1);
  if (!probe) return null;
  probe.ctx.font = vrFont(500, 46);
  const lines = choice.caption.trim() ? wrapCanvasText(probe.ctx, choice.caption, W - 2 * inset, 4) : [];
  const H = 2 * inset + 136 + lines.length * 66 + (lines.length > 0 ? 12 : 0);
  const made = createVrCanvas(W, H);
  if (!made) return null;
  const { ctx } = made;
  drawInsetPanel(ctx, W, H, 2, 52, { fill: "rgba(10,12,16,0.86)", stroke: "rgba(255,255,255,0.16)", lineWidth: 4 });
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  ctx.font = vrFont(800, 32);
  ctx.fillStyle = choice.accent;
  ctx.fillText(`GUIDED TOUR · ${choice.stopNumber} / ${choice.stopCount}`, inset, 80);
  ctx.font = vrFont(800, 60);
  ctx.fillStyle = "#ffffff";
  ctx.fillText(shortenToWidth(ctx, choice.sceneName || "Scene", W - 2 * inset), inset, 156);
  ctx.font = vrFont(500, 46);
  ctx.fillStyle = "rgba(255,255,255,0.86)";
  lines.forEach((line, index) => ctx.fillText(line, inset, 240 + index * 66));
  return made;
}

export function lookThisWayPicture(side: "left" | "right", accent: string): VrCanvas | null {
  const W = 600;
  const H = 152;
  const made = createVrCanvas(W, H);
  if (!made) return null;
  const { ctx } = made;
  drawInsetPanel(ctx, W, H, 2, 74, { fill: "rgba(10,12,16,0.82)", stroke: "rgba(255,255,255,0.18)", lineWidth: 4 });
  const cx = side === "right" ? W - 92 : 92;
  const cy = H / 2;
  ctx.beginPath();
  ctx.arc(cx, cy, 48, 0, Math.PI * 2);
  ctx.fillStyle = accent;
  ctx.fill();
  const d = side === "right" ? 1 : -1;
  ctx.beginPath();
  ctx.moveTo(cx - 8 * d, cy - 18);
  ctx.lineTo(cx + 10 * d, cy);
  ctx.lineTo(cx - 8 * d, cy + 18);
  ctx.strokeStyle = "#111111";
  ctx.lineWidth = 8;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.stroke();
  ctx.font = vrFont(800, 44);
  ctx.fillStyle = "#ffffff";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  const textStart = side === "right" ? 0 : 184;
  const textEnd = side === "right" ? W - 184 : W;
  ctx.fillText("Look this way", (textStart + textEnd) / 2, cy);
  return made;
}

export { VR_FONT };
