// @vitest-environment happy-dom
import * as THREE from "three";
import { describe, expect, it } from "vitest";
import type { Asset, Hotspot } from "../../model";
import { documentFrameAddress, galleryEntries, isFramableDocument, panelLink, panelTitle, fallbackDescription, sizeClass } from "./content";
import { hasBuiltInPdfViewer } from "./documentPages";
import { setUpMessageGallery } from "./gallery";
import { createLayerStack } from "./layers";
import { createPanel, DOCUMENT_UNAVAILABLE } from "./panel";
import { collectExplodeEntries, explodeParts, findLayerIndex, findPartLabel } from "./parts";
import { loadModelScene, pdfSourceFor } from "./mediaSource";
import { buildPdfSource } from "./pdf";

const hs = (fields: Partial<Hotspot>): Hotspot => ({ id: "h", type: "info", label: "", position: { yaw: 0, pitch: 0 }, ...fields }) as Hotspot;
const assets: Record<string, Asset> = {
  a: { id: "a", name: "a.jpg", kind: "image", relativePath: "assets/a.jpg" },
  b: { id: "b", name: "b.jpg", kind: "image", relativePath: "assets/b.jpg" },
  empty: { id: "empty", name: "e.jpg", kind: "image", relativePath: "" },
};
const byId = (id: string | undefined) => (id ? assets[id] : undefined);
const source = (asset: Asset | undefined) => asset?.relativePath ?? "";

describe("panel content", () => {
  it.each<[string, Partial<Hotspot>, string]>([
    ["title first", { title: "T", label: "L" }, "T"],
    ["then label", { title: "  ", label: "L", text: "X" }, "L"],
    ["then text", { text: "X" }, "X"],
    ["else Hotspot", {}, "Hotspot"],
  ])("title: %s", (_name, fields, expected) => expect(panelTitle(hs(fields))).toBe(expected));

  it("falls back to the subtitle, the file name, then a fixed line; sizes default to medium", () => {
    expect(fallbackDescription(hs({ subtitle: "Sub" }), assets.a)).toBe("Sub");
    expect(fallbackDescription(hs({}), assets.a)).toBe("a.jpg");
    expect(fallbackDescription(hs({}), undefined)).toBe("No description added.");
    expect([sizeClass(hs({ popupSize: "small" })), sizeClass(hs({ popupSize: "large" })), sizeClass(hs({ popupSize: "huge" as never }))]).toEqual([
      "size-small", "size-large", "size-medium",
    ]);
  });

  it("keeps gallery entries with an address, even when the hotspot's own picture is missing", () => {
    const gallery = [{ assetId: "a", caption: " One " }, { assetId: "empty", caption: "x" }, { assetId: "gone", caption: "y" }, { assetId: "b", caption: "" }];
    expect(galleryEntries(hs({ type: "image", assetId: "gone", gallery }), byId, source)).toEqual([
      { src: "assets/a.jpg", caption: "One" },
      { src: "assets/b.jpg", caption: "" },
    ]);
    expect(galleryEntries(hs({ type: "image", assetId: "b", caption: "Own" }), byId, source)).toEqual([{ src: "assets/b.jpg", caption: "Own" }]);
    expect(galleryEntries(hs({ type: "video", assetId: "a", gallery }), byId, source)).toEqual([]);
  });

  it("links info hotspots only, through the web address rule", () => {
    expect(panelLink(hs({ linkUrl: "example.com", linkLabel: "  " }))).toEqual({ href: "https://example.com/", label: "Visit website" });
    expect(panelLink(hs({ linkUrl: "javascript:alert(1)" }))).toBeNull();
    expect(panelLink(hs({ type: "image", linkUrl: "example.com" }))).toBeNull();
  });

  it.each<[string, boolean]>([
    ["assets/manual.pdf", true],
    ["../docs/My%20file.pdf", true],
    ["https://example.com/a.pdf", true],
    ["HTTP://example.com/a.pdf", true],
    ["blob:http://127.0.0.1/1234", true],
    ["data:application/pdf;base64,JVBERi0x", true],
    ["data:application/pdf,%25PDF", false],
    ["data:text/html;base64,PHNjcmlwdD4=", false],
    ["javascript:alert(1)", false],
    [" JaVaScRiPt:alert(1)", false],
    ["file:///etc/passwd", false],
    ["", false],
  ])("document frame takes %s: %s", (address, allowed) => expect(isFramableDocument(address)).toBe(allowed));

  it("opens a document at its start page past the first", () => {
    expect(documentFrameAddress("a.pdf", 3)).toBe("a.pdf#page=3");
    expect(documentFrameAddress("a.pdf", 2.6)).toBe("a.pdf#page=3");
    expect(documentFrameAddress("a.pdf", 1)).toBe("a.pdf");
    expect(documentFrameAddress("a.pdf", undefined)).toBe("a.pdf");
    expect(documentFrameAddress("javascript:x", 3)).toBeNull();
  });
});

