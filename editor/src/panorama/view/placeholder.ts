// The generated panorama for a scene without a picture: walls, ceiling and floor in a palette
// chosen by the scene's category, with the scene's name written on the wall.
import { PLACEHOLDER_SHARED as SHARED, placeholderPalette } from "../../../../model";

export function drawPlaceholderPanorama(canvas: HTMLCanvasElement, name: string, category: string | undefined): void {
  const w = 2048;
  const h = 1024;
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  const p = placeholderPalette(category);
  const ceilingEnd = 0.14 * h;
  const floorStart = 0.82 * h;
  const wallHeight = floorStart - ceilingEnd;

  const wall = ctx.createLinearGradient(0, ceilingEnd, 0, floorStart);
  wall.addColorStop(0, p.skyTop);
  wall.addColorStop(0.55, p.horizon);
  wall.addColorStop(1, p.floor);
  ctx.fillStyle = wall;
  ctx.fillRect(0, ceilingEnd, w, wallHeight);

  const panel = w / 8;
  for (let i = 0; i < 8; i++) {
    const x = i * panel;
    ctx.fillStyle = i % 2 === 0 ? SHARED.panelLight : SHARED.panelDark;
    ctx.fillRect(x, ceilingEnd, panel, wallHeight);
    ctx.fillStyle = p.structure;
    ctx.fillRect(x - 3, ceilingEnd, 6, wallHeight);
    if (i % 2 === 0) {
      const width = panel * 0.52;
      const height = wallHeight * 0.3;
      const bottom = floorStart - wallHeight * 0.1;
      ctx.fillStyle = p.accent;
      ctx.beginPath();
      ctx.roundRect(x + (panel - width) / 2, bottom - height, width, height, 10);
      ctx.fill();
    }
  }

  ctx.fillStyle = p.ceiling;
  ctx.fillRect(0, 0, w, ceilingEnd);
  const glow = ctx.createLinearGradient(0, 0, 0, ceilingEnd);
  glow.addColorStop(0, SHARED.ceilingGlowTop);
  glow.addColorStop(1, SHARED.ceilingGlowBottom);
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, w, ceilingEnd);
  ctx.fillStyle = p.ceilingLine;
  for (let i = 0; i <= 16; i++) ctx.fillRect((i * w) / 16 - 1.5, 0, 3, ceilingEnd);
  ctx.fillRect(0, ceilingEnd - 2, w, 4);

  const floorHeight = h - floorStart;
  ctx.fillStyle = p.floorFill;
  ctx.fillRect(0, floorStart, w, floorHeight);
  ctx.fillStyle = p.floorLine;
  for (let i = 0; i <= 16; i++) ctx.fillRect((i * w) / 16 - 1.5, floorStart, 3, floorHeight);
  for (let i = 1; i <= 3; i++) ctx.fillRect(0, floorStart + (i * floorHeight) / 4 - 1, w, 2);
  const shade = ctx.createLinearGradient(0, floorStart, 0, h);
  shade.addColorStop(0, SHARED.floorShadeTop);
  shade.addColorStop(1, SHARED.floorShadeBottom);
  ctx.fillStyle = shade;
  ctx.fillRect(0, floorStart, w, floorHeight);

  const family = SHARED.fontFamily;
  ctx.fillStyle = SHARED.nameText;
  ctx.font = `700 68px ${family}`;
  ctx.fillText(name, 96, ceilingEnd + 96);
  ctx.fillStyle = SHARED.lineText;
  ctx.font = `500 30px ${family}`;
  ctx.fillText(SHARED.line, 100, ceilingEnd + 144);
}
