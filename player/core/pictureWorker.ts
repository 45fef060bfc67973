// Decodes panorama pictures into image bitmaps on a worker thread. The page's own thread is busy while
// the player starts (three.js is compiled there), and a picture fetched and decoded there would wait for
// it; the worker fetches and decodes meanwhile and hands the finished bitmap over without a copy.

const WORKER_SOURCE = `
self.onmessage = async (event) => {
  const { id, url, maxSize } = event.data;
  try {
    const response = await fetch(url, { credentials: "same-origin" });
    if (!response.ok) throw new Error("HTTP " + response.status);
    let bitmap = await createImageBitmap(await response.blob());
    // A picture larger than the renderer's textures may be is scaled down here, off the page's thread.
    if (maxSize > 0 && (bitmap.width > maxSize || bitmap.height > maxSize)) {
      const scale = Math.min(maxSize / bitmap.width, maxSize / bitmap.height);
      const resizeWidth = Math.max(1, Math.min(maxSize, Math.round(bitmap.width * scale)));
      const resizeHeight = Math.max(1, Math.min(maxSize, Math.round(bitmap.height * scale)));
      const large = bitmap;
      bitmap = await createImageBitmap(large, { resizeWidth, resizeHeight, resizeQuality: "high" });
      large.close();
    }
    self.postMessage({ id, bitmap }, [bitmap]);
  } catch (error) {
    self.postMessage({ id, error: String(error) });
  }
};
`;

export interface PictureDecoder {
  /**
   * The decoded picture, or a rejection when the worker could not fetch or decode it. With `maxSize`
   * (above 0) a larger picture comes back scaled down to fit within it.
   */
  decode(address: string, maxSize?: number): Promise<ImageBitmap>;
}

/** A decoder on a worker, or null where the browser offers none (the caller then decodes itself). */
export function createPictureDecoder(): PictureDecoder | null {
  if (typeof Worker !== "function" || typeof createImageBitmap !== "function" || typeof URL.createObjectURL !== "function") {
    return null;
  }
  let worker: Worker;
  try {
    worker = new Worker(URL.createObjectURL(new Blob([WORKER_SOURCE], { type: "text/javascript" })));
  } catch {
    return null;
  }
  let nextId = 0;
  const pending = new Map<number, { resolve(bitmap: ImageBitmap): void; reject(error: Error): void }>();
  worker.onmessage = (event: MessageEvent<{ id: number; bitmap?: ImageBitmap; error?: string }>) => {
    const waiting = pending.get(event.data.id);
    if (!waiting) return;
    pending.delete(event.data.id);
    if (event.data.bitmap) waiting.resolve(event.data.bitmap);
    else waiting.reject(new Error(event.data.error ?? "decode failed"));
  };
  worker.onerror = () => {
    for (const waiting of pending.values()) waiting.reject(new Error("decode worker failed"));
    pending.clear();
  };
  return {
    decode(address, maxSize = 0) {
      return new Promise<ImageBitmap>((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        // The worker's own address is an object address: it needs the picture's full address.
        worker.postMessage({ id, url: new URL(address, document.baseURI).href, maxSize });
      });
    },
  };
}
