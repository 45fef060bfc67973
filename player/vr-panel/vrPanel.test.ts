// @vitest-environment happy-dom
import * as THREE from "three";
import { describe, expect, it, vi } from "vitest";
import type { Asset, Hotspot, Scene } from "../../model";
import type { VrPointer } from "../vr/toolkit";
import { REGIONS_KEY, type VrRegion } from "../vr/toolkit";
import {
  clampZoom, fitIntoBox, loadingText, stepDocumentPage, stepGalleryIndex, VR_PANEL, vrFrameLayout, vrPanelContent,
} from "./content";
import { buildVrMapTexture, createVrMap, MAP, vrMapGeometry, vrMapPages, vrMapStartPage, vrMapWidth, VR_MAP_PX_PER_METER } from "./map";
import { createVrWorldPanel, type VrPanelLoaders, type VrPdfDocument, type VrPictureSource } from "./panel";
import { buildVrModelBackdropTexture, buildVrPanelCardTexture, cardHeightPx } from "./pictures";

// ---- helpers --------------------------------------------------------------------------------------

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    resolve = a;
    reject = b;
  });
  return { promise, resolve, reject };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const assets: Asset[] = [
  { id: "a-model", name: "tv.glb", kind: "object", relativePath: "assets/tv.glb" },
  { id: "a-pic", name: "pic.jpg", kind: "image", relativePath: "assets/pic.jpg" },
  { id: "a-pic2", name: "pic2.jpg", kind: "image", relativePath: "assets/pic2.jpg" },
  { id: "a-pic3", name: "pic3.jpg", kind: "image", relativePath: "assets/pic3.jpg" },
  { id: "a-gone", name: "gone.jpg", kind: "image", relativePath: "" },
  { id: "a-pdf", name: "manual.pdf", kind: "document", relativePath: "assets/manual.pdf" },
] as Asset[];
const assetById = (id: string | undefined) => assets.find((asset) => asset.id === id);
const sourceFor = (asset: Asset | undefined) => asset?.relativePath ?? "";

function hotspot(fields: Partial<Hotspot>): Hotspot {
  return { id: `h-${Math.random()}`, type: "info", label: "", position: { yaw: 0, pitch: 0 }, ...fields } as Hotspot;
}

/** A model of stacked boxes, each a labelled layer. */
function layeredModel(layers: number, size = 2): THREE.Group {
  const root = new THREE.Group();
  for (let i = 0; i < layers; i += 1) {
    const part = new THREE.Group();
    part.userData = { layerIndex: i, label: `Layer ${i + 1}` };
    part.position.set(0, 0, (i - layers / 2) * 0.1 * size);
    part.add(new THREE.Mesh(new THREE.BoxGeometry(size, size * 0.6, 0.05 * size), new THREE.MeshStandardMaterial()));
    root.add(part);
  }
  return root;
}

function picture(width: number, height: number): VrPictureSource {
  return { width, height };
}

interface Harness {
  panel: ReturnType<typeof createVrWorldPanel>;
  scene: THREE.Scene;
  camera: THREE.PerspectiveCamera;
  looks: boolean[];
  loads: { model: Array<Deferred<THREE.Object3D>>; image: Array<{ address: string; d: Deferred<VrPictureSource | null> }>; open: Array<Deferred<VrPdfDocument | null>>; render: Array<{ page: number; d: Deferred<VrPictureSource> }> };
  progress: Array<(loaded: number, total: number | null) => void>;
}

function harness(stereo = false): Harness {
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(70, 1, 0.01, 100);
  scene.add(camera);
  const looks: boolean[] = [];
  const loads: Harness["loads"] = { model: [], image: [], open: [], render: [] };
  const progress: Harness["progress"] = [];
  const loaders: VrPanelLoaders = {
    model: (_address, report) => {
      const d = deferred<THREE.Object3D>();
      loads.model.push(d);
      progress.push(report);
      return d.promise;
    },
    image: (address) => {
      const d = deferred<VrPictureSource | null>();
      loads.image.push({ address, d });
      return d.promise;
    },
    openDocument: () => {
      const d = deferred<VrPdfDocument | null>();
      loads.open.push(d);
      return d.promise;
    },
    renderPage: (_doc, page) => {
      const d = deferred<VrPictureSource>();
      loads.render.push({ page, d });
      return d.promise;
    },
  };
  const panel = createVrWorldPanel({
    THREE,
    tourScene: () => scene,
    camera: () => camera,
    isStereo: () => stereo,
    content: (h) => vrPanelContent(h, assetById, sourceFor),
    loaders,
    tourAccent: () => "#f59e0b",
    setFullscreenLook: (on) => looks.push(on),
    tooltip: () => null,
    stageRect: () => null,
    clickInEye: (x, y) => ({ x, y }),
    requestRender: () => undefined,
    now: () => 0,
  });
  return { panel, scene, camera, looks, loads, progress };
}

