import { describe, expect, it } from "vitest";
import type { Asset, Scene } from "../../model";
import { createPanoramaLoader, PANORAMA_IMAGE_FAILED, PANORAMA_PATH_MISSING, type PanoramaVariant } from "./panorama";
import { createSceneOpener } from "./sceneOpen";
import { PanoramaTextureCache } from "./textureCache";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

interface FakeTexture {
  address: string;
  disposed: boolean;
}

/** A picture source whose loads finish only when the test says so. */
function pictures() {
  const pending = new Map<string, Deferred<FakeTexture>[]>();
  const requested: string[] = [];
  return {
    requested,
    load(address: string): Promise<FakeTexture> {
      requested.push(address);
      const d = deferred<FakeTexture>();
      pending.set(address, [...(pending.get(address) ?? []), d]);
      return d.promise;
    },
    finish(address: string): FakeTexture {
      const d = pending.get(address)?.shift();
      if (!d) throw new Error(`no pending load of ${address}`);
      const texture = { address, disposed: false };
      d.resolve(texture);
      return texture;
    },
    fail(address: string): void {
      pending.get(address)?.shift()?.reject(new Error("broken"));
    },
  };
}

describe("panorama texture cache", () => {
  function cacheWith(protectedIds: () => string[] = () => []) {
    const source = pictures();
    const cache = new PanoramaTextureCache<FakeTexture>(
      (address) => source.load(address),
      (texture) => {
        texture.disposed = true;
      },
      (id) => protectedIds().includes(id),
    );
    return { source, cache };
  }

  it("shares one request per panorama and keeps the six most recently used", async () => {
    let active = "p7";
    const { source, cache } = cacheWith(() => [active]);
    const first = cache.ensure("p1", "1.jpg");
    expect(cache.ensure("p1", "1.jpg")).toBe(first);
    const textures: FakeTexture[] = [source.finish("1.jpg")];
    for (let i = 2; i <= 7; i += 1) {
      void cache.ensure(`p${i}`, `${i}.jpg`);
      textures.push(source.finish(`${i}.jpg`));
      await settle();
    }
    expect(source.requested).toHaveLength(7);
    expect(cache.keys()).toEqual(["p2", "p3", "p4", "p5", "p6", "p7"]);
    expect(textures[0].disposed).toBe(true);
    expect(textures.slice(1).every((t) => !t.disposed)).toBe(true);

    // A hit moves the panorama to the recent end; the picture on screen is never evicted.
    void cache.ensure("p2", "2.jpg");
    active = "p3";
    void cache.ensure("p8", "8.jpg");
    expect(cache.keys()).toEqual(["p3", "p5", "p6", "p7", "p2", "p8"]);
    expect(textures[3].disposed).toBe(true);
  });

  it("never evicts a protected picture, such as one still fading out of a crossfade", async () => {
    const onScreen = ["p1", "p2"];
    const { source, cache } = cacheWith(() => onScreen);
    for (let i = 1; i <= 8; i += 1) {
      void cache.ensure(`p${i}`, `${i}.jpg`);
      source.finish(`${i}.jpg`);
      await settle();
    }
    expect(cache.keys().slice(0, 2)).toEqual(["p1", "p2"]);
    expect(cache.keys()).toHaveLength(6);
  });

  it("holds its pictures within a byte budget, and swaps a light picture for the full one in place", async () => {
    const bytes: Record<string, number> = { "1.jpg": 32, "2.jpg": 32, "3.jpg": 32, "3-full.jpg": 128, "4.jpg": 32 };
    const source = pictures();
    let active = "p3";
    const cache = new PanoramaTextureCache<FakeTexture>(
      (address) => source.load(address),
      (texture) => {
        texture.disposed = true;
      },
      (id) => id === active,
      6,
      { sizeOf: (texture) => bytes[texture.address], maxBytes: 200 },
    );
    const loaded: Record<string, FakeTexture> = {};
    for (const id of ["1", "2", "3"]) {
      void cache.ensure(`p${id}`, `${id}.jpg`);
      loaded[id] = source.finish(`${id}.jpg`);
      await settle();
    }
    expect(cache.bytes()).toBe(96);

    // The full picture replaces the light one only once it is in; until then the entry keeps answering.
    const swapped = cache.replace("p3", "3-full.jpg");
    expect(cache.loadedTexture("p3")).toBe(loaded["3"]);
    const full = source.finish("3-full.jpg");
    expect(await swapped).toBe(full);
    expect(loaded["3"].disposed).toBe(true);
    expect(cache.addressOf("p3")).toBe("3-full.jpg");
    // 32 + 32 + 128 fits; one more light picture does not, so the least recently used goes (not the active one).
    expect(cache.keys()).toEqual(["p1", "p2", "p3"]);
    void cache.ensure("p4", "4.jpg");
    loaded["4"] = source.finish("4.jpg");
    await settle();
    expect(cache.keys()).toEqual(["p2", "p3", "p4"]);
    expect(loaded["1"].disposed).toBe(true);
    expect(cache.bytes()).toBe(192);

    // A picture on its own over the budget stays while it is on screen or just asked for.
    active = "p4";
    bytes["5.jpg"] = 300;
    void cache.ensure("p5", "5.jpg");
    source.finish("5.jpg");
    await settle();
    expect(cache.keys()).toEqual(["p4", "p5"]);

    // A replacement that fails leaves the old picture in place; one for an entry gone meanwhile is released.
    const failing = cache.replace("p4", "4-full.jpg");
    source.fail("4-full.jpg");
    expect(await failing).toBeNull();
    expect(cache.addressOf("p4")).toBe("4.jpg");
    expect(loaded["4"].disposed).toBe(false);
  });

  it("disposes a texture evicted while it was loading, and forgets failed pictures", async () => {
    const { source, cache } = cacheWith();
    const slow = cache.ensure("p1", "1.jpg");
    for (let i = 2; i <= 7; i += 1) void cache.ensure(`p${i}`, `${i}.jpg`);
    expect(cache.has("p1")).toBe(false);
    const late = source.finish("1.jpg");
    expect(await slow).toBe(late);
    expect(late.disposed).toBe(true);

    const broken = cache.ensure("p2", "2.jpg");
    source.fail("2.jpg");
    await expect(broken).rejects.toThrow("broken");
    expect(cache.has("p2")).toBe(false);
    void cache.ensure("p2", "2.jpg");
    expect(source.requested.filter((a) => a === "2.jpg")).toHaveLength(2);
  });
});

