// @vitest-environment happy-dom
import * as THREE from "three";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Hotspot, Scene, TourProject } from "../../model";
import { createSampleProject } from "../../model";
import { accessibleName, buildHotspotElement, type ElementContext } from "./elements";
import { floorPointFor, polygonFillTriangles, polygonRibbonTriangles, unwrapPolygon, highlightColour } from "./geometry";
import type { HotspotHost } from "./host";
import { iconSvg } from "./icons";
import { defaultColor, hotspotKind, hotspotTypeLabel, landmarkHasContent, opensLinkDirectly, type HotspotKind } from "./kinds";
import { entranceChange, entranceStyleFor, placementFor, revealDelayMs, yawOrderKey } from "./layout";
import { safeLinkUrl } from "./links";
import { directionalVolume, floorChevron, highlightOpacities, popScale, ringPulse, standingChevron } from "./motion";
import { wallTextCanvasSize } from "./pictures";
import { previewPlacement } from "./previewPlacement";
import { createHotspots } from "./unit";
import { fontStackFor } from "../../model";

const BODIES: Record<string, string> = { info: '<circle cx="12" cy="12" r="10"></circle>', go: '<path d="M7 11l5-5 5 5"></path>' };

function hs(fields: Partial<Hotspot>): Hotspot {
  return { id: "h1", type: "info", label: "", position: { yaw: 0, pitch: 0 }, ...fields } as Hotspot;
}

const square = [{ yaw: -5, pitch: 5 }, { yaw: 5, pitch: 5 }, { yaw: 5, pitch: -5 }, { yaw: -5, pitch: -5 }];

describe("kinds", () => {
  it.each<[string, Partial<Hotspot>, HotspotKind]>([
    ["wall video", { type: "video", onWall: true, callout: {} }, "wallVideo"],
    ["landmark", { type: "info", callout: { subtitle: "x" } }, "landmark"],
    ["callout and polygon is a highlight", { type: "info", callout: {}, polygon: square }, "highlight"],
    ["text with a polygon is wall text", { type: "text", polygon: square, callout: {} }, "wallText"],
    ["two points are not a highlight", { type: "image", polygon: square.slice(0, 2) }, "marker"],
    ["pointer", { type: "navigation", navigationStyle: "pointer" }, "standingArrow"],
    ["arrow", { type: "navigation", navigationStyle: "arrow" }, "floorArrow"],
    ["move", { type: "navigation", navigationStyle: "move" }, "floorRing"],
    ["navigation without a style", { type: "navigation" }, "marker"],
    ["a style on another type", { type: "audio", navigationStyle: "arrow" }, "marker"],
  ])("%s", (_name, fields, kind) => {
    expect(hotspotKind(hs(fields))).toBe(kind);
  });

  it("type table, inert landmarks and direct links", () => {
    expect([defaultColor("navigation"), hotspotTypeLabel("object"), hotspotTypeLabel("panorama")]).toEqual(["#f59e0b", "3D", "Panorama"]);
    expect(landmarkHasContent(hs({ description: "  ", linkUrl: "javascript:alert(1)" }))).toBe(false);
    expect(landmarkHasContent(hs({ linkUrl: "example.com" }))).toBe(true);
    expect(landmarkHasContent(hs({ type: "image" }))).toBe(true);
    expect(opensLinkDirectly(hs({ linkOpensDirectly: true, linkUrl: "example.com/a" }))).toBe(true);
    expect(opensLinkDirectly(hs({ linkOpensDirectly: true, linkUrl: "localhost" }))).toBe(false);
  });
});

describe("link safety", () => {
  it.each<[unknown, string | null]>([
    ["example.com/path", "https://example.com/path"],
    ["  http://example.com ", "http://example.com/"],
    ["example.com:8080/x", "https://example.com:8080/x"],
    ["192.168.1.4:3000", "https://192.168.1.4:3000/"],
    ["mailto:a@example.com", "mailto:a@example.com"],
    ["tel:+15551234", "tel:+15551234"],
    ["javascript:alert(1)", null],
    ["data:text/html,hi", null],
    ["ftp://example.com", null],
    ["localhost:8080", null],
    ["intranet", null],
    ["", null],
    [42, null],
  ])("%s", (text, expected) => {
    expect(safeLinkUrl(text)).toBe(expected);
  });
});

