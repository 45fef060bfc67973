// The picture gallery of an image panel: previous and next (wrapping both ways), a counter, a caption
// line, and a horizontal swipe of more than 40 pixels.
import type { GalleryEntry } from "./content";

const SWIPE_PX = 40;

export interface GalleryParts {
  image: HTMLImageElement;
  prev: HTMLButtonElement;
  next: HTMLButtonElement;
  count: HTMLElement;
  caption: HTMLElement;
}

/** Wires a gallery; the returned function shows an item (by index, wrapping). */
export function setUpMessageGallery(gallery: HTMLElement, parts: GalleryParts, items: readonly GalleryEntry[]): (index: number) => void {
  let current = 0;
  const show = (index: number) => {
    if (items.length === 0) return;
    current = ((index % items.length) + items.length) % items.length;
    const item = items[current];
    parts.image.src = item.src;
    parts.image.alt = item.caption || `Picture ${current + 1} of ${items.length}`;
    parts.count.textContent = `${current + 1} / ${items.length}`;
    parts.caption.textContent = item.caption;
    parts.caption.hidden = item.caption === "";
  };
  parts.prev.addEventListener("click", () => show(current - 1));
  parts.next.addEventListener("click", () => show(current + 1));
  let downX: number | null = null;
  gallery.addEventListener("pointerdown", (event) => {
    downX = event.clientX;
  });
  gallery.addEventListener("pointerup", (event) => {
    if (downX === null) return;
    const travel = event.clientX - downX;
    downX = null;
    if (Math.abs(travel) > SWIPE_PX) show(current + (travel < 0 ? 1 : -1));
  });
  // Arrow keys step through the pictures while focus is inside the gallery.
  gallery.addEventListener("keydown", (event) => {
    if (event.key === "ArrowLeft" || event.key === "ArrowRight") {
      event.stopPropagation();
      event.preventDefault();
      show(current + (event.key === "ArrowRight" ? 1 : -1));
    }
  });
  show(0);
  return show;
}
