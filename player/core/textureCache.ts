// The bounded panorama texture cache: insertion ordered from least to most recently used, shared by
// real loads and preloads so both of them use one request per panorama.

interface Entry<T> {
  promise: Promise<T>;
  texture: T | null;
}

export const MAX_CACHED_PANORAMA_TEXTURES = 6;

export class PanoramaTextureCache<T> {
  private readonly entries = new Map<string, Entry<T>>();

  /**
   * @param load starts loading the picture at an address
   * @param release frees a texture the cache lets go of
   * @param isProtected true for asset ids whose texture may be on screen (the active panorama, the
   *   pictures on the spheres, including one still fading out); those are never evicted
   */
  constructor(
    private readonly load: (address: string) => Promise<T>,
    private readonly release: (texture: T) => void,
    private readonly isProtected: (assetId: string) => boolean,
    readonly maxEntries = MAX_CACHED_PANORAMA_TEXTURES,
  ) {}

  ensure(assetId: string, address: string): Promise<T> {
    const hit = this.entries.get(assetId);
    if (hit) {
      this.entries.delete(assetId);
      this.entries.set(assetId, hit);
      return hit.promise;
    }
    const entry: Entry<T> = { promise: Promise.resolve(null as T), texture: null };
    entry.promise = this.load(address).then(
      (texture) => {
        if (this.entries.get(assetId) === entry) entry.texture = texture;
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

  isLoaded(assetId: string): boolean {
    return this.loadedTexture(assetId) !== null;
  }

  loadedTexture(assetId: string): T | null {
    return this.entries.get(assetId)?.texture ?? null;
  }

  has(assetId: string): boolean {
    return this.entries.has(assetId);
  }

  /** Asset ids from least to most recently used. */
  keys(): string[] {
    return [...this.entries.keys()];
  }

  private evict(requestedId: string): void {
    while (this.entries.size > this.maxEntries) {
      let victim: string | null = null;
      for (const id of this.entries.keys()) {
        if (id !== requestedId && !this.isProtected(id)) {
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