function scene(id: string, panoramaAssetId: string, extra: Partial<Scene> = {}): Scene {
  return { id, name: id, panoramaAssetId, hotspots: [], ...extra };
}
function still(id: string, relativePath = `${id}.jpg`): Asset {
  return { id, name: id, kind: "panorama", relativePath, mimeType: "image/jpeg" };
}

/** The scene lifecycle with real loader and opener logic over pictures the test finishes by hand. */
function lifecycle(options: { variants?: Record<string, PanoramaVariant>; vr?: boolean; preferLight?: boolean } = {}) {
  const assets: Asset[] = [still("a"), still("a-light"), still("a-preview"), still("b"), still("c"), still("d", "")];
  const scenes: Scene[] = [scene("A", "a"), scene("B", "b"), scene("C", "c"), scene("D", "d"), scene("X", "missing")];
  const source = pictures();
  const log: string[] = [];
  const shown: FakeTexture[] = [];
  const state = { panoramaLoadId: 0, activePanoramaAssetId: null as string | null };
  let active: Scene | null = null;
  let overlay = { loading: true, error: "" };
  const cache = new PanoramaTextureCache<FakeTexture>(
    (address) => source.load(address),
    (texture) => {
      texture.disposed = true;
    },
    (id) => id === state.activePanoramaAssetId,
  );
  const panoramas = createPanoramaLoader<FakeTexture>({
    state,
    cache,
    assetById: (id) => assets.find((a) => a.id === id),
    sourceForAsset: (asset) => asset?.relativePath ?? "",
    variantsFor: (id) => options.variants?.[id],
    prefersLightPanoramas: () => options.preferLight === true,
    isVrActive: () => options.vr === true,
    loadPlainTexture: (address) => source.load(address),
    releaseTexture: (texture) => {
      texture.disposed = true;
    },
    showTexture: (texture) => {
      shown.push(texture);
      log.push(`show ${texture.address}`);
    },
    stopPanoramaVideo: () => undefined,
    loadVideoPanorama: () => Promise.resolve(),
    showError: (text) => {
      overlay = { ...overlay, loading: false, error: text };
      log.push(`error ${text}`);
    },
  });
  let pendingCrossfade = 0;
  const opener = createSceneOpener({
    sceneById: (id) => scenes.find((s) => s.id === id),
    reducedMotion: false,
    hasActiveScene: () => active !== null,
    isVrActive: () => options.vr === true,
    setPendingCrossfade: (ms) => {
      pendingCrossfade = ms;
    },
    dipToBlack: () => Promise.resolve(),
    fadeBackIn: () => log.push("fade back"),
    makeCurrent: (s) => {
      active = s;
    },
    onSceneOpened: () => undefined,
    closeMessagePanel: () => undefined,
    isScenePanoramaLoaded: panoramas.isScenePanoramaLoaded,
    showLoading: () => {
      overlay = { ...overlay, loading: true };
      log.push("loading");
    },
    hideLoading: () => {
      overlay = { ...overlay, loading: false };
    },
    showError: (text) => {
      overlay = { ...overlay, loading: false, error: text };
      log.push(`error ${text}`);
    },
    hideError: () => {
      overlay = { ...overlay, error: "" };
    },
    beforeSceneContent: (s) => log.push(`clear for ${s.id}`),
    setView: () => undefined,
    loadPanorama: panoramas.loadPanorama,
    afterPanoramaShown: (s) => log.push(`hotspots ${s.id}`),
    showArrivalTitle: () => undefined,
  });
  return {
    source, log, shown, cache, state, panoramas, openScene: opener.openScene,
    overlay: () => overlay,
    active: () => active,
    pendingCrossfade: () => pendingCrossfade,
  };
}