/** Casts a real ray from the camera at the centre of a named region of a mesh's picture. */
function hitRegion(camera: THREE.Camera, mesh: THREE.Mesh, name: string, targets: THREE.Object3D[]): THREE.Intersection | null {
  const regions = mesh.userData[REGIONS_KEY] as VrRegion[];
  const region = regions.find((entry) => entry.name === name)!;
  const { width, height } = (mesh.geometry as THREE.PlaneGeometry).parameters;
  const u = (region.x0 + region.x1) / 2;
  const y = (region.y0 + region.y1) / 2;
  let root: THREE.Object3D = mesh;
  while (root.parent) root = root.parent;
  root.updateMatrixWorld(true);
  const point = mesh.localToWorld(new THREE.Vector3((u - 0.5) * width, (0.5 - y) * height, 0));
  const origin = camera.getWorldPosition(new THREE.Vector3());
  const ray = new THREE.Raycaster(origin, point.sub(origin).normalize());
  const hits = ray.intersectObjects(targets, true);
  return hits[0] ?? null;
}

function doc(pages: number): VrPdfDocument & { destroyed: number } {
  const made = { numPages: pages, destroyed: 0, destroy: () => (made.destroyed += 1) };
  return made;
}

// ---- content --------------------------------------------------------------------------------------

describe("what the panel shows", () => {
  it.each([
    ["info with a model and a picture: the model", { type: "info", objectAssetId: "a-model", imageAssetId: "a-pic" }, "model", "tv.glb"],
    ["info with a picture only: the picture", { type: "info", imageAssetId: "a-pic" }, "image", "assets/pic.jpg"],
    ["object hotspot", { type: "object", assetId: "a-model" }, "model", "tv.glb"],
    ["image hotspot", { type: "image", assetId: "a-pic" }, "image", "assets/pic.jpg"],
    ["image hotspot whose picture has no address", { type: "image", assetId: "a-gone" }, null, ""],
    ["document hotspot", { type: "document", assetId: "a-pdf" }, "document", "assets/manual.pdf"],
    ["info without media", { type: "info" }, null, ""],
  ] as const)("%s", (_name, fields, kind, address) => {
    const shown = vrPanelContent(hotspot(fields as Partial<Hotspot>), assetById, sourceFor);
    expect(shown.attachment?.kind ?? null).toBe(kind);
    if (kind === "model") expect(shown.attachment?.address).toBe("assets/tv.glb");
    else if (kind) expect(shown.attachment?.address).toBe(address);
  });

  it("falls back for title and description, keeps the gallery's pictures with an address", () => {
    expect(vrPanelContent(hotspot({ label: "Pump" }), assetById, sourceFor)).toMatchObject({ title: "Pump", description: "No description added." });
    expect(vrPanelContent(hotspot({}), assetById, sourceFor).title).toBe("Hotspot");
    const withFile = vrPanelContent(hotspot({ type: "document", assetId: "a-pdf", title: "Manual" }), assetById, sourceFor);
    expect(withFile.description).toBe("manual.pdf");
    expect(vrPanelContent(hotspot({ description: "**Bold** and [a link](https://x.test)" }), assetById, sourceFor).description).toBe("Bold and a link");
    const gallery = vrPanelContent(
      hotspot({ type: "image", assetId: "a-pic", gallery: [{ assetId: "a-pic2" }, { assetId: "a-gone" }, { assetId: "a-pic3" }] } as Partial<Hotspot>),
      assetById, sourceFor,
    );
    expect(gallery.gallery).toEqual(["assets/pic.jpg", "assets/pic2.jpg", "assets/pic3.jpg"]);
    expect(vrPanelContent(hotspot({ iconColor: "#112233" }), assetById, sourceFor).accent).toBe("#112233");
  });

  it("shows the loading percentage as a whole number with a percent sign", () => {
    expect(loadingText("model", 0.4213, false)).toBe("Loading 3D model... 42%");
    expect(loadingText("image", null, false)).toBe("Loading image...");
    expect(loadingText("model", 1, true)).toBe("Preparing 3D model...");
  });
});

// ---- layout ---------------------------------------------------------------------------------------

