// Pictures for the panorama sphere: decoded off the page's thread where the page may, checked for
// file: pages that may show but not upload them, and turned into textures ready for the renderer.
import type * as ThreeModule from "three";
import type { Three } from "./modules";
import { PANORAMA_IMAGE_FAILED } from "./panorama";
import { createPictureDecoder } from "./pictureWorker";
import { preparePanoramaTexture } from "./viewer";

export interface PicturesDeps {
  isFilePage: boolean;
  loadThree(): Promise<Three>;
  /** Where the loaded three.js module is kept for everyone else. */
  three: { current: Three | null };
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

export function createPictures(deps: PicturesDeps) {
  const { isFilePage } = deps;
  const crossOrigin = isFilePage ? null : "anonymous";
  const pictureDecoder = isFilePage ? null : createPictureDecoder();

  function loadImageElement(address: string): Promise<HTMLImageElement> {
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
    // Over HTTP the bytes go straight into a bitmap on the decode worker (a bitmap made from an image
    // element is decoded again on the page's thread, which holds everything else up). Anything the
    // worker cannot do (file: pages, say) takes the image element's way.
    if (!decoded && pictureDecoder && !isFilePage && !/^data:/i.test(address)) {
      return pictureDecoder.decode(address).catch(() => loadPicture(address, loadImageElement(address)));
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
    const image = await (early ?? loadPicture(address));
    const THREE = await deps.loadThree();
    deps.three.current = THREE;
    return prepareTexture(new THREE.Texture(image));
  }

  return { crossOrigin, loadImageElement, loadPicture, prepareTexture, loadTexture };
}
