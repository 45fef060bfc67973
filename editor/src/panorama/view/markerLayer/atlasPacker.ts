// Places rectangles of pictures on a square atlas in shelves: each shelf as high as the first
// picture put on it, pictures side by side along it. Freed places are reused by pictures that fit.

export interface AtlasSlot {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface Shelf {
  y: number;
  height: number;
  /** Where the next picture goes along the shelf. */
  end: number;
  /** Places given back, for pictures no larger. */
  free: AtlasSlot[];
}

export class AtlasPacker {
  private shelves: Shelf[] = [];
  private top = 0;

  constructor(readonly size: number) {}

  /** A place for a picture of this size, or null when the atlas is full. */
  allocate(width: number, height: number): AtlasSlot | null {
    const w = Math.ceil(width);
    const h = Math.ceil(height);
    if (!(w > 0 && h > 0) || w > this.size || h > this.size) return null;
    // A freed place on a shelf not much higher than the picture, so little is wasted.
    for (const shelf of this.shelves) {
      if (shelf.height < h || shelf.height > h * 1.5 + 4) continue;
      const index = shelf.free.findIndex((slot) => slot.width >= w);
      if (index >= 0) {
        const [slot] = shelf.free.splice(index, 1);
        return { x: slot.x, y: shelf.y, width: slot.width, height: shelf.height };
      }
      if (shelf.end + w <= this.size) {
        const slot = { x: shelf.end, y: shelf.y, width: w, height: shelf.height };
        shelf.end += w;
        return slot;
      }
    }
    if (this.top + h > this.size) return null;
    const shelf: Shelf = { y: this.top, height: h, end: w, free: [] };
    this.shelves.push(shelf);
    this.top += h;
    return { x: 0, y: shelf.y, width: w, height: h };
  }

  /** Gives a place back. */
  release(slot: AtlasSlot): void {
    const shelf = this.shelves.find((candidate) => candidate.y === slot.y);
    if (!shelf) return;
    if (slot.x + slot.width === shelf.end) shelf.end = slot.x;
    else shelf.free.push({ ...slot });
  }

  /** Forgets every place. */
  reset(): void {
    this.shelves = [];
    this.top = 0;
  }
}