describe("card and frame sizes", () => {
  it("gives the card its height from its lines, and the frame a margin of 0.12 in all", () => {
    expect(cardHeightPx(1, 1)).toBeCloseTo(120 + 70.8 + 10.2 + 56.8, 6);
    expect(cardHeightPx(2, 7)).toBeCloseTo(120 + 141.6 + 10.2 + 397.6, 6);
    const long = buildVrPanelCardTexture("A title", "word ".repeat(400), "#ff0000", true);
    expect(long.height).toBeCloseTo(cardHeightPx(1, 7), 6);
    const flat = vrFrameLayout(0.3, { kind: "flat", planeWidth: 0.95, planeHeight: 0.5, galleryCount: 1 });
    const fit = (1.05 - 0.12) / 0.95;
    expect(flat.contentScale).toBeCloseTo(fit, 6);
    expect(flat.frameHeight).toBeCloseTo(0.5 * fit + 0.12, 6);
    expect(flat.frameY).toBeCloseTo(0.62 - 0.3 - flat.frameHeight / 2, 6);
    const gallery = vrFrameLayout(0.3, { kind: "flat", planeWidth: 0.95, planeHeight: 0.5, galleryCount: 3 });
    expect(gallery.frameHeight - flat.frameHeight).toBeCloseTo(0.13, 6);
    expect(gallery.frameY - gallery.contentY).toBeCloseTo(0.065, 6);
    expect(fitIntoBox(0.5)).toEqual({ width: 0.95, height: 0.475 });
    expect(fitIntoBox(2)).toEqual({ width: 0.39, height: 0.78 });
  });

  it("keeps a model's frame at least 0.55 high and shrinks the model by the perspective", () => {
    const small = vrFrameLayout(0.3, { kind: "model", frameSize: 1, holderScale: 0.2 });
    expect(small.frameHeight).toBe(0.55);
    const big = vrFrameLayout(0.3, { kind: "model", frameSize: 2, holderScale: 0.55 });
    expect(big.frameHeight).toBeCloseTo(2 * 0.55 * 0.85, 6);
    const p = (1.4 - big.contentZ) / 1.48;
    expect(big.contentZ).toBeCloseTo(-0.08 + 0.55 + 0.03, 6);
    expect(big.contentY).toBeCloseTo(big.frameY * p, 6);
    expect(big.contentScale).toBeCloseTo(Math.min(1, (0.85 * 0.935 * p) / 0.55), 6);
  });
});

// ---- the panel ------------------------------------------------------------------------------------

