// Card pictures: one small JPEG per panorama source, made once, on a worker where the page can
// run one (else from a decoded picture on this thread), one at a time, and only for cards that
// are on screen. A card never decodes the full panorama itself.
import { useEffect, useState } from "react";

const WIDTH = 320;
const made = new Map<string, Promise<string | null>>();
const queue: (() => Promise<void>)[] = [];
let running = false;

let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, (result: { blob?: Blob; error?: string }) => void>();

function thumbnailWorker(): Worker | null {
  if (worker !== undefined) return worker;
  try {
    worker = typeof OffscreenCanvas === "function" && typeof createImageBitmap === "function"
      ? new Worker(new URL("./thumbnailWorker.ts", import.meta.url), { type: "module" })
      : null;
    worker?.addEventListener("message", (event: MessageEvent<{ id: number; blob?: Blob; error?: string }>) => {
      waiting.get(event.data.id)?.(event.data);
      waiting.delete(event.data.id);
    });
  } catch {
    worker = null;
  }
  return worker;
}

function onWorker(source: string): Promise<Blob> {
  const target = thumbnailWorker();
  if (!target) return Promise.reject(new Error("no worker"));
  nextId += 1;
  const id = nextId;
  return new Promise((resolve, reject) => {
    waiting.set(id, (result) => (result.blob ? resolve(result.blob) : reject(new Error(result.error))));
    target.postMessage({ id, source });
  });
}

async function onPage(source: string): Promise<Blob> {
  const picture = new Image();
  picture.decoding = "async";
  // Asset addresses are another origin than the page; without this the canvas could not be read.
  picture.crossOrigin = "anonymous";
  picture.src = source;
  await picture.decode();
  const width = Math.min(WIDTH, picture.naturalWidth);
  const height = Math.max(1, Math.round((picture.naturalHeight * width) / picture.naturalWidth));
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.getContext("2d")!.drawImage(picture, 0, 0, width, height);
  picture.src = "";
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("no picture"))), "image/jpeg", 0.82));
}

function pump(): void {
  if (running) return;
  const job = queue.shift();
  if (!job) return;
  running = true;
  void job().finally(() => {
    running = false;
    pump();
  });
}

// The small picture's address, or null when the source cannot be drawn.
export function cardPicture(source: string): Promise<string | null> {
  let promise = made.get(source);
  if (!promise) {
    promise = new Promise<string | null>((resolve) => {
      queue.push(async () => {
        try {
          const blob = await onWorker(source).catch(() => onPage(source));
          resolve(URL.createObjectURL(blob));
        } catch {
          resolve(null);
        }
      });
      pump();
    });
    made.set(source, promise);
  }
  return promise;
}

// The card picture for `source` once the element is on screen.
export function useCardPicture(source: string | undefined, element: Element | null): string | null {
  const [picture, setPicture] = useState<string | null>(null);
  useEffect(() => {
    setPicture(null);
    if (!source || !element) return;
    let live = true;
    const start = () => void cardPicture(source).then((url) => live && setPicture(url));
    if (typeof IntersectionObserver !== "function") {
      start();
      return () => void (live = false);
    }
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) {
        observer.disconnect();
        start();
      }
    }, { rootMargin: "200px" });
    observer.observe(element);
    return () => {
      live = false;
      observer.disconnect();
    };
  }, [source, element]);
  return picture;
}
