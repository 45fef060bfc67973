// The bounded panorama texture cache: insertion ordered from least to most recently used, shared by
// real loads and preloads so both of them use one request per panorama. It is bounded twice: by the
// number of entries and by the bytes its loaded pictures take (one 8192 picture weighs as much as four
// 4096 ones), and it lets go of the least recently used first.

interface Entry<T> {
  promise: Promise<T>;
  texture: T | null;
  /** The address the entry's picture came from (the light or the full version). */
  address: string;
}

export const MAX_CACHED_PANORAMA_TEXTURES = 6;
/** Room for one 8192 x 4096 picture and two 4096 x 2048 ones, as RGBA on the GPU. */
export const MAX_CACHED_PANORAMA_BYTES = 192 * 1024 * 1024;

export interface CacheBudget<T> {
  /** The bytes a loaded texture takes; 0 when unknown. */
  sizeOf(texture: T): number;
  maxBytes: number;
}

export class PanoramaTextureCache<T> {
  private readonly entries = new Map<string, Entry<T>>();
  private readonly budget: CacheBudget<T>;

  /**
   * @param load starts loading the picture at an address
   * @param release frees a texture the cache lets go of
   * @param isProtected true for asset ids whose texture may be on screen (the active panorama, the
   *   pictures on the spheres, including one still fading out); those are never evicted
   * @param budget how a texture's bytes are counted and how many the cache may hold
   */
  constructor(
    private readonly load: (address: string) => Promise<T>,
    private readonly release: (texture: T) => void,
    private readonly isProtected: (assetId: string) => boolean,
    readonly maxEntries = MAX_CACHED_PANORAMA_TEXTURES,
    budget: Partial<CacheBudget<T>> = {},
  ) {
    this.budget = { sizeOf: budget.sizeOf ?? (() => 0), maxBytes: budget.maxBytes ?? MAX_CACHED_PANORAMA_BYTES };
  }

  ensure(assetId: string, address: string): Promise<T> {
    const hit = this.entries.get(assetId);
    if (hit) {
      this.entries.delete(assetId);
      this.entries.set(assetId, hit);
      return hit.promise;
    }
    const entry: Entry<T> = { promise: Promise.resolve(null as T), texture: null, address };
    entry.promise = this.load(address).then(
      (texture) => {
        if (this.entries.get(assetId) === entry) {
          entry.texture = texture;
          // Its size is known only now.
          this.evict(assetId);
        }
        // Evicted while loading: the cache no longer holds it, and only a superseded load (which shows
        // nothing) can still be waiting for it.
        else this.release(texture);
        return texture;
      },
      (error: unknown) => {
        // A failed picture is not kept, so a later visit tries again.
        if (this.entries.get(assetId) === entry) this.entries.delete(assetId);
        throw error;
      },
    );
    this.entries.set(assetId, entry);
    this.evict(assetId);
    return entry.promise;
  }

  /**
   * Loads another version of a cached panorama (the full picture after the light one) and, once it
   * arrives, keeps it in place of the old one, which is released. Resolves with the new texture, or
   * null when the entry went meanwhile or a newer replacement took over.
   */
  replace(assetId: string, address: string): Promise<T | null> {
    const current = this.entries.get(assetId);
    if (!current || current.texture === null) return this.ensure(assetId, address);
    if (current.address === address) return current.promise;
    const old = current.texture;
    const entry: Entry<T> = { promise: Promise.resolve(null as T), texture: null, address };
    const loading = this.load(address).then((texture) => {
      if (this.entries.get(assetId) !== entry) {
        this.release(texture);
        return null;
      }
      entry.texture = texture;
      entry.promise = Promise.resolve(texture);
      this.release(old);
      this.evict(assetId);
      return texture;
    });
    // Until the new picture is in, the entry goes on answering with the old one.
    entry.texture = old;
    entry.promise = current.promise;
    this.entries.delete(assetId);
    this.entries.set(assetId, entry);
    return loading.catch(() => {
      if (this.entries.get(assetId) === entry) entry.address = current.address;
      return null;
    });
  }

  isLoaded(assetId: string): boolean {
    return this.loadedTexture(assetId) !== null;
  }

  loadedTexture(assetId: string): T | null {
    return this.entries.get(assetId)?.texture ?? null;
  }

  /** The address the entry was (or is being) loaded from. */
  addressOf(assetId: string): string | null {
    return this.entries.get(assetId)?.address ?? null;
  }

  has(assetId: string): boolean {
    return this.entries.has(assetId);
  }

  /** Asset ids from least to most recently used. */
  keys(): string[] {
    return [...this.entries.keys()];
  }

  /** The bytes the loaded pictures take together. */
  bytes(): number {
    let total = 0;
    for (const entry of this.entries.values()) if (entry.texture !== null) total += this.budget.sizeOf(entry.texture);
    return total;
  }

  /** Lets go of every entry (their pictures cannot be used any more, after a lost context say). */
  clear(): void {
    const entries = [...this.entries.values()];
    this.entries.clear();
    for (const entry of entries) if (entry.texture !== null) this.release(entry.texture);
  }

  private overBudget(): boolean {
    return this.entries.size > this.maxEntries || this.bytes() > this.budget.maxBytes;
  }

  private evict(requestedId: string): void {
    while (this.overBudget()) {
      let victim: string | null = null;
      for (const [id, entry] of this.entries) {
        // Over the byte budget only loaded pictures are worth letting go of.
        const counts = this.entries.size > this.maxEntries || entry.texture !== null;
        if (id !== requestedId && !this.isProtected(id) && counts) {
          victim = id;
          break;
        }
      }
      if (victim === null) return;
      const entry = this.entries.get(victim);
      this.entries.delete(victim);
      if (entry?.texture) this.release(entry.texture);
    }
  }
}