describe("the world panel", () => {
  it("hangs the frame under the card; its controls answer real ray hits; zoom stops at 3 and 0.4", async () => {
    const h = harness();
    const opening = h.panel.showVrWorldPanel(hotspot({ type: "info", title: "TV", objectAssetId: "a-model" }));
    const { card, loading, cardHeight } = h.panel.inspect();
    expect(card!.position.y).toBeCloseTo(0.62 - cardHeight / 2, 6);
    expect(card!.position.z).toBe(-0.08);
    expect(loading).not.toBeNull();
    h.progress[0](42, 100);
    expect(h.panel.inspect().loading!.fraction).toBeCloseTo(0.42, 6);
    h.loads.model[0].resolve(layeredModel(4));
    await opening;
    const state = h.panel.inspect();
    expect(state.kind).toBe("model");
    expect(state.loading).toBeNull();
    expect(state.frame!.hasExplode).toBe(true);
    expect(state.frame!.mesh.position.y).toBeCloseTo(0.62 - cardHeight - state.frame!.height / 2, 6);
    const targets = h.panel.pickVrPanelTargets();
    expect(h.panel.resolveVrPanelHit(hitRegion(h.camera, state.card!, "close", targets))).toBe("close");
    for (const name of ["zoomIn", "zoomOut", "fullscreen", "explode"]) {
      expect(h.panel.resolveVrPanelHit(hitRegion(h.camera, state.frame!.mesh, name, targets))).toBe(name);
    }
    // The model turns by itself until the visitor explodes it; assembling does not restart it.
    const before = state.content!.rotation.y;
    h.panel.updateVrWorldPanel(16);
    expect(state.content!.rotation.y).toBeCloseTo(before + 0.006, 9);
    expect(h.panel.performVrPanelAction("explode")).toBe(true);
    h.panel.performVrPanelAction("explode");
    const turned = state.content!.rotation.y;
    h.panel.updateVrWorldPanel(32);
    expect(state.content!.rotation.y).toBe(turned);
    for (let i = 0; i < 10; i += 1) h.panel.performVrPanelAction("zoomIn");
    expect(h.panel.inspect().zoom).toBe(3);
    expect(state.content!.scale.x).toBeCloseTo(h.panel.inspect().baseScale * 3, 9);
    for (let i = 0; i < 20; i += 1) h.panel.performVrPanelAction("zoomOut");
    expect(h.panel.inspect().zoom).toBe(0.4);
    expect(h.panel.performVrPanelAction("nothing")).toBe(false);
  });

  it("in full screen hides the card from rays, centres the frame, offers a close control and ignores misses", async () => {
    const h = harness();
    const opening = h.panel.showVrWorldPanel(hotspot({ type: "image", title: "Pic", assetId: "a-pic" }));
    h.loads.image[0].d.resolve(picture(1600, 900));
    await opening;
    const { card, frame } = h.panel.inspect();
    const docked = frame!.mesh.position.y;
    h.panel.performVrPanelAction("fullscreen");
    expect(h.looks.at(-1)).toBe(true);
    expect(card!.visible).toBe(false);
    expect(h.panel.pickVrPanelTargets()).not.toContain(card);
    expect(h.panel.resolveVrPanelHit({ object: card!, uv: new THREE.Vector2(0.95, 0.95) } as unknown as THREE.Intersection)).toBeNull();
    expect(frame!.mesh.position.y).toBe(0);
    expect(frame!.mesh.scale.x).toBeCloseTo(1.6, 9);
    // Flat content lies over the backdrop; its controls are a plane in front of it.
    expect(frame!.mesh.userData[REGIONS_KEY]).toBeUndefined();
    expect((frame!.controls!.userData[REGIONS_KEY] as VrRegion[]).map((r) => r.name)).toContain("close");
    expect(h.panel.provider.selectMissed!({ kind: "controller", index: 0, source: null, raycaster: new THREE.Raycaster() })).toBe(true);
    const close = hitRegion(h.camera, frame!.controls!, "close", h.panel.pickVrPanelTargets());
    expect(h.panel.resolveVrPanelHit(close)).toBe("close");
    h.panel.performVrPanelAction("fullscreen");
    expect(frame!.mesh.position.y).toBe(docked);
    expect(card!.visible).toBe(true);
    expect(h.panel.provider.selectMissed!({ kind: "controller", index: 0, source: null, raycaster: new THREE.Raycaster() })).toBe(false);
  });

  it("pages a gallery both ways round, the newest load winning", async () => {
    const h = harness();
    const opening = h.panel.showVrWorldPanel(
      hotspot({ type: "image", assetId: "a-pic", gallery: [{ assetId: "a-pic2" }, { assetId: "a-pic3" }] } as Partial<Hotspot>),
    );
    h.loads.image[0].d.resolve(picture(1600, 900));
    await opening;
    expect(h.panel.inspect().frame!.pager).toBe("1 / 3");
    h.panel.performVrPanelAction("prevPage");
    expect(h.loads.image[1].address).toBe("assets/pic3.jpg");
    h.loads.image[1].d.resolve(picture(600, 900));
    await settle();
    expect(h.panel.inspect().galleryIndex).toBe(2);
    expect(h.panel.inspect().frame!.pager).toBe("3 / 3");
    // A tall picture fits the first one's box by its height: not stretched.
    const plane = h.panel.inspect().content as THREE.Mesh<THREE.PlaneGeometry>;
    expect(plane.geometry.parameters.width / plane.geometry.parameters.height).toBeCloseTo(600 / 900, 6);
    h.panel.performVrPanelAction("nextPage");
    expect(h.loads.image[2].address).toBe("assets/pic.jpg");
    h.loads.image[2].d.resolve(null);
    await settle();
    expect(h.panel.inspect().galleryIndex).toBe(2);
    expect([stepGalleryIndex(0, -1, 3), stepGalleryIndex(2, 1, 3), stepGalleryIndex(1, -7, 3)]).toEqual([2, 0, 0]);
  });

  it("pages a document within its bounds, the newest render winning, each page at its own aspect", async () => {
    const h = harness();
    const opening = h.panel.showVrWorldPanel(hotspot({ type: "document", assetId: "a-pdf" }));
    const pdf = doc(5);
    h.loads.open[0].resolve(pdf);
    await settle();
    expect(h.loads.render[0].page).toBe(1);
    h.loads.render[0].d.resolve(picture(1400, 1980));
    await opening;
    expect(h.panel.inspect().frame!.pager).toBe("1 / 5");
    h.panel.performVrPanelAction("prevPage");
    expect(h.loads.render).toHaveLength(1);
    h.panel.performVrPanelAction("nextPage");
    h.panel.performVrPanelAction("nextPage");
    // Both step from the page shown: the second asks for page 2 as well, and only it counts.
    expect(h.loads.render.map((r) => r.page)).toEqual([1, 2, 2]);
    h.loads.render[2].d.resolve(picture(1980, 1400));
    await settle();
    h.loads.render[1].d.resolve(picture(1400, 1400));
    await settle();
    const state = h.panel.inspect();
    expect(state.page).toBe(1);
    expect(state.frame!.pager).toBe("2 / 5");
    const plane = state.content as THREE.Mesh<THREE.PlaneGeometry>;
    expect(plane.geometry.parameters.width / plane.geometry.parameters.height).toBeCloseTo(1980 / 1400, 6);
    expect(stepDocumentPage(4, 1, 5)).toBeNull();
    h.panel.hideVrWorldPanel();
    expect(pdf.destroyed).toBe(1);
  });

  it("releases a slow model when another panel opened meanwhile, and a document closed while loading", async () => {
    const h = harness();
    const slow = h.panel.showVrWorldPanel(hotspot({ type: "object", assetId: "a-model" }));
    const next = h.panel.showVrWorldPanel(hotspot({ type: "image", assetId: "a-pic" }));
    h.loads.image[0].d.resolve(picture(800, 600));
    await next;
    const model = layeredModel(3);
    const disposed = vi.fn();
    model.traverse((node) => (node as THREE.Mesh).geometry?.addEventListener("dispose", disposed));
    h.loads.model[0].resolve(model);
    await slow;
    expect(disposed).toHaveBeenCalledTimes(3);
    expect(model.parent?.parent ?? null).toBeNull();
    expect(h.panel.inspect().kind).toBe("image");

    const opening = h.panel.showVrWorldPanel(hotspot({ type: "document", assetId: "a-pdf" }));
    h.panel.hideVrWorldPanel();
    const late = doc(3);
    h.loads.open[0].resolve(late);
    await settle();
    h.loads.render[0]?.d.resolve(picture(100, 100));
    await opening;
    expect(late.destroyed).toBe(1);
    expect(h.panel.inspect().content).toBeNull();
    expect(h.panel.isOpen()).toBe(false);
  });

  it("leaves the card alone when a load fails; a one-part model has no explode control", async () => {
    const h = harness();
    const failing = h.panel.showVrWorldPanel(hotspot({ type: "object", assetId: "a-model" }));
    h.loads.model[0].reject(new Error("broken"));
    await failing;
    expect(h.panel.inspect()).toMatchObject({ frame: null, content: null, loading: null });
    expect(h.panel.inspect().card).not.toBeNull();
    const single = h.panel.showVrWorldPanel(hotspot({ type: "object", assetId: "a-model" }));
    h.loads.model[1].resolve(layeredModel(1));
    await single;
    expect(h.panel.inspect().frame!.hasExplode).toBe(false);
    expect((h.panel.inspect().frame!.mesh.userData[REGIONS_KEY] as VrRegion[]).map((r) => r.name)).not.toContain("explode");
  });

  it("clamps what the sync hooks set", async () => {
    const h = harness();
    expect(h.panel.syncHooks.getState()).toBeUndefined();
    const opening = h.panel.showVrWorldPanel(hotspot({ type: "object", assetId: "a-model" }));
    h.loads.model[0].resolve(layeredModel(3));
    await opening;
    h.panel.syncHooks.setRotation(5, 2);
    h.panel.syncHooks.setZoom(10);
    h.panel.syncHooks.setRotation("x", Number.NaN);
    h.panel.syncHooks.setExploded(true);
    h.panel.syncHooks.setFullscreen(true);
    expect(h.panel.syncHooks.getState()).toEqual({ rotationX: 1.2, rotationY: 2, zoom: 1.6, exploded: true, fullscreen: true });
    h.panel.syncHooks.setZoom(0.1);
    h.panel.syncHooks.setFullscreen(true);
    expect(h.panel.syncHooks.getState()).toMatchObject({ zoom: 0.4, fullscreen: true });
    expect(clampZoom(99)).toBe(3);
  });

  it("turns the model by a mouse drag in desktop stereo, and zooms by the wheel", async () => {
    const h = harness(true);
    const opening = h.panel.showVrWorldPanel(hotspot({ type: "object", assetId: "a-model" }));
    h.loads.model[0].resolve(layeredModel(3));
    await opening;
    h.panel.updateVrWorldPanel(0);
    const { content } = h.panel.inspect();
    h.scene.updateMatrixWorld(true);
    const centre = content!.getWorldPosition(new THREE.Vector3()).project(h.camera);
    const turned = content!.rotation.y;
    // The harness maps a click straight to the eye's −1..1 coordinates.
    h.panel.handleStereoPointerDown({ clientX: centre.x, clientY: centre.y } as PointerEvent);
    h.panel.handleStereoPointerMove({ clientX: centre.x + 50, clientY: centre.y + 500 } as PointerEvent);
    expect(content!.rotation.y).toBeCloseTo(turned + 0.5, 9);
    expect(content!.rotation.x).toBe(1.2);
    h.panel.handleStereoPointerUp();
    // Interaction stops the idle turn.
    h.panel.updateVrWorldPanel(16);
    expect(content!.rotation.y).toBeCloseTo(turned + 0.5, 9);
    expect(h.panel.handleStereoWheel({ deltaY: -100 } as WheelEvent)).toBe(true);
    expect(h.panel.inspect().zoom).toBeCloseTo(1.12, 9);
    // A press beside the model starts no drag.
    h.panel.handleStereoPointerDown({ clientX: 0.99, clientY: -0.99 } as PointerEvent);
    h.panel.handleStereoPointerMove({ clientX: 2, clientY: 0 } as PointerEvent);
    expect(content!.rotation.y).toBeCloseTo(turned + 0.5, 9);
  });

  it("turns the model with a controller grab, twisting like a held object", async () => {
    const h = harness();
    const opening = h.panel.showVrWorldPanel(hotspot({ type: "object", assetId: "a-model", autoRotate: false } as Partial<Hotspot>));
    h.loads.model[0].resolve(layeredModel(3));
    await opening;
    const { content, frame } = h.panel.inspect();
    h.panel.updateVrWorldPanel(0);
    expect(content!.rotation.y).toBe(0);
    const source = new THREE.Object3D();
    h.scene.add(source);
    const pointer: VrPointer = { kind: "controller", index: 1, source, raycaster: new THREE.Raycaster() };
    h.panel.provider.select({ object: frame!.mesh, uv: new THREE.Vector2(0.5, 0.5), point: new THREE.Vector3(), distance: 1 } as THREE.Intersection, pointer);
    source.rotation.y = -0.1;
    source.updateMatrixWorld();
    h.panel.updateVrWorldPanel(16);
    expect(content!.rotation.y).toBeCloseTo(-(Math.atan2(Math.sin(0.1), -Math.cos(0.1)) - Math.atan2(0, -1)) * 2.2, 6);
    h.panel.provider.selectEnd!(pointer);
    const held = content!.rotation.y;
    source.rotation.y = 0.3;
    h.panel.updateVrWorldPanel(32);
    expect(content!.rotation.y).toBe(held);
  });
});