describe("pdf source", () => {
  it("passes addresses, decodes base64 data addresses, and refuses other data addresses", () => {
    expect(buildPdfSource("assets/a.pdf")).toEqual({ url: "assets/a.pdf" });
    expect(buildPdfSource("data:application/pdf;base64,JVBE")).toEqual({ data: new Uint8Array([0x25, 0x50, 0x44]) });
    expect(buildPdfSource("data:application/pdf,%25PDF")).toBeNull();
    expect(buildPdfSource("data:application/pdf;base64,@@@@")).toBeNull();
  });
});

describe("model parts", () => {
  function part(name: string, layerIndex: number | undefined, x: number, y: number, z: number, label?: string): THREE.Object3D {
    const object = new THREE.Group();
    object.name = name;
    object.position.set(x, y, z);
    if (layerIndex !== undefined) object.userData.layerIndex = layerIndex;
    if (label !== undefined) object.userData.label = label;
    return object;
  }

  it("looks through single-child wrappers and explodes along the axis the parts spread most", () => {
    const root = new THREE.Group();
    const wrapper = new THREE.Group();
    root.add(wrapper);
    const parts = [0, 1, 2, 3].map((i) => part(`p${i}`, i, 0.1 * i, 0.5 * i, 0));
    wrapper.add(...parts);
    expect(collectExplodeEntries(root).map((entry) => entry.object.name)).toEqual(["p0", "p1", "p2", "p3"]);
    const exploded = explodeParts(root, 2);
    expect(exploded.map((p) => p.offset)).toEqual([
      { x: 0, y: -3, z: 0 }, { x: 0, y: -1, z: 0 }, { x: 0, y: 1, z: 0 }, { x: 0, y: 3, z: 0 },
    ]);
  });

  it("finds a layer index below a part, and no parts with one labelled part", () => {
    const root = new THREE.Group();
    const deep = part("deep", undefined, 0, 0, 0);
    deep.add(part("inner", 5, 0, 0, 0));
    expect(findLayerIndex(deep)).toBe(5);
    root.add(part("one", 1, 0, 0, 0), part("plain", undefined, 1, 0, 0));
    expect(explodeParts(root, 1)).toEqual([]);
  });

  it("names a part by the first non-blank label up its parents", () => {
    const top = part("top", 0, 0, 0, 0, "Housing");
    const middle = part("middle", undefined, 0, 0, 0, "  ");
    const mesh = new THREE.Mesh();
    top.add(middle);
    middle.add(mesh);
    expect(findPartLabel(mesh)).toBe("Housing");
    expect(findPartLabel(new THREE.Mesh())).toBeNull();
  });
});

describe("gallery", () => {
  it("wraps both ways, counts from one, hides an empty caption and swipes past 40 pixels", () => {
    const block = document.createElement("div");
    const parts = {
      image: document.createElement("img"), prev: document.createElement("button"), next: document.createElement("button"),
      count: document.createElement("div"), caption: document.createElement("div"),
    };
    setUpMessageGallery(block, parts, [{ src: "a.jpg", caption: "A" }, { src: "b.jpg", caption: "" }, { src: "c.jpg", caption: "C" }]);
    expect([parts.count.textContent, parts.caption.textContent]).toEqual(["1 / 3", "A"]);
    parts.prev.click();
    expect(parts.count.textContent).toBe("3 / 3");
    parts.next.click();
    parts.next.click();
    expect([parts.count.textContent, parts.caption.hidden]).toEqual(["2 / 3", true]);
    const swipe = (from: number, to: number) => {
      block.dispatchEvent(new PointerEvent("pointerdown", { clientX: from }));
      block.dispatchEvent(new PointerEvent("pointerup", { clientX: to }));
    };
    swipe(100, 70);
    expect(parts.count.textContent).toBe("2 / 3");
    swipe(100, 50);
    expect(parts.count.textContent).toBe("3 / 3");
    swipe(50, 100);
    expect(parts.count.textContent).toBe("2 / 3");
  });
});

