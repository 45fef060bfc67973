// Pictures put on the GPU a strip at a time. A whole 4096 x 2048 upload holds the page's thread for a
// large part of a second on a slow machine, which shows as a stutter when it happens while the visitor
// looks around; uploaded in strips of a few MiB, one per frame, no frame carries more than a few
// milliseconds of it. This file plans the strips and decides which picture's strip goes next; the
// viewer does the uploads.

/** The most bytes (RGBA) one strip carries: 256 rows of a 4096-wide picture, 128 of an 8192 one. */
export const STRIP_BYTES = 4 * 1024 * 1024;

export interface Strip {
  /** The strip's first row. */
  y: number;
  rows: number;
}

/** The strips that cover a picture top to bottom, each at most `maxBytes` of RGBA (at least one row). */
export function planStrips(width: number, height: number, maxBytes = STRIP_BYTES): Strip[] {
  if (!(width > 0) || !(height > 0)) return [];
  const rowsPerStrip = Math.max(1, Math.floor(maxBytes / (width * 4)));
  const strips: Strip[] = [];
  for (let y = 0; y < height; y += rowsPerStrip) strips.push({ y, rows: Math.min(rowsPerStrip, height - y) });
  return strips;
}

interface Job<K> {
  key: K;
  strips: Strip[];
  next: number;
  urgent: boolean;
}

export interface NextStrip<K> {
  key: K;
  strip: Strip;
  /** The picture's last strip: once it is in, the picture is whole. */
  last: boolean;
}

/**
 * The pictures waiting for their strips. A picture someone waits to show goes before those uploaded
 * ahead of need (preloads), in the order they were asked for; each picture's strips go top to bottom.
 */
export class StripSchedule<K> {
  private readonly jobs: Job<K>[] = [];

  /** Plans a picture's strips; a picture already planned keeps its place and progress. */
  add(key: K, width: number, height: number, urgent = false, maxBytes = STRIP_BYTES): void {
    const known = this.find(key);
    if (known) {
      if (urgent) this.hurry(key);
      return;
    }
    this.jobs.push({ key, strips: planStrips(width, height, maxBytes), next: 0, urgent: false });
    if (urgent) this.hurry(key);
  }

  /** Someone now waits for the picture: it goes after the pictures already waited for, before the rest. */
  hurry(key: K): void {
    const job = this.find(key);
    if (!job || job.urgent) return;
    this.jobs.splice(this.jobs.indexOf(job), 1);
    job.urgent = true;
    const firstRelaxed = this.jobs.findIndex((other) => !other.urgent);
    this.jobs.splice(firstRelaxed < 0 ? this.jobs.length : firstRelaxed, 0, job);
  }

  /** Drops a picture's remaining strips; false when it had none planned. */
  cancel(key: K): boolean {
    const job = this.find(key);
    if (!job) return false;
    this.jobs.splice(this.jobs.indexOf(job), 1);
    return true;
  }

  /** Drops every picture's strips and gives back their keys. */
  clear(): K[] {
    return this.jobs.splice(0).map((job) => job.key);
  }

  has(key: K): boolean {
    return this.find(key) !== undefined;
  }

  /** Takes the next strip to upload, or null when nothing waits. A picture leaves with its last strip. */
  next(): NextStrip<K> | null {
    const job = this.jobs[0];
    if (!job) return null;
    const strip = job.strips[job.next];
    job.next += 1;
    const last = job.next >= job.strips.length;
    if (last) this.jobs.shift();
    if (!strip) return null;
    return { key: job.key, strip, last };
  }

  private find(key: K): Job<K> | undefined {
    return this.jobs.find((job) => job.key === key);
  }
}