describe("icons and document values", () => {
  it("draws the info icon for names that are not the table's own, and takes only hex colours", () => {
    for (const name of ["constructor", "__proto__", "toString", "missing", undefined]) {
      expect(iconSvg(BODIES, name)).toContain(BODIES.info);
    }
    expect(iconSvg(BODIES, "go", "#ABCDEF")).toContain('stroke="#ABCDEF"');
    expect(iconSvg(BODIES, "go", '#fff" onload="alert(1)')).toContain('stroke="currentColor"');
    expect(iconSvg(BODIES, "go", "red")).toContain('stroke="currentColor"');
    expect(iconSvg(BODIES, "go")).toMatch(/^<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4"/);
  });

  it("font stacks are known ones only", () => {
    expect(fontStackFor("classic")).toMatch(/^Georgia/);
    for (const style of ["__proto__", "constructor", "x;}body{display:none", 3]) expect(fontStackFor(style)).toMatch(/^Inter/);
  });

  it("highlights of near-black colours are drawn in amber", () => {
    expect([highlightColour("#18181b"), highlightColour("#22c55e")]).toEqual(["#f59e0b", "#22c55e"]);
  });
});

describe("elements", () => {
  const ctx: ElementContext = { iconBodies: BODIES, iconImage: () => "", targetName: (h) => (h.targetSceneId === "s2" ? "Kitchen" : "") };
  const build = (fields: Partial<Hotspot>) => buildHotspotElement(hs(fields), hotspotKind(hs(fields)), ctx).element;

  it("sets only known classes and checked variables, whatever the document holds", () => {
    const stray = build({
      type: "navigation" as Hotspot["type"],
      labelMode: "always evil" as Hotspot["labelMode"],
      markerShape: { toString: () => "x" } as unknown as Hotspot["markerShape"],
      iconColor: "red;background:url(https://x)",
      iconSize: 10,
      pulse: true,
      pulseStyle: "ripple",
    });
    expect(stray.className).toBe("viewer-hotspot navigation label-hover pulse pulse-ripple");
    expect(stray.style.getPropertyValue("--pin-color")).toBe("#f59e0b");
    expect(stray.style.getPropertyValue("--hotspot-size")).toBe("24px");
    const unknownType = build({ type: "weird" as Hotspot["type"], markerShape: "diamond", iconSize: 90 });
    expect(unknownType.className).toBe("viewer-hotspot label-hover shape-diamond");
    expect(unknownType.style.getPropertyValue("--hotspot-size")).toBe("72px");
    expect(build({ type: "navigation", navigationStyle: "move", iconSize: 90 }).style.getPropertyValue("--hotspot-size")).toBe("100px");
  });

  it("is a button whose texts arrive as text only", () => {
    const nasty = '<img src=x onerror="alert(1)">';
    const element = build({ label: nasty, callout: { subtitle: nasty } });
    expect(element.tagName).toBe("BUTTON");
    expect(element.type).toBe("button");
    expect(element.querySelector("img")).toBeNull();
    expect(element.querySelector(".viewer-landmark-text strong")!.textContent).toBe(nasty);
    expect(element.getAttribute("aria-label")).toBe(`${nasty}, ${nasty}`);
    const wall = build({ type: "text", text: nasty, subtitle: nasty });
    expect(wall.querySelector("img")).toBeNull();
    expect(wall.textContent).toBe(nasty + nasty);
  });

  it.each<[string, Partial<Hotspot>, string]>([
    ["labelled marker", { label: "Boiler" }, "Boiler"],
    ["unlabelled info", {}, "Info"],
    ["unlabelled navigation names its target", { type: "navigation", targetSceneId: "s2" }, "Go to: Kitchen"],
    ["navigation without a target", { type: "navigation" }, "Go to: next scene"],
    ["floor ring", { type: "navigation", navigationStyle: "move" }, "Move to: nearby scene"],
    ["floor arrow", { type: "navigation", navigationStyle: "arrow", label: "Hall" }, "Go to: Hall"],
    ["highlight", { type: "image", label: "Panel", polygon: square }, "Image: Panel"],
    ["landmark", { type: "image", callout: {} }, "Landmark"],
    ["wall text", { type: "text", label: "Exit" }, "Exit"],
    ["wall video", { type: "video", onWall: true }, "Play or pause video: Video"],
  ])("accessible name of %s", (_name, fields, name) => {
    expect(accessibleName(hs(fields), hotspotKind(hs(fields)), ctx)).toBe(name);
  });
});

describe("geometry", () => {
  it.each([
    [0, -20],
    [-5, -8],
    [30, -8],
    [-40, -40],
  ])("a floor point authored at pitch %d lies as if authored at %d, out at room depth", (authored, effective) => {
    const point = floorPointFor({ position: { yaw: 30, pitch: authored } });
    expect(point).toEqual(floorPointFor({ position: { yaw: 30, pitch: effective } }));
    expect(Math.hypot(...point.position)).toBeCloseTo(7.4, 6);
    expect(point.position[1]).toBeLessThan(0);
    // Near the horizon the floor is cut off at room depth, so it is seen lower than authored.
    expect(point.pitch).toBeLessThanOrEqual(effective + 1e-9);
  });

  it("a steep floor point is seen where it was authored", () => {
    const seen = floorPointFor({ position: { yaw: -60, pitch: -40 } });
    expect(seen.pitch).toBeCloseTo(-40, 9);
    expect(Math.atan2(seen.position[0], -seen.position[2]) * (180 / Math.PI)).toBeCloseTo(-60, 9);
  });

  it("keeps an outline across yaw 180 whole and cuts it into bands and small triangles", () => {
    const outline = unwrapPolygon([{ yaw: 170, pitch: 10 }, { yaw: -170, pitch: 10 }, { yaw: -170, pitch: -10 }, { yaw: 170, pitch: -10 }]);
    expect(outline.map((p) => p.yaw)).toEqual([170, 190, 190, 170]);
    expect(polygonRibbonTriangles(outline, 0.32)).toHaveLength(4 * 16 * 6);
    const fill = polygonFillTriangles(THREE, outline);
    expect(fill).toHaveLength(2 * 36 * 3);
    expect(Math.min(...fill.map(([yaw]) => yaw))).toBeGreaterThanOrEqual(170 - 1e-9);
    expect(Math.max(...fill.map(([yaw]) => yaw))).toBeLessThanOrEqual(190 + 1e-9);
  });

  it("caps a wall-text canvas at the renderer's texture size", () => {
    expect(wallTextCanvasSize(100, 0, 100, 0, 4096)).toEqual({ width: 160, height: 140, scale: 1 });
    const huge = wallTextCanvasSize(40000, 0, 384, 0, 4096);
    expect(huge.width).toBe(4096);
    expect(huge.height).toBeLessThanOrEqual(4096);
    expect(huge.scale).toBeCloseTo(4096 / Math.ceil(40000 + 0.6 * 384), 6);
  });
});

describe("layout and motion", () => {
  it("staggers entrances 70 ms apart, at most six steps", () => {
    expect(Array.from({ length: 10 }, (_, n) => revealDelayMs(n))).toEqual([0, 70, 140, 210, 280, 350, 420, 420, 420, 420]);
    expect([entranceStyleFor("fade", false), entranceStyleFor("fade", true), entranceStyleFor("bogus", false)]).toEqual(["fade", "off", "pop"]);
  });

  it.each<[boolean, boolean, number, number, number, string | null]>([
    [false, false, 0.5, 0.2, 0.5, "reveal"],
    [false, true, 0.5, 0.2, 0.5, null],
    [false, false, 0.5, 0.2, 1.2, null],
    [true, false, 1.2, 0, 0.5, null],
    [true, false, 1.4, 0, 0.5, "await"],
    [true, false, 0, 0, 1.5, "await"],
    [true, true, 0, 0, 0.5, "await"],
  ])("revealed %s, covered %s, at (%d, %d), depth %d: %s", (revealed, covered, x, y, z, change) => {
    expect(entranceChange(revealed, covered, placementFor(x, y, z, 1000, 500), x, y)).toBe(change);
  });

  it("places projected points on the stage and orders keys from the view's centre rightwards", () => {
    expect(placementFor(0.5, 0.5, 0.9, 1000, 500)).toEqual({ visible: true, left: 750, top: 125 });
    expect([yawOrderKey(10, 0), yawOrderKey(-10, 0), yawOrderKey(190, 180)]).toEqual([10, 350, 10]);
  });

  it("motion formulas", () => {
    expect(popScale(0)).toBe(0.001);
    expect(popScale(1)).toBe(1);
    expect(Math.max(...[0.6, 0.7, 0.8].map(popScale))).toBeGreaterThan(1);
    expect(ringPulse(900, 0, true)).toEqual({ scale: 1.45, opacity: 0.425 });
    expect(ringPulse(900, 0.5, false).opacity).toBe(0);
    expect(standingChevron(0, 0, 1).opacity).toBeCloseTo(0.4);
    expect(standingChevron(0, 0, 1).offset).toBeCloseTo(-0.028);
    expect(standingChevron(1600 * 0.5, 0, 1).opacity).toBe(1);
    expect(floorChevron(123, 1, 1, true, true)).toEqual({ opacity: 1, offset: 0 });
    expect(floorChevron(0, 0, 1, true, false).opacity).toBeCloseTo(0.2);
    expect(highlightOpacities(1, 0, true)).toEqual({ fill: 0.34, outline: 1, shadow: 0.28 });
    expect(highlightOpacities(0, 0, false)).toEqual({ fill: 0.13, outline: 0.7, shadow: 0.2 });
  });

  it("a directional sound settles at 0.15 facing away and at 1 facing it", () => {
    let away = 0.3;
    let facing = 0.3;
    for (let i = 0; i < 400; i += 1) {
      away = directionalVolume(away, -1);
      facing = directionalVolume(facing, 1);
    }
    expect(away).toBeCloseTo(0.15, 6);
    expect(facing).toBeCloseTo(1, 6);
  });

  it.each([
    [{ top: 300, bottom: 344, left: 500, width: 44 }, null, 1280, { top: 290, left: 522, below: false }],
    [{ top: 300, bottom: 344, left: 500, width: 44 }, 280, 1280, { top: 270, left: 522, below: false }],
    [{ top: 100, bottom: 144, left: 10, width: 44 }, null, 1280, { top: 156, left: 110, below: true }],
    [{ top: 400, bottom: 444, left: 1250, width: 44 }, null, 1280, { top: 390, left: 1170, below: false }],
  ])("preview placement %#", (anchor, labelTop, width, expected) => {
    expect(previewPlacement(anchor, labelTop, width)).toEqual(expected);
  });
});

// ---- the unit over a real three.js scene and the fake page ----------------------------------------

interface Harness {
  host: HotspotHost;
  unit: ReturnType<typeof createHotspots>;
  calls: string[];
  scene: THREE.Scene;
  vr: { active: boolean };
}

function harness(project: TourProject, options: { quiz?: boolean; panelShowing?: boolean } = {}): Harness {
  document.body.innerHTML = '<div id="tour"><div id="stage"></div><div id="overlay"></div></div>';
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(75, 16 / 9, 0.01, 100);
  camera.lookAt(0, 0, -1);
  const calls: string[] = [];
  const vr = { active: false };
  const record = (text: string) => () => {
    calls.push(text);
    return Promise.resolve();
  };
  const host: HotspotHost = {
    project,
    reducedMotion: false,
    iconBodies: BODIES,
    view: { yaw: 0, pitch: 0, fov: 75 },
    THREE: () => THREE,
    tourScene: () => scene,
    camera: () => camera,
    maxTextureSize: () => 4096,
    overlay: document.getElementById("overlay")!,
    stage: document.getElementById("stage")!,
    root: document.getElementById("tour")!,
    now: () => 0,
    isVrActive: () => vr.active,
    isWelcomeOpen: () => false,
    updateCamera: () => undefined,
    pauseAutoRotate: () => undefined,
    sceneById: (id) => project.scenes.find((s) => s.id === id),
    assetById: (id) => project.assets.find((a) => a.id === id),
    sourceForAsset: (asset) => asset?.relativePath ?? "",
    sceneThumbnail: () => "",
    openScene: (id, o) => record(`open ${id}${o?.crossfade ? ` crossfade ${o.crossfade}` : ""}`)(),
    runZoomTransition: (h) => record(`zoom ${h.targetSceneId}`)(),
    runFadeTransition: (id, _view, ms) => record(`fade ${id} ${ms}`)(),
    transitionSpeed: (h) => Math.min(1000, Math.max(200, h.transitionSpeedMs ?? 450)),
    openWindow: (address) => {
      calls.push(`window ${address}`);
    },
    services: {
      showPanel: (h) => {
        calls.push(`panel ${h.id}`);
      },
      isPanelShowing: () => options.panelShowing === true,
      closeWorldPanel: () => undefined,
      openWorldPanel: (h) => {
        calls.push(`world ${h.id}`);
      },
      quizTakesChoice: () => options.quiz === true,
    },
  };
  return { host, unit: createHotspots(host), calls, scene, vr };
}

function tour(hotspots: Partial<Hotspot>[], viewer: Partial<TourProject["viewer"]> = {}): TourProject {
  const project = createSampleProject();
  project.viewer = { ...project.viewer, ...viewer };
  project.assets.push({ id: "asset-clip", name: "clip.mp4", kind: "video", relativePath: "assets/clip.mp4" });
  const scene: Scene = { id: "s1", name: "Hall", panoramaAssetId: "", hotspots: hotspots.map((h, i) => hs({ id: `h${i}`, ...h })) };
  project.scenes = [scene, { id: "s2", name: "Kitchen", panoramaAssetId: "", hotspots: [] }];
  return project;
}

describe("activation", () => {
  it.each<[string, Partial<Hotspot>, { vr?: boolean; quiz?: boolean }, string, string[]]>([
    ["inert landmark", { callout: {} }, {}, "inert", []],
    ["quiz takes the choice", { type: "navigation", targetSceneId: "s2" }, { quiz: true }, "quiz", []],
    ["direct link", { linkOpensDirectly: true, linkUrl: "example.com:8080/x" }, {}, "link", ["window https://example.com:8080/x"]],
    ["direct link in VR opens the world panel", { id: "h0", linkOpensDirectly: true, linkUrl: "example.com" }, { vr: true }, "world-panel", ["world h0"]],
    ["unsafe link is an information point", { id: "h0", linkOpensDirectly: true, linkUrl: "javascript:alert(1)" }, {}, "panel", ["panel h0"]],
    ["zoom", { type: "navigation", targetSceneId: "s2", transitionEffect: "zoom" }, {}, "navigate", ["zoom s2"]],
    ["zoom in VR opens plainly", { type: "navigation", targetSceneId: "s2", transitionEffect: "zoom" }, { vr: true }, "navigate", ["open s2"]],
    ["fade", { type: "navigation", targetSceneId: "s2", transitionEffect: "fade", transitionSpeedMs: 5000 }, {}, "navigate", ["fade s2 1000"]],
    ["crossfade", { type: "navigation", targetSceneId: "s2", transitionEffect: "crossfade", transitionSpeedMs: 500 }, { vr: true }, "navigate", ["open s2 crossfade 700"]],
    ["plain", { type: "navigation", targetSceneId: "s2" }, {}, "navigate", ["open s2"]],
    ["wall video", { type: "video", onWall: true, assetId: "asset-clip" }, {}, "wall-video", []],
    ["in VR", { id: "h0", type: "image" }, { vr: true }, "world-panel", ["world h0"]],
    ["information panel", { id: "h0", type: "image" }, {}, "panel", ["panel h0"]],
  ])("%s", (_name, fields, options, result, calls) => {
    const h = harness(tour([fields]), { quiz: options.quiz });
    h.vr.active = options.vr === true;
    h.unit.buildHotspots(h.host.project.scenes[0]);
    expect(h.unit.activateHotspot(h.host.project.scenes[0].hotspots[0])).toBe(result);
    expect(h.calls).toEqual(calls);
    expect(h.unit.activateHotspot(null)).toBe("none");
  });

  it("toggles a wall video: a paused one plays with sound, a playing one pauses", () => {
    const h = harness(tour([{ type: "video", onWall: true, assetId: "asset-clip" }]));
    h.unit.buildHotspots(h.host.project.scenes[0]);
    const video = h.unit.inspect().objects[0].video!;
    const play = vi.spyOn(video, "play").mockImplementation(() => {
      Object.defineProperty(video, "paused", { value: false, configurable: true });
      return Promise.resolve();
    });
    video.muted = true;
    h.unit.toggleWallVideo(h.host.project.scenes[0].hotspots[0]);
    expect([play.mock.calls.length, video.muted]).toEqual([1, false]);
    const pause = vi.spyOn(video, "pause");
    h.unit.toggleWallVideo(h.host.project.scenes[0].hotspots[0]);
    expect(pause).toHaveBeenCalledTimes(1);
  });
});

describe("pointer wiring", () => {
  const press = (element: Element, pointerType: string) => {
    element.dispatchEvent(new PointerEvent("pointerdown", { pointerType, bubbles: true }));
    element.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 }));
  };

  it("arms a navigation hotspot on the first tap and goes on the second; without previews the first tap goes", () => {
    const armed = harness(tour([{ type: "navigation", targetSceneId: "s2" }]));
    armed.unit.buildHotspots(armed.host.project.scenes[0]);
    const element = armed.host.overlay.querySelector("button")!;
    press(element, "touch");
    expect(armed.calls).toEqual([]);
    expect(document.querySelector(".hotspot-preview.visible span")!.textContent).toBe("Kitchen");
    press(element, "touch");
    expect(armed.calls).toEqual(["open s2"]);
    expect(document.querySelector(".hotspot-preview.visible")).toBeNull();

    const direct = harness(tour([{ type: "navigation", targetSceneId: "s2" }], { hotspotPreview: false }));
    direct.unit.buildHotspots(direct.host.project.scenes[0]);
    press(direct.host.overlay.querySelector("button")!, "touch");
    expect(direct.calls).toEqual(["open s2"]);
  });

  it("a mouse entering an image marker opens its panel once, and not again while it shows", () => {
    const fresh = harness(tour([{ type: "image" }, { type: "text" }]));
    fresh.unit.buildHotspots(fresh.host.project.scenes[0]);
    const [image, text] = fresh.host.overlay.querySelectorAll("button");
    image.dispatchEvent(new PointerEvent("pointerenter", { pointerType: "mouse" }));
    text.dispatchEvent(new PointerEvent("pointerenter", { pointerType: "mouse" }));
    expect(fresh.calls).toEqual(["panel h0"]);
    const showing = harness(tour([{ type: "image" }]), { panelShowing: true });
    showing.unit.buildHotspots(showing.host.project.scenes[0]);
    showing.host.overlay.querySelector("button")!.dispatchEvent(new PointerEvent("pointerenter", { pointerType: "mouse" }));
    expect(showing.calls).toEqual([]);
  });
});