describe("layer stack", () => {
  it("closes the topmost layer first and gives focus back to what opened each", () => {
    document.body.innerHTML = '<button id="a"></button><button id="b"></button>';
    const stack = createLayerStack();
    const closed: string[] = [];
    document.getElementById("a")!.focus();
    stack.openLayer({ close: () => closed.push("first") });
    document.getElementById("b")!.focus();
    stack.openLayer({ close: () => closed.push("second") });
    (document.activeElement as HTMLElement).blur();
    expect(stack.closeTopLayer()).toBe(true);
    expect(document.activeElement?.id).toBe("b");
    expect(stack.closeTopLayer()).toBe(true);
    expect(document.activeElement?.id).toBe("a");
    expect(stack.closeTopLayer()).toBe(false);
    expect(closed).toEqual(["second", "first"]);
  });
});

describe("document panel without a PDF viewer", () => {
  const docAssets: Record<string, Asset> = { d: { id: "d", name: "d.pdf", kind: "document", relativePath: "data:application/pdf;base64,JVBERi0xLjQK" } };
  const make = (builtIn: boolean, getPdfjs: () => Promise<null>) => {
    const element = document.createElement("div");
    document.body.append(element);
    const panel = createPanel({
      element,
      assetById: (id) => (id ? docAssets[id] : undefined),
      sourceForAsset: (asset) => asset?.relativePath ?? "",
      getModelRuntime: () => Promise.reject(new Error("no models here")),
      iconBodies: {},
      layers: () => undefined,
      pauseSceneSoundOf: () => undefined,
      changed: () => undefined,
      getPdfjs,
      builtInPdfViewer: () => builtIn,
    });
    return { element, panel };
  };
  const doc = hs({ type: "document", assetId: "d", startPage: 2 });

  it("frames the document where the browser shows PDFs, and asks pdf.js only where it does not", async () => {
    let asked = 0;
    const framed = make(true, () => ((asked += 1), Promise.resolve(null)));
    framed.panel.showPanel(doc);
    expect(framed.element.querySelector("iframe")?.getAttribute("src")).toBe("data:application/pdf;base64,JVBERi0xLjQK#page=2");
    expect(asked).toBe(0);
    // A page that carries no pdf.js says so instead of an empty frame.
    const drawn = make(false, () => ((asked += 1), Promise.resolve(null)));
    drawn.panel.showPanel(doc);
    expect(drawn.element.querySelector("iframe")).toBeNull();
    expect(drawn.element.querySelector(".document-status")?.textContent).toBe("Loading the document\u2026");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([asked, drawn.element.querySelector(".document-pages")?.textContent]).toEqual([1, DOCUMENT_UNAVAILABLE]);
    expect(hasBuiltInPdfViewer({ pdfViewerEnabled: false })).toBe(false);
    expect(hasBuiltInPdfViewer({} as Navigator)).toBe(true);
  });
});

describe("media from disk", () => {
  it("parses a model from the disk bytes and opens a document from them; without bytes the address is loaded as before", async () => {
    const { GLTFLoader } = await import("three/examples/jsm/loaders/GLTFLoader.js");
    const { SAMPLE_MODEL_GLB_BASE64 } = await import("../../model/sampleModel.generated");
    const glb = Uint8Array.from(atob(SAMPLE_MODEL_GLB_BASE64), (c) => c.charCodeAt(0)).buffer;
    const asked: string[] = [];
    const fromDisk = async (address: string) => (asked.push(address), glb.slice(0));
    const scene = await loadModelScene(GLTFLoader, "assets/tv.glb", fromDisk);
    let meshes = 0;
    scene.traverse((object) => (meshes += (object as THREE.Mesh).isMesh ? 1 : 0));
    expect(meshes).toBeGreaterThan(1);
    expect(asked).toEqual(["assets/tv.glb"]);

    const pdf = await pdfSourceFor("assets/guide.pdf", async () => new Uint8Array([37, 80, 68, 70]).buffer);
    expect(pdf).toEqual({ data: new Uint8Array([37, 80, 68, 70]) });
    expect(await pdfSourceFor("assets/guide.pdf", async () => null)).toEqual({ url: "assets/guide.pdf" });
    expect(await pdfSourceFor("assets/guide.pdf", undefined)).toEqual({ url: "assets/guide.pdf" });
  });
});
