// The little-planet picture of the welcome preview: each output pixel looks straight down a
// stereographic projection of the panorama. The mapping works on plain pixel arrays so that it
// is the same in tests and in the page.
export const PLANET_SIZE = 420;
export const PLANET_MAX_SOURCE_WIDTH = 1600;

export interface Pixels {
  width: number;
  height: number;
  data: ArrayLike<number>;
}

/** The source pixel (column, row) that output pixel (c, r) of a size × size planet shows. */
export function planetSourcePixel(c: number, r: number, size: number, zoom: number, width: number, height: number): [number, number] {
  const s = 2.4 * (0.6 / 0.28125) * zoom;
  const x = (((c + 0.5) / size) * 2 - 1) * s;
  const y = -(((r + 0.5) / size) * 2 - 1) * s;
  const m = Math.sqrt(x * x + y * y);
  const theta = 2 * Math.atan(m / 2);
  const dx = m === 0 ? 0 : (Math.sin(theta) * x) / m;
  const dy = -Math.cos(theta);
  const dz = m === 0 ? 0 : (-Math.sin(theta) * y) / m;
  const u = (((Math.atan2(dz, dx) / (2 * Math.PI)) % 1) + 1) % 1;
  const v = Math.acos(Math.max(-1, Math.min(1, dy))) / Math.PI;
  const sx = Math.min(width - 1, Math.max(0, Math.floor(u * width)));
  const sy = Math.min(height - 1, Math.max(0, Math.floor(v * height)));
  return [sx, sy];
}

/** RGBA pixels of the planet made from RGBA source pixels. */
export function littlePlanet(source: Pixels, zoom: number, size = PLANET_SIZE): Uint8ClampedArray<ArrayBuffer> {
  const out = new Uint8ClampedArray(new ArrayBuffer(size * size * 4));
  for (let r = 0; r < size; r += 1) {
    for (let c = 0; c < size; c += 1) {
      const [sx, sy] = planetSourcePixel(c, r, size, zoom, source.width, source.height);
      const from = (sy * source.width + sx) * 4;
      const to = (r * size + c) * 4;
      out[to] = source.data[from];
      out[to + 1] = source.data[from + 1];
      out[to + 2] = source.data[from + 2];
      out[to + 3] = 255;
    }
  }
  return out;
}

function loadPicture(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // Pictures of the desktop window come from the file-address scheme, another origin: asked
    // for with CORS, the host allows the editor to read them and the canvas stays readable.
    if (!url.startsWith("data:") && !url.startsWith("blob:")) image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("The picture could not be loaded"));
    image.src = url;
  });
}

let cached: { key: string; result: Promise<string> } | null = null;

/** A JPEG data address of the planet for this picture and zoom; the last one is kept. */
export function planetPicture(url: string, zoom: number): Promise<string> {
  const key = `${zoom}|${url}`;
  if (cached?.key === key) return cached.result;
  const result = loadPicture(url).then((image) => {
    const width = Math.min(PLANET_MAX_SOURCE_WIDTH, image.naturalWidth);
    const height = Math.max(1, Math.round(width / 2));
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    if (!context) throw new Error("No canvas");
    context.drawImage(image, 0, 0, width, height);
    const source = context.getImageData(0, 0, width, height);
    const output = document.createElement("canvas");
    output.width = PLANET_SIZE;
    output.height = PLANET_SIZE;
    const outContext = output.getContext("2d");
    if (!outContext) throw new Error("No canvas");
    const pixels = littlePlanet(source, zoom);
    outContext.putImageData(new ImageData(pixels, PLANET_SIZE, PLANET_SIZE), 0, 0);
    return output.toDataURL("image/jpeg", 0.85);
  });
  cached = { key, result };
  result.catch(() => {
    if (cached?.result === result) cached = null;
  });
  return result;
}
