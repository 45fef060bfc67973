// The generated panorama for a scene without a picture: walls, ceiling and floor in a palette
// chosen by the scene's category, with the scene's name written on the wall.
interface Palette {
  skyTop: string;
  horizon: string;
  floor: string;
  structure: string;
  accent: string;
  ceiling: string;
  ceilingLine: string;
  floorFill: string;
  floorLine: string;
}

const OPERATIONS: Palette = {
  skyTop: "#6f8ea3", horizon: "#d8dad4", floor: "#7a8179", structure: "rgba(37, 54, 64, 0.55)", accent: "rgba(245, 158, 11, 0.42)",
  ceiling: "#3c4c53", ceilingLine: "rgba(255, 255, 255, 0.16)", floorFill: "#2b2f2c", floorLine: "rgba(255, 255, 255, 0.1)",
};
const RETAIL: Palette = {
  skyTop: "#8a7ba0", horizon: "#efe7ee", floor: "#7a7085", structure: "rgba(76, 29, 149, 0.32)", accent: "rgba(236, 72, 153, 0.36)",
  ceiling: "#4a3f57", ceilingLine: "rgba(255, 255, 255, 0.18)", floorFill: "#302a38", floorLine: "rgba(255, 255, 255, 0.12)",
};
const OTHER: Palette = {
  skyTop: "#5f8999", horizon: "#d3ded4", floor: "#77836f", structure: "rgba(23, 32, 38, 0.5)", accent: "rgba(15, 118, 110, 0.42)",
  ceiling: "#324841", ceilingLine: "rgba(255, 255, 255, 0.16)", floorFill: "#252e28", floorLine: "rgba(255, 255, 255, 0.1)",
};

export function placeholderPalette(category: string | undefined): Palette {
  const key = (category ?? "").toLowerCase();
  if (key === "operations" || key === "quality") return OPERATIONS;
  if (key === "retail" || key === "sales") return RETAIL;
  return OTHER;
}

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
    ctx.fillStyle = i % 2 === 0 ? "rgba(255, 255, 255, 0.05)" : "rgba(0, 0, 0, 0.06)";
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
  glow.addColorStop(0, "rgba(255, 255, 255, 0.4)");
  glow.addColorStop(1, "rgba(255, 255, 255, 0)");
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
  shade.addColorStop(0, "rgba(0, 0, 0, 0)");
  shade.addColorStop(1, "rgba(0, 0, 0, 0.45)");
  ctx.fillStyle = shade;
  ctx.fillRect(0, floorStart, w, floorHeight);

  const family = "Segoe UI, Arial, sans-serif";
  ctx.fillStyle = "rgba(255, 255, 255, 0.9)";
  ctx.font = `700 68px ${family}`;
  ctx.fillText(name, 96, ceilingEnd + 96);
  ctx.fillStyle = "rgba(255, 255, 255, 0.72)";
  ctx.font = `500 30px ${family}`;
  ctx.fillText("Generated 360 preview texture", 100, ceilingEnd + 144);
}
