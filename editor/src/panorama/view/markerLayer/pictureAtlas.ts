// The texture holding every marker picture, sampled by the marker shader. A picture is painted on a
// small canvas of its own size and sent into its place on the texture straight away, so a change to
// one marker sends only that marker's pixels.
import { DataTexture, LinearFilter, NoColorSpace, RGBAFormat, UnsignedByteType, type WebGLRenderer } from "three";
import type { PaintLayer } from "../paint";
import { AtlasPacker, type AtlasSlot } from "./atlasPacker";

/** A painted picture: its place on the atlas and the texture coordinates of what it shows. */
export interface PaintedSlot {
  slot: AtlasSlot;
  u0: number;
  v0: number;
  u1: number;
  v1: number;
}

// A clear pixel around each picture keeps its neighbours out of its edges when it is sampled.
const GUTTER = 1;

export class PictureAtlas {
  readonly texture: DataTexture;
  private readonly scratch: HTMLCanvasElement;
  private readonly context: CanvasRenderingContext2D;
  private readonly packer: AtlasPacker;

  /** `ratio`: atlas pixels per CSS pixel of a picture. */
  constructor(
    readonly size: number,
    readonly ratio: number,
  ) {
    this.scratch = document.createElement("canvas");
    const context = this.scratch.getContext("2d");
    if (!context) throw new Error("No 2D canvas for the marker pictures");
    this.context = context;
    this.packer = new AtlasPacker(size);
    // Storage only: the GPU clears it, and pictures are sent into it one by one.
    this.texture = new DataTexture(null, size, size, RGBAFormat, UnsignedByteType);
    this.texture.source.dataReady = false;
    this.texture.flipY = false;
    this.texture.premultiplyAlpha = true;
    this.texture.generateMipmaps = false;
    this.texture.minFilter = LinearFilter;
    this.texture.magFilter = LinearFilter;
    this.texture.colorSpace = NoColorSpace;
    this.texture.needsUpdate = true;
  }

  /** Paints a layer into a new place and sends it to the GPU; null when the atlas has no room. */
  paint(layer: PaintLayer, renderer: WebGLRenderer): PaintedSlot | null {
    const width = layer.width * this.ratio;
    const height = layer.height * this.ratio;
    const slot = this.packer.allocate(width + 2 * GUTTER, height + 2 * GUTTER);
    if (!slot) return null;
    // A new canvas size clears it; the same size is cleared by hand.
    const canvas = this.scratch;
    if (canvas.width !== slot.width || canvas.height !== slot.height) {
      canvas.width = slot.width;
      canvas.height = slot.height;
    }
    const context = this.context;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, slot.width, slot.height);
    context.save();
    context.beginPath();
    context.rect(GUTTER, GUTTER, slot.width - 2 * GUTTER, slot.height - 2 * GUTTER);
    context.clip();
    context.setTransform(this.ratio, 0, 0, this.ratio, GUTTER - layer.x * this.ratio, GUTTER - layer.y * this.ratio);
    try {
      layer.draw(context);
    } finally {
      context.restore();
    }
    this.send(renderer, slot);
    const x = slot.x + GUTTER;
    const y = slot.y + GUTTER;
    return { slot, u0: x / this.size, v0: y / this.size, u1: (x + width) / this.size, v1: (y + height) / this.size };
  }

  // Straight into the texture's place. (three's own copy reads the pixel storage state back from the
  // GPU, which waits for it: far slower than the copy itself.)
  private send(renderer: WebGLRenderer, slot: AtlasSlot) {
    renderer.initTexture(this.texture);
    const gl = renderer.getContext() as WebGL2RenderingContext;
    const handle = (renderer.properties.get(this.texture) as { __webglTexture?: WebGLTexture }).__webglTexture;
    if (!handle) return;
    renderer.state.bindTexture(gl.TEXTURE_2D, handle);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);
    gl.pixelStorei(gl.UNPACK_SKIP_PIXELS, 0);
    gl.pixelStorei(gl.UNPACK_SKIP_ROWS, 0);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, slot.x, slot.y, gl.RGBA, gl.UNSIGNED_BYTE, this.scratch);
    renderer.state.unbindTexture();
  }

  release(slot: AtlasSlot): void {
    this.packer.release(slot);
  }

  dispose(): void {
    this.texture.dispose();
    this.scratch.width = 0;
    this.scratch.height = 0;
  }
}
