// Uploads still panorama textures to the GPU a strip at a time (see stripUpload.ts): the texture's
// storage is made empty, then one strip is copied in per frame from the decoded picture, each only once
// the GPU has finished with the one before (a fence), so the GPU process is never handed a backlog.
// The texture stays off the spheres until its last strip is in; then the decoded copy is let go.
import type * as ThreeModule from "three";
import type { Three } from "./modules";
import { StripSchedule } from "./stripUpload";

type Picture = TexImageSource & { width: number; height: number };

interface Upload {
  texture: ThreeModule.Texture;
  picture: Picture;
  /** Stands for the picture as the source of the strip copies; never uploaded itself. */
  source: ThreeModule.Texture;
  done: Promise<boolean>;
  settle(whole: boolean): void;
}

export interface TextureStrips {
  /** Whether this renderer can take pictures in strips (WebGL2 with fences). */
  available(): boolean;
  /**
   * Puts a still picture's texture on the GPU in strips; resolves true once it is whole, false when it
   * was called off (the texture released, the context lost), the texture then as it was before. `urgent`
   * is for a picture someone waits to show: it goes before pictures uploaded ahead of need. Null when
   * strips do not apply: no fences, a lost context, or no decoded picture (one already on the GPU).
   */
  upload(texture: ThreeModule.Texture, urgent: boolean): Promise<boolean> | null;
  isUploading(texture: ThreeModule.Texture): boolean;
  /** Calls off a texture's strips (it keeps its decoded picture, ready for any later upload). */
  cancel(texture: ThreeModule.Texture): void;
  /** Calls off every upload (the context went and every texture with it). */
  cancelAll(): void;
  /** Runs once a frame: uploads the next strip when the GPU is done with the last one. */
  step(): void;
}

function isStripSource(picture: unknown): picture is Picture {
  if (!picture || typeof picture !== "object") return false;
  if (typeof HTMLVideoElement !== "undefined" && picture instanceof HTMLVideoElement) return false;
  const sized = picture as { width?: unknown; height?: unknown };
  const isSource =
    (typeof ImageBitmap !== "undefined" && picture instanceof ImageBitmap) ||
    (typeof HTMLCanvasElement !== "undefined" && picture instanceof HTMLCanvasElement) ||
    (typeof HTMLImageElement !== "undefined" && picture instanceof HTMLImageElement);
  return isSource && Number(sized.width) > 0 && Number(sized.height) > 0;
}

export function createTextureStrips(THREE: Three, renderer: ThreeModule.WebGLRenderer, prepare: (texture: ThreeModule.Texture) => void): TextureStrips {
  const gl = renderer.getContext() as WebGL2RenderingContext;
  const fences = typeof (gl as Partial<WebGL2RenderingContext>).fenceSync === "function";
  const schedule = new StripSchedule<ThreeModule.Texture>();
  const uploads = new Map<ThreeModule.Texture, Upload>();
  let fence: WebGLSync | null = null;
  // The upload whose last strip went out, made whole once the GPU has it.
  let finishing: Upload | null = null;

  // The texture takes empty storage of the picture's size, in the same format a whole upload gives
  // (plain RGBA8: the sphere's shader shows the values as they are), and no data.
  function makeStorage(texture: ThreeModule.Texture, picture: Picture): void {
    const flags = texture as ThreeModule.Texture & { isVideoTexture?: boolean };
    flags.isVideoTexture = false;
    texture.colorSpace = THREE.NoColorSpace;
    texture.image = { width: picture.width, height: picture.height };
    texture.source.dataReady = false;
    texture.needsUpdate = true;
    renderer.initTexture(texture);
  }

  /** The texture as it was before the upload began: its picture back, no storage on the GPU. */
  function restore(upload: Upload): void {
    const { texture } = upload;
    texture.dispose();
    texture.image = upload.picture;
    texture.source.dataReady = true;
    const flags = texture as ThreeModule.Texture & { isVideoTexture?: boolean };
    flags.isVideoTexture = false;
    prepare(texture);
  }

  function end(upload: Upload, whole: boolean): void {
    uploads.delete(upload.texture);
    schedule.cancel(upload.texture);
    if (finishing === upload) finishing = null;
    if (whole) {
      // The GPU has its copy: the decoded one goes now (the texture keeps its size, for the cache).
      if (typeof ImageBitmap !== "undefined" && upload.picture instanceof ImageBitmap) upload.picture.close();
      // From here on it is marked as a whole upload marks it (texels read back sRGB-encoded, which other
      // passes over the panorama go by), without a new version: nothing is uploaded again.
      const flags = upload.texture as ThreeModule.Texture & { isVideoTexture?: boolean; update?: () => void };
      flags.isVideoTexture = true;
      flags.update = () => undefined;
      upload.texture.colorSpace = THREE.SRGBColorSpace;
      upload.texture.source.dataReady = true;
    } else restore(upload);
    upload.settle(whole);
  }

  function upload(texture: ThreeModule.Texture, urgent: boolean): Promise<boolean> | null {
    const running = uploads.get(texture);
    if (running) {
      if (urgent) schedule.hurry(texture);
      return running.done;
    }
    const picture = texture.image as unknown;
    if (!fences || gl.isContextLost() || !isStripSource(picture)) return null;
    let settle: (whole: boolean) => void = () => undefined;
    const done = new Promise<boolean>((resolve) => {
      settle = resolve;
    });
    const source = new THREE.Texture(picture);
    const entry: Upload = { texture, picture, source, done, settle };
    uploads.set(texture, entry);
    makeStorage(texture, picture);
    schedule.add(texture, picture.width, picture.height, urgent);
    return done;
  }

  function copyStrip(entry: Upload, y: number, rows: number): void {
    // Only the rows of this strip are read from the picture (unpack skip rows, set by the copy).
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    const region = new THREE.Box2(new THREE.Vector2(0, y), new THREE.Vector2(entry.picture.width, y + rows));
    renderer.copyTextureToTexture(entry.source, entry.texture, region, new THREE.Vector2(0, y));
  }

  function step(): void {
    if (uploads.size === 0) return;
    if (gl.isContextLost()) {
      cancelAll();
      return;
    }
    if (fence) {
      if (gl.getSyncParameter(fence, gl.SYNC_STATUS) !== gl.SIGNALED) return;
      gl.deleteSync(fence);
      fence = null;
    }
    if (finishing) end(finishing, true);
    const next = schedule.next();
    if (!next) return;
    const entry = uploads.get(next.key);
    if (!entry) return;
    copyStrip(entry, next.strip.y, next.strip.rows);
    fence = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.flush();
    if (next.last) finishing = entry;
  }

  function cancel(texture: ThreeModule.Texture): void {
    const entry = uploads.get(texture);
    if (entry) end(entry, false);
  }

  function cancelAll(): void {
    for (const entry of [...uploads.values()]) end(entry, false);
    schedule.clear();
    // A fence of a lost context means nothing any more.
    fence = null;
  }

  return {
    available: () => fences && !gl.isContextLost(),
    upload,
    isUploading: (texture) => uploads.has(texture),
    cancel,
    cancelAll,
    step,
  };
}
