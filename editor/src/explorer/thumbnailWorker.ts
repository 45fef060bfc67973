// Makes a card picture (at most 320 px wide, JPEG) from a panorama, away from the page's thread.
export const THUMBNAIL_WIDTH = 320;

interface Request {
  id: number;
  source: string;
}

const scope = self as unknown as { onmessage: ((event: MessageEvent<Request>) => void) | null; postMessage(message: unknown): void };

scope.onmessage = async (event) => {
  const { id, source } = event.data;
  try {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`status ${response.status}`);
    const bitmap = await createImageBitmap(await response.blob());
    const width = Math.min(THUMBNAIL_WIDTH, bitmap.width);
    const height = Math.max(1, Math.round((bitmap.height * width) / bitmap.width));
    const canvas = new OffscreenCanvas(width, height);
    canvas.getContext("2d")!.drawImage(bitmap, 0, 0, width, height);
    bitmap.close();
    scope.postMessage({ id, blob: await canvas.convertToBlob({ type: "image/jpeg", quality: 0.82 }) });
  } catch (error) {
    scope.postMessage({ id, error: String(error) });
  }
};