// ---- the site map ---------------------------------------------------------------------------------

function scenes(count: number, area = "area-1"): Scene[] {
  return Array.from({ length: count }, (_, i) => ({ id: `s${i + 1}`, name: `Room ${i + 1}`, areaId: area, hotspots: [] }) as unknown as Scene);
}

function mapInput(list: Scene[], floorplans: unknown = []) {
  const areas = [...new Set(list.map((s) => (s as unknown as { areaId: string }).areaId))].map((id) => ({ id, name: id === "area-1" ? "Ground" : "" }));
  return { scenes: list, areas, areaOf: (s: Scene) => (s as unknown as { areaId: string }).areaId, floorplans, imageOf: (id: string) => (id ? `plan-${id}.png` : "") };
}

describe("site map pages", () => {
  it.each([
    [10, 4, 1],
    [13, 4, 2],
    [3, 3, 1],
    [1, 2, 1],
  ])("%i scenes in one area: %i columns, %i pages", (count, columns, pages) => {
    const map = vrMapPages(mapInput(scenes(count)));
    expect(map.columns).toBe(columns);
    expect(map.pages).toHaveLength(pages);
    expect(map.pages[0].scenes).toHaveLength(Math.min(count, columns * 3));
  });

  it("puts floors first, areas in chain order, and one empty page for a tour without scenes", () => {
    const list = [...scenes(3), ...scenes(2, "area-2").map((s, i) => ({ ...s, id: `t${i}` }))];
    // s1 -> s3 -> s2: the chain order follows the first link.
    (list[0] as unknown as { hotspots: unknown[] }).hotspots = [{ type: "navigation", targetSceneId: "s3" }];
    (list[2] as unknown as { hotspots: unknown[] }).hotspots = [{ type: "navigation", targetSceneId: "s2" }];
    const plans = [{ id: "p", name: "", assetId: "plan", markers: [{ id: "m", label: "", sceneId: "s2", x: 0.5, y: 0.5, heading: 30 }] }];
    const map = vrMapPages(mapInput(list, plans));
    expect(map.groups.map((g) => [g.kind, g.label, g.count])).toEqual([["floor", "Floor 1", 1], ["area", "Ground", 3], ["area", "Area", 2]]);
    expect(map.pages[1].scenes.map((s) => s.id)).toEqual(["s1", "s3", "s2"]);
    expect(vrMapStartPage(map, "s2")).toBe(0);
    expect(vrMapStartPage(map, "t1")).toBe(2);
    expect(vrMapStartPage(map, "nowhere")).toBe(0);
    const empty = vrMapPages(mapInput([]));
    expect(empty.pages).toEqual([{ group: -1, index: 0, pages: 1, scenes: [] }]);
  });

  it("sizes the picture from its columns, rows and tabs", async () => {
    const map = vrMapPages(mapInput(scenes(13)));
    expect(vrMapWidth(4)).toBe(120 + 1600 + 96);
    const first = vrMapGeometry(map, 0, 1);
    expect(first.contentStart).toBe(60 + 128);
    expect(first.height).toBe(188 + 3 * 336 - 32 + 60);
    expect(vrMapGeometry(map, 1, 1).height).toBe(188 + 336 - 32 + 60);
    const drawn = await buildVrMapTexture({
      map, pageIndex: 0, currentSceneId: "s2", accent: "#f59e0b", sceneCount: 13, thumbnailOf: () => "", sceneById: () => undefined,
      loadImage: async () => null,
    });
    const names = drawn.regions.map((r) => r.name);
    expect(names).toContain("nextPage");
    expect(names).not.toContain("prevPage");
    expect(names.filter((n) => n.startsWith("scene:"))).toHaveLength(12);
    const card = drawn.regions.find((r) => r.name === "scene:s6")!;
    expect(card.x0 * drawn.width).toBeCloseTo(60 + 432, 6);
    expect(card.y0 * drawn.height).toBeCloseTo(188 + 336, 6);
  });
});

