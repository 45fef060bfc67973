// Pictures for the panorama sphere: decoded off the page's thread where the page may, checked for
// file: pages that may show but not upload them, and turned into textures ready for the renderer.
import type * as ThreeModule from "three";
import type { Three } from "./modules";
import { PANORAMA_IMAGE_FAILED } from "./panorama";
import { fittedPictureSize } from "./pictureFit";
import { createPictureDecoder } from "./pictureWorker";
import { preparePanoramaTexture } from "./viewer";

export interface PicturesDeps {
  isFilePage: boolean;
  loadThree(): Promise<Three>;
  /** Where the loaded three.js module is kept for everyone else. */
  three: { current: Three | null };
  /** The renderer's maximum texture size, 0 while the renderer does not exist yet. */
  knownTextureLimit(): number;
  /** Resolves with the renderer's maximum texture size once it exists (0 when it failed to start). */
  textureLimit(): Promise<number>;
  /** On file: pages, the address WebGL may use for a picture (see diskMedia.ts). */
  resolveDiskAddress(address: string): Promise<string>;
}

function isTainted(image: HTMLImageElement): boolean {
  // A file: page may show sibling pictures but not hand them to WebGL; say so instead of drawing black.
  try {
    const probe = document.createElement("canvas");
    probe.width = 1;
    probe.height = 1;
    const context = probe.getContext("2d");
    if (!context) return false;
    context.drawImage(image, 0, 0, 1, 1);
    context.getImageData(0, 0, 1, 1);
    return false;
  } catch {
    return true;
  }
}

export function disposeTexture(texture: ThreeModule.Texture): void {
  texture.dispose();
  const image = texture.image as { close?: () => void } | null;
  if (image && typeof ImageBitmap !== "undefined" && image instanceof ImageBitmap) image.close();
}

function pictureSize(picture: TexImageSource): { width: number; height: number } {
  if (typeof HTMLImageElement !== "undefined" && picture instanceof HTMLImageElement) {
    return { width: picture.naturalWidth, height: picture.naturalHeight };
  }
  if (typeof HTMLVideoElement !== "undefined" && picture instanceof HTMLVideoElement) return { width: 0, height: 0 };
  const sized = picture as { width?: number; height?: number };
  return { width: Number(sized.width) || 0, height: Number(sized.height) || 0 };
}

function closePicture(picture: TexImageSource): void {
  if (typeof ImageBitmap !== "undefined" && picture instanceof ImageBitmap) picture.close();
}

/**
 * The picture scaled down to fit within the texture limit when it is larger: by the decoder
 * (createImageBitmap's resize options), or on a canvas where the browser cannot resize a bitmap.
 */
export async function fitPictureToLimit(picture: TexImageSource, limit: number): Promise<TexImageSource> {
  const { width, height } = pictureSize(picture);
  const size = fittedPictureSize(width, height, limit);
  if (!size) return picture;
  if (typeof createImageBitmap === "function") {
    try {
      const scaled = await createImageBitmap(picture, { resizeWidth: size.width, resizeHeight: size.height, resizeQuality: "high" });
      closePicture(picture);
      return scaled;
    } catch {
      // resize options not offered: the canvas below
    }
  }
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(PANORAMA_IMAGE_FAILED);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  context.drawImage(picture as CanvasImageSource, 0, 0, size.width, size.height);
  closePicture(picture);
  return canvas;
}

export function createPictures(deps: PicturesDeps) {
  const { isFilePage } = deps;
  const crossOrigin = isFilePage ? null : "anonymous";
  const pictureDecoder = isFilePage ? null : createPictureDecoder();

  function loadImageElement(address: string): Promise<HTMLImageElement> {
    if (isFilePage) return deps.resolveDiskAddress(address).then(loadImageFrom);
    return loadImageFrom(address);
  }

  function loadImageFrom(address: string): Promise<HTMLImageElement> {
    const image = new Image();
    if (crossOrigin !== null && !/^(data|blob):/i.test(address)) image.crossOrigin = crossOrigin;
    image.decoding = "async";
    image.src = address;
    return image.decode().then(
      () => {
        if (isFilePage && !/^(data|blob):/i.test(address) && isTainted(image)) throw new Error(PANORAMA_IMAGE_FAILED);
        return image;
      },
      () => {
        throw new Error(PANORAMA_IMAGE_FAILED);
      },
    );
  }

  /**
   * A decoded picture ready for upload. An image bitmap holds its pixels already decoded, which makes the
   * upload of a full-size panorama several times faster than from the image element.
   */
  function loadPicture(address: string, decoded?: Promise<HTMLImageElement>): Promise<TexImageSource> {
    // The bytes go straight into a bitmap on the decode worker (a bitmap made from an image element is
    // decoded again on the page's thread, which holds everything else up): over HTTP, and for blob: and
    // data: addresses, which a worker may fetch too. Anything the worker cannot do (file: pages, say)
    // takes the image element's way.
    if (!decoded && pictureDecoder && !isFilePage) {
      return pictureDecoder.decode(address, deps.knownTextureLimit()).catch(() => loadPicture(address, loadImageElement(address)));
    }
    return (decoded ?? loadImageElement(address)).then((image) => {
      if (typeof createImageBitmap !== "function") return image;
      return createImageBitmap(image).then(
        (bitmap) => bitmap,
        () => image,
      );
    });
  }

  function prepareTexture(texture: ThreeModule.Texture): ThreeModule.Texture {
    return preparePanoramaTexture(deps.three.current!, texture);
  }

  async function loadTexture(address: string, early?: Promise<TexImageSource>): Promise<ThreeModule.Texture> {
    // WebGL refuses a texture larger than its limit; a picture decoded before the renderer existed is
    // checked against the limit once it is known.
    const image = await fitPictureToLimit(await (early ?? loadPicture(address)), await deps.textureLimit());
    const THREE = await deps.loadThree();
    deps.three.current = THREE;
    return prepareTexture(new THREE.Texture(image));
  }

  return { crossOrigin, loadImageElement, loadPicture, prepareTexture, loadTexture };
}
