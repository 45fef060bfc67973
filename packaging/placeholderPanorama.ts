// The generated stand-in room for scenes without a panorama: which scenes need one, the asset that
// carries it, and the room drawn into plain RGBA pixels for the command-line packager, which has no
// canvas (the same walls, ceiling and floor as the editor's canvas, without the lettering).
import { PLACEHOLDER_SHARED as SHARED, placeholderPalette, type Asset, type Scene, type TourProject } from "../model";

export const PLACEHOLDER_WIDTH = 2048;
export const PLACEHOLDER_HEIGHT = 1024;
export const PLACEHOLDER_ASSET_PREFIX = "asset-panorama-generated-";

type Rgba = [number, number, number, number];

function parseColour(colour: string): Rgba {
  if (colour.startsWith("#")) {
    const value = parseInt(colour.slice(1), 16);
    return [(value >> 16) & 255, (value >> 8) & 255, value & 255, 1];
  }
  const [r, g, b, a] = colour.replace(/[^0-9.,]/g, "").split(",").map(Number);
  return [r, g, b, a ?? 1];
}

function mix(a: Rgba, b: Rgba, t: number): Rgba {
  return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t];
}

/** An opaque RGBA picture painted with source-over blending. */
class Picture {
  readonly data: Uint8Array;
  constructor(readonly width: number, readonly height: number) {
    this.data = new Uint8Array(width * height * 4).fill(255);
  }

  /** Paints the rectangle [x0, x1) x [y0, y1), clipped to the picture, with a colour per row. */
  fill(x0: number, y0: number, x1: number, y1: number, colourAt: (y: number) => Rgba, inside?: (x: number, y: number) => boolean): void {
    const left = Math.max(0, Math.round(x0));
    const right = Math.min(this.width, Math.round(x1));
    const top = Math.max(0, Math.round(y0));
    const bottom = Math.min(this.height, Math.round(y1));
    for (let y = top; y < bottom; y += 1) {
      const [r, g, b, a] = colourAt(y + 0.5);
      for (let x = left; x < right; x += 1) {
        if (inside && !inside(x + 0.5, y + 0.5)) continue;
        const i = (y * this.width + x) * 4;
        this.data[i] += (r - this.data[i]) * a;
        this.data[i + 1] += (g - this.data[i + 1]) * a;
        this.data[i + 2] += (b - this.data[i + 2]) * a;
      }
    }
  }
}

/** A vertical gradient between the rows from and to, through the given stops (offset, colour). */
function gradient(from: number, to: number, stops: Array<[number, string]>): (y: number) => Rgba {
  const parsed = stops.map(([offset, colour]) => [offset, parseColour(colour)] as const);
  return (y) => {
    const t = Math.min(1, Math.max(0, (y - from) / (to - from)));
    for (let i = 1; i < parsed.length; i += 1) {
      const [o0, c0] = parsed[i - 1];
      const [o1, c1] = parsed[i];
      if (t <= o1) return mix(c0, c1, o1 === o0 ? 1 : (t - o0) / (o1 - o0));
    }
    return parsed[parsed.length - 1][1];
  };
}

function plain(colour: string): () => Rgba {
  const parsed = parseColour(colour);
  return () => parsed;
}

function insideRoundedRect(x0: number, y0: number, x1: number, y1: number, radius: number): (x: number, y: number) => boolean {
  return (x, y) => {
    const dx = Math.max(x0 + radius - x, 0, x - (x1 - radius));
    const dy = Math.max(y0 + radius - y, 0, y - (y1 - radius));
    return dx * dx + dy * dy <= radius * radius;
  };
}

/**
 * The stand-in room: walls in eight panels with accent boards, a lined ceiling and floor, coloured
 * by the scene's category. The scene's name is not lettered in (no fonts here); the player's header shows it.
 */