describe("opening scenes", () => {
  it("lets only the newest open show its picture, hotspots and errors", async () => {
    const t = lifecycle();
    const first = t.openScene("A");
    const second = t.openScene("B");
    await settle();
    t.source.finish("b.jpg");
    await second;
    t.source.fail("a.jpg");
    await first;
    expect(t.log.filter((l) => !l.startsWith("clear") && l !== "loading")).toEqual(["show b.jpg", "hotspots B"]);
    expect(t.active()!.id).toBe("B");
    expect(t.overlay()).toEqual({ loading: false, error: "" });

    // A superseded open that succeeds late shows nothing either.
    const third = t.openScene("C");
    const fourth = t.openScene("A");
    await settle();
    t.source.finish("a.jpg");
    await fourth;
    t.source.finish("c.jpg");
    await third;
    expect(t.log.slice(-2)).toEqual(["show a.jpg", "hotspots A"]);
  });

  it("reports missing and broken panoramas, and a failed open drops its pending crossfade", async () => {
    const t = lifecycle();
    const a = t.openScene("A");
    t.source.finish("a.jpg");
    await a;
    await t.openScene("X");
    expect(t.overlay().error).toBe(PANORAMA_PATH_MISSING);
    await t.openScene("D");
    expect(t.overlay().error).toBe(PANORAMA_PATH_MISSING);
    const b = t.openScene("B", { crossfade: 700 });
    expect(t.pendingCrossfade()).toBe(700);
    t.source.fail("b.jpg");
    await b;
    expect(t.overlay().error).toBe(PANORAMA_IMAGE_FAILED);
    expect(t.pendingCrossfade()).toBe(0);
    expect(t.log).not.toContain("hotspots B");
    // The next scene change clears the error.
    const c = t.openScene("C");
    expect(t.overlay().error).toBe("");
    t.source.finish("c.jpg");
    await c;
  });

  it("shows the preview first, then the sharp picture, with hotspots from the preview on", async () => {
    const t = lifecycle({ variants: { a: { preview: "a-preview", light: "a-light" } } });
    const open = t.openScene("A");
    await settle();
    expect(t.source.requested).toEqual(["a-preview.jpg", "a.jpg"]);
    const preview = t.source.finish("a-preview.jpg");
    await open;
    expect(t.log.slice(-2)).toEqual(["show a-preview.jpg", "hotspots A"]);
    expect(t.overlay().loading).toBe(false);
    t.source.finish("a.jpg");
    await settle();
    expect(t.log.at(-1)).toBe("show a.jpg");
    expect(preview.disposed).toBe(true);

    // Already in memory: no preview, no loading overlay.
    const again = t.openScene("A");
    expect(t.log.at(-1)).toBe("clear for A");
    await again;
    expect(t.source.requested).toHaveLength(2);
  });

  it("keeps the preview and hotspots but shows the error when the sharp picture fails", async () => {
    const t = lifecycle({ variants: { a: { preview: "a-preview" } } });
    const open = t.openScene("A");
    await settle();
    t.source.finish("a-preview.jpg");
    await open;
    t.source.fail("a.jpg");
    await settle();
    expect(t.log.slice(-3)).toEqual(["show a-preview.jpg", "hotspots A", `error ${PANORAMA_IMAGE_FAILED}`]);
  });

  it("drops a preview that arrives after a newer open, and uses the light variant where preferred", async () => {
    const t = lifecycle({ variants: { a: { preview: "a-preview", light: "a-light" } }, preferLight: true });
    const first = t.openScene("A");
    await settle();
    expect(t.source.requested).toEqual(["a-preview.jpg", "a-light.jpg"]);
    const second = t.openScene("B");
    const stalePreview = t.source.finish("a-preview.jpg");
    await first;
    expect(stalePreview.disposed).toBe(true);
    t.source.finish("b.jpg");
    await second;
    expect(t.shown.map((s) => s.address)).toEqual(["b.jpg"]);
  });

  it("swaps the light picture for the full one once the view needs more detail, and only for the current scene", async () => {
    const options = { variants: { a: { light: "a-light" } }, preferLight: true };
    const t = lifecycle(options);
    const open = t.openScene("A");
    await settle();
    const light = t.source.finish("a-light.jpg");
    await open;
    // Nothing to refine while the light picture is enough.
    t.panoramas.refineActivePanorama();
    expect(t.source.requested).toEqual(["a-light.jpg"]);

    options.preferLight = false;
    t.panoramas.refineActivePanorama();
    t.panoramas.refineActivePanorama();
    expect(t.source.requested).toEqual(["a-light.jpg", "a.jpg"]);
    const full = t.source.finish("a.jpg");
    await settle();
    expect(t.shown.map((s) => s.address)).toEqual(["a-light.jpg", "a.jpg"]);
    expect(light.disposed).toBe(true);
    expect(full.disposed).toBe(false);
    // The full picture is never traded back for the light one.
    options.preferLight = true;
    t.panoramas.refineActivePanorama();
    expect(t.source.requested).toHaveLength(2);

    // A full picture that arrives after the visitor moved on is kept in the cache but not shown.
    const laterOptions = { variants: { a: { light: "a-light" } }, preferLight: true };
    const later = lifecycle(laterOptions);
    const openA = later.openScene("A");
    await settle();
    later.source.finish("a-light.jpg");
    await openA;
    laterOptions.preferLight = false;
    later.panoramas.refineActivePanorama();
    const openB = later.openScene("B");
    await settle();
    later.source.finish("b.jpg");
    await openB;
    later.source.finish("a.jpg");
    await settle();
    expect(later.shown.map((s) => s.address)).toEqual(["a-light.jpg", "b.jpg"]);
    expect(later.cache.addressOf("a")).toBe("a.jpg");
  });

  it("lets a scene without a panorama end a pending load, so its picture never shows later", async () => {
    const t = lifecycle({ variants: { a: { preview: "a-preview" } } });
    const open = t.openScene("A");
    await settle();
    t.source.finish("a-preview.jpg");
    await open;
    await t.openScene("X");
    t.source.finish("a.jpg");
    await settle();
    expect(t.shown.map((s) => s.address)).toEqual(["a-preview.jpg"]);
    expect(t.overlay().error).toBe(PANORAMA_PATH_MISSING);
  });

  it("uses no preview in VR", async () => {
    const t = lifecycle({ variants: { a: { preview: "a-preview" } }, vr: true });
    const open = t.openScene("A");
    await settle();
    expect(t.source.requested).toEqual(["a.jpg"]);
    t.source.finish("a.jpg");
    await open;
  });

  it("preloads still panoramas through the same cache and ignores their failures", async () => {
    const t = lifecycle();
    t.panoramas.preloadScenePanorama(scene("B", "b"));
    t.panoramas.preloadScenePanorama(scene("Y", "nothing"));
    t.source.finish("b.jpg");
    await settle();
    await t.openScene("B");
    expect(t.source.requested).toEqual(["b.jpg"]);
    expect(t.log).not.toContain("loading");
    t.panoramas.preloadScenePanorama(scene("C", "c"));
    t.source.fail("c.jpg");
    await settle();
    expect(t.overlay().error).toBe("");
  });
});