interface Disposable {
  addEventListener(type: "dispose", listener: () => void): void;
}

describe("building and clearing", () => {
  beforeEach(() => {
    document.body.innerHTML = "";
  });

  it("builds every kind and a stray scene, then leaves nothing behind: elements, meshes, geometries, materials", () => {
    const everyKind: Partial<Hotspot>[] = [
      { type: "video", onWall: true, assetId: "asset-clip" },
      { type: "video", onWall: true, assetId: "missing" },
      { type: "info", callout: { subtitle: "Sign" }, description: "More" },
      { type: "navigation", polygon: square, targetSceneId: "s2" },
      { type: "text", text: "EXIT" },
      { type: "navigation", navigationStyle: "pointer" },
      { type: "navigation", navigationStyle: "arrow" },
      { type: "navigation", navigationStyle: "move" },
      { type: "image", pulse: true, pulseStyle: "ripple", opacity: 0.1, showIn: "browser" },
      { type: "audio", labelMode: "bogus" as Hotspot["labelMode"], markerShape: "nope" as Hotspot["markerShape"], position: { yaw: "x" } as unknown as Hotspot["position"] },
    ];
    const h = harness(tour(everyKind));
    const disposed = new Set<unknown>();
    const created = new Set<Disposable>();
    h.unit.buildHotspots(h.host.project.scenes[0]);
    expect(h.host.overlay.children).toHaveLength(9);
    expect(h.unit.inspect().objects.map((o) => o.kind)).toEqual([
      "wallVideo", "landmark", "highlight", "wallText", "standingArrow", "floorArrow", "floorRing", "marker", "marker",
    ]);
    const faded = h.host.overlay.querySelector<HTMLElement>('[data-hotspot-id="h8"]')!;
    expect([faded.style.opacity, faded.classList.contains("hs-browser-only")]).toEqual(["0.3", true]);
    h.scene.traverse((node) => {
      const mesh = node as THREE.Mesh;
      if (!mesh.isMesh) return;
      const items: Disposable[] = [mesh.geometry as unknown as Disposable, mesh.material as unknown as Disposable];
      for (const item of items) {
        created.add(item);
        item.addEventListener("dispose", () => disposed.add(item));
      }
    });
    // Pictures only VR shows wait for VR; every step of a frame runs over the scene without throwing.
    const waiting = () => h.unit.inspect().objects.filter((o) => o.paint !== null).map((o) => o.kind);
    expect(waiting()).toEqual(["landmark", "wallText", "marker", "marker"]);
    h.unit.updateFloorArrows(16);
    h.vr.active = true;
    h.unit.updateVrHotspotMotion(16);
    expect(waiting()).toEqual([]);
    h.unit.updateHotspotPolygons(16);
    h.unit.layoutHotspots();
    h.unit.clearHotspots();
    expect(h.host.overlay.children).toHaveLength(0);
    expect(h.scene.children).toHaveLength(0);
    expect([...created].filter((item) => !disposed.has(item))).toEqual([]);
    expect(h.unit.inspect().objects).toEqual([]);
  });

  it("plays a scene's autoplay sounds and stops them on the next scene", () => {
    const project = tour([{ type: "audio", autoplay: true, assetId: "asset-clip", directional: true }, { type: "audio", assetId: "asset-clip" }]);
    const h = harness(project);
    h.unit.startSceneAudio(project.scenes[0]);
    const [sound] = h.unit.playingSceneSounds();
    expect(h.unit.playingSceneSounds()).toHaveLength(1);
    expect(sound.audio.volume).toBe(0.3);
    h.unit.clearHotspots();
    expect(h.unit.playingSceneSounds()).toEqual([]);
    expect(sound.audio.getAttribute("src")).toBeNull();
  });

  it("layout places what is in front, hides what is behind, and writes only what moved", () => {
    const h = harness(tour([{ position: { yaw: 0, pitch: 0 } }, { position: { yaw: 180, pitch: 0 } }]));
    Object.defineProperty(h.host.stage, "clientWidth", { value: 1600 });
    Object.defineProperty(h.host.stage, "clientHeight", { value: 900 });
    h.unit.buildHotspots(h.host.project.scenes[0]);
    h.unit.layoutHotspots();
    const [front, behind] = h.unit.inspect().entries.map((e) => e.element);
    expect(front.style.getPropertyValue("translate")).toBe("calc(800.0px - 50%) calc(450.0px - 50%)");
    expect(front.classList.contains("hs-reveal-pop")).toBe(true);
    expect(behind.classList.contains("hs-away")).toBe(true);
    const writes = vi.spyOn(front.style, "setProperty");
    h.unit.layoutHotspots();
    expect(writes).not.toHaveBeenCalled();
  });
});