describe("the site map in the scene", () => {
  function mapHarness(list: Scene[], plans: unknown = [], stereo = false, current = "s1") {
    const scene = new THREE.Scene();
    const camera = new THREE.PerspectiveCamera(70, 1, 0.01, 100);
    scene.add(camera);
    const opened: string[] = [];
    let yaw = 0;
    const map = createVrMap({
      THREE,
      tourScene: () => scene,
      camera: () => camera,
      isStereo: () => stereo,
      pages: () => vrMapPages(mapInput(list, plans)),
      draw: (pages, pageIndex) =>
        buildVrMapTexture({
          map: pages, pageIndex, currentSceneId: current, accent: "#f59e0b", sceneCount: list.length, thumbnailOf: () => "",
          sceneById: (id) => list.find((s) => s.id === id), loadImage: async () => ({ width: 1000, height: 500 }) as unknown as HTMLImageElement,
        }),
      currentSceneId: () => current,
      accent: () => "#f59e0b",
      headYaw: () => yaw,
      openScene: (id) => opened.push(id),
      requestRender: () => undefined,
    });
    return { map, scene, camera, opened, setYaw: (v: number) => (yaw = v) };
  }

  it("pages by its arrows and tabs, follows the pointed card, and opens the chosen scene", async () => {
    const list = [...scenes(13), ...scenes(2, "area-2").map((s, i) => ({ ...s, id: `t${i}` }))];
    const h = mapHarness(list, [], true);
    await h.map.showVrMap();
    const { mesh, group } = h.map.inspect();
    expect(group!.position.z).toBeCloseTo(-1.3, 6);
    const width = (mesh!.geometry as THREE.PlaneGeometry).parameters.width;
    expect(width).toBeCloseTo(vrMapWidth(4) / VR_MAP_PX_PER_METER, 6);
    const next = hitRegion(h.camera, mesh!, "nextPage", h.map.pickVrMapTargets());
    h.map.provider.select(next!, { kind: "click", index: -1, source: null, raycaster: new THREE.Raycaster() });
    await settle();
    expect(h.map.inspect().pageIndex).toBe(1);
    const tab = hitRegion(h.camera, h.map.inspect().mesh!, "area:1", h.map.pickVrMapTargets());
    expect(h.map.resolveVrMapHit(tab)).toBe("area:1");
    h.map.performVrMapAction("area:1");
    await settle();
    expect(h.map.inspect().pageIndex).toBe(2);
    // The centre of the view in desktop stereo: the outline is shown over the card there, or hidden.
    h.map.updateVrMapHover();
    expect(h.map.inspect().outline!.visible).toBe(false);
    h.map.inspect().group!.position.x = h.map.inspect().mesh!.geometry.parameters.width / 2 - (60 + 200) / VR_MAP_PX_PER_METER;
    h.map.inspect().group!.position.y = (188 + 116 + 152) / VR_MAP_PX_PER_METER - h.map.inspect().mesh!.geometry.parameters.height / 2;
    h.scene.updateMatrixWorld(true);
    h.map.updateVrMapHover();
    expect(h.map.inspect().outline!.visible).toBe(true);
    const scene = hitRegion(h.camera, h.map.inspect().mesh!, "scene:t1", h.map.pickVrMapTargets());
    h.map.provider.select(scene!, { kind: "click", index: -1, source: null, raycaster: new THREE.Raycaster() });
    expect(h.opened).toEqual(["t1"]);
    expect(h.map.isOpen()).toBe(false);
  });

  it("in a headset puts the outline over the card a controller points at", async () => {
    const h = mapHarness(scenes(3));
    await h.map.showVrMap();
    const { mesh, outline } = h.map.inspect();
    const pointer: VrPointer = { kind: "controller", index: 0, source: null, raycaster: new THREE.Raycaster() };
    h.map.provider.pointed!(hitRegion(h.camera, mesh!, "scene:s2", h.map.pickVrMapTargets()), pointer);
    h.map.updateVrMapHover();
    expect(outline!.visible).toBe(true);
    const { width, height } = mesh!.geometry.parameters;
    expect(outline!.position.x).toBeCloseTo(((60 + 432 + 200) / vrMapWidth(3) - 0.5) * width, 6);
    expect(outline!.position.y).toBeCloseTo((0.5 - (188 + 152) / (height * VR_MAP_PX_PER_METER)) * height, 6);
    h.map.provider.pointed!(null, pointer);
    h.map.updateVrMapHover();
    expect(outline!.visible).toBe(false);
  });

  it("closes on a select beside it in desktop stereo as in a headset, and drops a stale page", async () => {
    for (const stereo of [true, false]) {
      const h = mapHarness(scenes(3), [], stereo);
      await h.map.showVrMap();
      expect(h.map.provider.selectMissed!({ kind: stereo ? "click" : "controller", index: 0, source: null, raycaster: new THREE.Raycaster() })).toBe(true);
      expect(h.map.isOpen()).toBe(false);
    }
    const h = mapHarness(scenes(30));
    await h.map.showVrMap();
    const first = h.map.goToVrMapPage(1);
    const second = h.map.goToVrMapPage(2);
    await Promise.all([first, second]);
    expect(h.map.inspect().pageIndex).toBe(2);
  });

  it("opens on the current scene's floor with a radar at its pin that turns with the head", async () => {
    const list = scenes(3);
    const plans = [{ id: "p", name: "Ground plan", assetId: "plan", north: 15, markers: [{ id: "m", label: "", sceneId: "s2", x: 0.25, y: 0.5, heading: 30 }] }];
    const h = mapHarness(list, plans, false, "s2");
    await h.map.showVrMap();
    const { radar, mesh, pageIndex } = h.map.inspect();
    expect(pageIndex).toBe(0);
    expect(radar).not.toBeNull();
    const geometry = mesh!.geometry.parameters;
    const plan = vrMapGeometry(h.map.inspect().map!, 0, 0.5).plan!;
    expect(radar!.position.x).toBeCloseTo(((plan.x + 0.25 * plan.width) / (geometry.width * VR_MAP_PX_PER_METER) - 0.5) * geometry.width, 6);
    h.setYaw(20);
    h.map.updateVrMapHover();
    expect(radar!.rotation.z).toBeCloseTo((-50 * Math.PI) / 180, 9);
    expect(vrMapGeometry(h.map.inspect().map!, 0, 0.5).height).toBe(60 + 128 + 116 + Math.max(plan.height, 240) + 60);
    expect(plan.height).toBeLessThanOrEqual(MAP.planMaxHeight);
  });
});

describe("the frame picture", () => {
  it("never puts a pager beside the explode control and keeps regions apart", () => {
    const both = buildVrModelBackdropTexture({ width: 1.05, height: 0.8, fullscreen: false, accent: "#fff", hasExplode: true, exploded: false, pager: "1 / 2" });
    expect(both.regions.map((r) => r.name).sort()).toEqual(["explode", "fullscreen", "zoomIn", "zoomOut"]);
    const pager = buildVrModelBackdropTexture({ width: 1.05, height: 0.8, fullscreen: true, accent: "#fff", hasExplode: false, exploded: false, pager: "1 / 2" });
    const regions = pager.regions;
    expect(regions.map((r) => r.name).sort()).toEqual(["close", "fullscreen", "nextPage", "prevPage", "zoomIn", "zoomOut"]);
    for (const a of regions) for (const b of regions) {
      if (a === b) continue;
      const overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
      expect(overlap, `${a.name} / ${b.name}`).toBe(false);
    }
    expect(VR_PANEL.margin).toBe(0.12);
  });
});