export function drawPlaceholderPanorama(category: unknown, width = PLACEHOLDER_WIDTH, height = PLACEHOLDER_HEIGHT): Picture {
  const palette = placeholderPalette(category);
  const picture = new Picture(width, height);
  const wallTop = 0.14 * height;
  const wallBottom = 0.82 * height;
  const wallHeight = wallBottom - wallTop;

  picture.fill(0, wallTop, width, wallBottom, gradient(wallTop, wallBottom, [[0, palette.skyTop], [0.55, palette.horizon], [1, palette.floor]]));
  const panel = width / 8;
  for (let i = 0; i < 8; i += 1) {
    const left = i * panel;
    picture.fill(left, wallTop, left + panel, wallBottom, plain(i % 2 === 0 ? SHARED.panelLight : SHARED.panelDark));
    picture.fill(left - 3, wallTop, left + 3, wallBottom, plain(palette.structure));
    if (i % 2 === 0) {
      const boardWidth = 0.52 * panel;
      const boardBottom = wallBottom - 0.1 * wallHeight;
      const boardTop = boardBottom - 0.3 * wallHeight;
      const x0 = left + (panel - boardWidth) / 2;
      picture.fill(x0, boardTop, x0 + boardWidth, boardBottom, plain(palette.accent), insideRoundedRect(x0, boardTop, x0 + boardWidth, boardBottom, 10));
    }
  }

  picture.fill(0, 0, width, wallTop, plain(palette.ceiling));
  picture.fill(0, 0, width, wallTop, gradient(0, wallTop, [[0, SHARED.ceilingGlowTop], [1, SHARED.ceilingGlowBottom]]));
  for (let k = 0; k <= 16; k += 1) picture.fill((k * width) / 16 - 1.5, 0, (k * width) / 16 + 1.5, wallTop, plain(palette.ceilingLine));
  picture.fill(0, wallTop - 2, width, wallTop + 2, plain(palette.ceilingLine));

  picture.fill(0, wallBottom, width, height, plain(palette.floorFill));
  for (let k = 0; k <= 16; k += 1) picture.fill((k * width) / 16 - 1.5, wallBottom, (k * width) / 16 + 1.5, height, plain(palette.floorLine));
  const floorHeight = height - wallBottom;
  for (let k = 1; k <= 3; k += 1) {
    const y = wallBottom + (k * floorHeight) / 4;
    picture.fill(0, y - 1, width, y + 1, plain(palette.floorLine));
  }
  picture.fill(0, wallBottom, width, height, gradient(wallBottom, height, [[0, SHARED.floorShadeTop], [1, SHARED.floorShadeBottom]]));
  return picture;
}

/** Whether a scene shows the stand-in room: its panorama is missing or has no size, data or address. */
export function needsPlaceholderPanorama(project: Pick<TourProject, "assets">, scene: Pick<Scene, "panoramaAssetId">): boolean {
  const asset = project.assets.find((a) => a.id === scene.panoramaAssetId);
  return !asset || (asset.sizeBytes === undefined && !asset.dataUrl && !asset.objectUrl);
}

/** The bytes of a stand-in room: a JPEG data address, or a file already written (the desktop host's). */
export type PlaceholderPicture = string | { filePath: string; sizeBytes: number };

/**
 * A copy of the project in which every scene that needs one gets a generated panorama asset of its
 * own, with the picture `room` gives for that scene (a `data:image/jpeg;base64,` address or a file).
 */
export function withPlaceholderPanoramas(project: TourProject, room: (scene: Scene) => PlaceholderPicture): TourProject {
  const added: Asset[] = [];
  const scenes = project.scenes.map((scene) => {
    if (!needsPlaceholderPanorama(project, scene)) return scene;
    const id = `${PLACEHOLDER_ASSET_PREFIX}${scene.id}`;
    const picture = room(scene);
    const bytes =
      typeof picture === "string"
        ? { dataUrl: picture, sizeBytes: Math.round((picture.slice(picture.indexOf(",") + 1).length * 3) / 4) }
        : { filePath: picture.filePath, sizeBytes: picture.sizeBytes };
    added.push({
      id,
      name: `${scene.name || "Scene"} (generated).jpg`,
      kind: "panorama",
      relativePath: `assets/${id}.jpg`,
      ...bytes,
      mimeType: "image/jpeg",
    });
    return { ...scene, panoramaAssetId: id };
  });
  if (added.length === 0) return project;
  const ids = new Set(added.map((a) => a.id));
  return { ...project, scenes, assets: [...project.assets.filter((a) => !ids.has(a.id)), ...added] };
}
