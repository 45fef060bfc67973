// @vitest-environment happy-dom
import * as THREE from "three";
import { describe, expect, it, vi } from "vitest";
import type { Hotspot, Scene, TourProject } from "../../model";
import { createSampleProject, effectiveAreas, sceneAreaId } from "../../model";
import type { PlayerCore } from "../core";
import { createEvents } from "../core/events";
import { createFrameLoop } from "../core/frameLoop";
import { createModes } from "../core/modes";
import { createRenderSlot } from "../core/renderSlot";
import { defaultServices, provideService } from "../core/services";
import { PAGE_IDS } from "../page/elementIds";
import type { HotspotObject } from "../hotspots/meshes";
import { dockPlacement, dockSize, dockTiles, followHead, newDockMotion, revealDock, tileX } from "./dockLayout";
import { createComfortFade } from "./fade";
import { createVrModes, type VrModeDeps, type XrSessionLike } from "./session";
import { clickInEye, drawDesktopStereo, eyeHalves, type StereoRenderer } from "./stereo";
import { createHoverHold, notePointed, titleOpacity, vrHoverHeld } from "./timing";
import { headPose, type VrRayTargetProvider } from "./toolkit";
import { type GuidePieces, placeGuide } from "./pieces";
import { createVrUnit } from "./unit";

// ---- entering and leaving -------------------------------------------------------------------------

function fakeSession(): XrSessionLike & { fireEnd(): void; ended: number } {
  const listeners: Array<() => void> = [];
  const session = {
    ended: 0,
    end: async () => {
      session.ended += 1;
      session.fireEnd();
    },
    addEventListener: (_type: "end", listener: () => void) => listeners.push(listener),
    fireEnd: () => listeners.splice(0).forEach((listener) => listener()),
  };
  return session;
}

interface Harness {
  deps: VrModeDeps;
  log: string[];
  fullscreen: { on: boolean; refuse: boolean };
}

function harness(xr: VrModeDeps["xr"], setSession: VrModeDeps["setSession"] = async () => undefined): Harness {
  const log: string[] = [];
  const fullscreen = { on: false, refuse: false };
  const deps: VrModeDeps = {
    xr,
    ready: () => true,
    setSession: async (session) => {
      log.push("setSession");
      await setSession(session);
    },
    overlayRoot: () => null,
    requestFullscreen: () => {
      log.push("requestFullscreen");
      if (fullscreen.refuse) return Promise.reject(new Error("no gesture"));
      fullscreen.on = true;
      return Promise.resolve();
    },
    exitFullscreen: () => {
      log.push("exitFullscreen");
      fullscreen.on = false;
    },
    isFullscreen: () => fullscreen.on,
    beforeEnter: () => log.push("beforeEnter"),
    entered: (stereo) => log.push(stereo ? "entered stereo" : "entered immersive"),
    left: (stereo) => log.push(stereo ? "left stereo" : "left immersive"),
  };
  return { deps, log, fullscreen };
}

describe("toggleVrMode", () => {
  it("enters an immersive session where offered and leaves when the session ends", async () => {
    const session = fakeSession();
    const requestSession = vi.fn(async () => session);
    const { deps, log } = harness(() => ({ isSessionSupported: async () => true, requestSession }));
    const modes = createVrModes(deps);
    await modes.probe();
    await modes.toggle();
    expect(requestSession).toHaveBeenCalledWith("immersive-vr", expect.objectContaining({ optionalFeatures: ["dom-overlay"] }));
    expect(modes.isImmersive()).toBe(true);
    await modes.toggle();
    await Promise.resolve();
    expect(session.ended).toBe(1);
    expect(modes.isImmersive()).toBe(false);
    expect(log).toEqual(["beforeEnter", "setSession", "entered immersive", "left immersive"]);
  });

  it.each<[string, VrModeDeps["xr"], VrModeDeps["setSession"] | undefined]>([
    ["no WebXR", () => undefined, undefined],
    ["immersive VR not offered", () => ({ isSessionSupported: async () => false, requestSession: async () => fakeSession() }), undefined],
    ["the probe failing", () => ({ isSessionSupported: async () => Promise.reject(new Error("blocked")), requestSession: async () => fakeSession() }), undefined],
    ["a refused session", () => ({ isSessionSupported: async () => true, requestSession: async () => Promise.reject(new Error("denied")) }), undefined],
    ["a failed hand-over", () => ({ isSessionSupported: async () => true, requestSession: async () => fakeSession() }), async () => Promise.reject(new Error("lost"))],
  ])("falls back to desktop stereo with %s", async (_name, xr, setSession) => {
    const { deps, log, fullscreen } = harness(xr, setSession);
    const modes = createVrModes(deps);
    await modes.probe();
    await modes.toggle();
    expect(modes.isStereo()).toBe(true);
    expect(modes.isImmersive()).toBe(false);
    expect(fullscreen.on).toBe(true);
    expect(log.filter((entry) => entry.startsWith("entered"))).toEqual(["entered stereo"]);
  });

  it("asks for fullscreen inside the press when the cached probe said no, and leaves with fullscreen", async () => {
    const isSessionSupported = vi.fn(async () => false);
    const { deps, log, fullscreen } = harness(() => ({ isSessionSupported, requestSession: async () => fakeSession() }));
    const modes = createVrModes(deps);
    await modes.probe();
    await modes.probe();
    expect(isSessionSupported).toHaveBeenCalledTimes(1);
    // Not awaited: the request must have gone out synchronously, within the press.
    void modes.toggle();
    expect(log).toEqual(["beforeEnter", "entered stereo", "requestFullscreen"]);
    fullscreen.on = false;
    modes.onFullscreenChange();
    expect(modes.isStereo()).toBe(false);
    expect(log.at(-1)).toBe("left stereo");
  });

  it("runs in the window when fullscreen is refused, and the VR button leaves again", async () => {
    const { deps, log, fullscreen } = harness(() => undefined);
    fullscreen.refuse = true;
    const modes = createVrModes(deps);
    await modes.probe();
    await modes.toggle();
    expect(modes.isStereo()).toBe(true);
    await modes.toggle();
    expect(modes.isStereo()).toBe(false);
    expect(log).toEqual(["beforeEnter", "entered stereo", "requestFullscreen", "left stereo"]);
  });

  it("does nothing before the renderer exists", async () => {
    const { deps, log } = harness(() => undefined);
    deps.ready = () => false;
    const modes = createVrModes(deps);
    await modes.toggle();
    expect([modes.isStereo(), log]).toEqual([false, []]);
  });
});

// ---- desktop stereo -------------------------------------------------------------------------------

function recordingRenderer(): StereoRenderer & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    setScissorTest: (on) => calls.push(`scissorTest ${on}`),
    setScissor: (x, y, w, h) => calls.push(`scissor ${x} ${y} ${w} ${h}`),
    setViewport: (x, y, w, h) => calls.push(`viewport ${x} ${y} ${w} ${h}`),
    clear: () => calls.push("clear"),
    render: () => calls.push("render"),
  };
}

describe("desktop stereo drawing", () => {
  it.each<[number, number, number, number]>([
    [1280, 720, 640, 640],
    [1281, 720, 640, 641],
    [1, 1, 1, 0],
    [100.7, 50.2, 50, 50],
  ])("splits a %f x %f stage into eyes of %i and %i", (width, height, left, right) => {
    const renderer = recordingRenderer();
    const camera = { aspect: 0, updateProjectionMatrix: vi.fn() };
    drawDesktopStereo(renderer, {}, camera, width, height);
    const h = Math.max(1, Math.floor(height));
    expect(renderer.calls).toEqual([
      "scissorTest true", "clear",
      `viewport 0 0 ${left} ${h}`, `scissor 0 0 ${left} ${h}`, "render",
      `viewport ${left} 0 ${right} ${h}`, `scissor ${left} 0 ${right} ${h}`, "render",
      "scissorTest false", `viewport 0 0 ${Math.max(1, Math.floor(width))} ${h}`,
    ]);
    expect(camera.aspect).toBeCloseTo(left / h);
  });

  it.each<[number, number, { x: number; y: number; eye: string }]>([
    [320, 360, { x: 0, y: 0, eye: "left" }],
    [960, 360, { x: 0, y: 0, eye: "right" }],
    [0, 0, { x: -1, y: 1, eye: "left" }],
    [640, 720, { x: -1, y: -1, eye: "right" }],
    [1280, 180, { x: 1, y: 0.5, eye: "right" }],
  ])("maps a click at (%i, %i) into its eye", (x, y, expected) => {
    const point = clickInEye(x + 10, y + 20, { left: 10, top: 20, width: 1280, height: 720 });
    expect(point.eye).toBe(expected.eye);
    expect(point.x).toBeCloseTo(expected.x);
    expect(point.y).toBeCloseTo(expected.y);
  });

  it("gives the odd pixel to the right eye", () => {
    expect(eyeHalves(1281)).toMatchObject({ eye: 640, left: [0, 640], right: [640, 641] });
    expect(clickInEye(640 + 320.5, 0, { left: 0, top: 0, width: 1281, height: 100 }).x).toBeCloseTo(0);
  });
});

// ---- the dock -------------------------------------------------------------------------------------

describe("dock layout and follow", () => {
  it("has three tiles without a guided tour and four with one, Exit last", () => {
    expect(dockTiles(false).map((tile) => tile.label)).toEqual(["Map", "Restart", "Exit VR"]);
    expect(dockTiles(true).map((tile) => tile.action)).toEqual(["tour", "map", "restart", "exit"]);
    const { width, height } = dockSize(3);
    expect(width).toBeCloseTo(3 * 0.12 + 2 * 0.014 + 2 * 0.016);
    expect(height).toBeCloseTo(0.152);
    expect([0, 1, 2].map((i) => tileX(i, width))).toEqual([expect.closeTo(-0.134), expect.closeTo(0), expect.closeTo(0.134)]);
  });

  it.each<[unknown, { pitch: number; yawOffset: number }]>([
    [undefined, { pitch: -30, yawOffset: 14 }],
    [{ side: "left", height: "upper" }, { pitch: -20, yawOffset: -14 }],
    [{ side: "right", height: "lower" }, { pitch: -40, yawOffset: 14 }],
    [{ side: "middle", height: "odd" }, { pitch: -30, yawOffset: 14 }],
  ])("places the dock for vrHud %j", (hud, expected) => {
    expect(dockPlacement(hud as never)).toEqual(expected);
  });

  it("stays put for a 40 degree turn, glides back after a 60 degree one, and shows 4 s at the start", () => {
    const motion = newDockMotion();
    followHead(motion, 0, 14, 1000);
    expect([motion.yaw, motion.introUntil]).toEqual([14, 5000]);
    let t = 1000;
    for (let i = 0; i < 30; i += 1) followHead(motion, 40, 14, (t += 16));
    expect(motion.yaw).toBe(14);
    for (let i = 0; i < 200 && (motion.recentering || i === 0); i += 1) followHead(motion, 60, 14, (t += 16));
    expect(motion.recentering).toBe(false);
    expect(Math.abs((motion.yaw ?? 0) - 74)).toBeLessThan(2);
    // Opacity eases in during the intro and out after it.
    let opacity = 0;
    for (let i = 0; i < 60; i += 1) opacity = revealDock(motion, true, 0.016);
    expect(opacity).toBeGreaterThan(0.95);
    for (let i = 0; i < 60; i += 1) opacity = revealDock(motion, false, 0.016);
    expect(opacity).toBeLessThan(0.02);
  });

  it("caps a long frame at 0.1 s and wraps across ±180 degrees", () => {
    const motion = newDockMotion();
    followHead(motion, 170, 14, 0);
    expect(motion.yaw).toBe(184);
    const dt = followHead(motion, -60, 14, 5000);
    expect(dt).toBe(0.1);
    expect(motion.recentering).toBe(true);
    // 184 → −46 is a turn of 130 degrees to the right; 40% of it in a 0.1 s frame.
    expect(motion.yaw).toBeCloseTo(184 + 130 * 0.4);
  });
});

// ---- fade, title, hover ---------------------------------------------------------------------------

function manualClock() {
  const timers: Array<{ at: number; callback: () => void; id: number }> = [];
  let time = 0;
  let ids = 0;
  return {
    setTimeout: (callback: () => void, ms: number) => {
      ids += 1;
      timers.push({ at: time + ms, callback, id: ids });
      return ids;
    },
    clearTimeout: (handle: unknown) => {
      const at = timers.findIndex((timer) => timer.id === handle);
      if (at >= 0) timers.splice(at, 1);
    },
    advance(ms: number) {
      time += ms;
      for (const timer of timers.filter((t) => t.at <= time)) {
        timers.splice(timers.indexOf(timer), 1);
        timer.callback();
      }
    },
  };
}

describe("comfort fade", () => {
  it("reaches black over the duration in frames and resolves then", async () => {
    const clock = manualClock();
    const fade = createComfortFade(clock);
    let done = false;
    void fade.fadeTo(1, 220).then(() => (done = true));
    fade.step(0, true);
    const values: number[] = [];
    for (let t = 16; t <= 240; t += 16) values.push(fade.step(t, true));
    await Promise.resolve();
    expect(values[0]).toBeCloseTo(32 / 220);
    expect(values.at(-1)).toBe(1);
    expect(done).toBe(true);
  });

  it("resolves after the duration and 500 ms when frames stop coming", async () => {
    const clock = manualClock();
    const fade = createComfortFade(clock);
    let done = false;
    void fade.fadeTo(1, 220).then(() => (done = true));
    clock.advance(719);
    await Promise.resolve();
    expect(done).toBe(false);
    clock.advance(1);
    await Promise.resolve();
    expect(done).toBe(true);
  });

  it("caps a frame at 100 ms and snaps to clear outside VR", () => {
    const fade = createComfortFade(manualClock());
    void fade.fadeTo(1, 1000);
    fade.step(0, true);
    expect(fade.step(5000, true)).toBeCloseTo(0.016 + 0.1);
    expect(fade.step(5016, false)).toBe(0);
    expect(fade.target()).toBe(0);
  });
});

describe("arrival title timing", () => {
  it.each<[number, number | null]>([
    [0, 0], [200, 0.5], [400, 1], [2999, 1], [3350, 0.5], [3699, expect.closeTo(1 / 700, 5) as unknown as number], [3700, null],
  ])("at %i ms the opacity is %s", (t, opacity) => {
    expect(titleOpacity(t)).toEqual(opacity);
  });
});

describe("hover hold", () => {
  it("holds a hotspot 300 ms after the pointer slips off and switches at once to another", () => {
    const hold = createHoverHold<string>();
    expect(hold.update("a", 0)).toBe("a");
    expect(hold.update(null, 100)).toBe("a");
    expect(hold.update(null, 400)).toBe("a");
    expect(hold.update(null, 401)).toBeNull();
    hold.update("a", 500);
    expect(hold.update("b", 516)).toBe("b");
    const mesh = { userData: {} as Record<string, unknown> };
    notePointed(mesh, 1000);
    expect([vrHoverHeld(mesh, 1300), vrHoverHeld(mesh, 1301)]).toEqual([true, false]);
  });
});

// ---- the unit: selectable sets, choosing, gaze before the dock ------------------------------------

function pageMarkup(): void {
  document.body.innerHTML = `<div id="${PAGE_IDS.tour}"><div id="${PAGE_IDS.stage}"></div>
    <button id="${PAGE_IDS.enterVr}" title="Enter VR" aria-label="Enter VR"><svg></svg></button>
    <div id="${PAGE_IDS.desktopVrReticles}" hidden><span class="stereo-reticle"></span><span class="stereo-reticle"></span></div></div>`;
}

function hotspotObject(hotspot: Partial<Hotspot> & { id: string }, kind: HotspotObject["kind"], z: number, showIn: HotspotObject["showIn"] = "all"): HotspotObject {
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(1, 1), new THREE.MeshBasicMaterial({ side: THREE.DoubleSide }));
  mesh.position.set(0, 0, z);
  mesh.userData.hotspot = { type: "info", label: "", position: { yaw: 0, pitch: 0 }, ...hotspot };
  mesh.userData.pointedScale = 1;
  return { hotspot: mesh.userData.hotspot, kind, mesh, root: mesh, showIn } as unknown as HotspotObject;
}

function fakeCore(objects: HotspotObject[]) {
  pageMarkup();
  const project: TourProject = createSampleProject();
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(75, 1, 0.01, 100);
  for (const object of objects) scene.add(object.root);
  const services = defaultServices();
  const modes = createModes(() => 0);
  let unit: ReturnType<typeof createVrUnit> | null = null;
  const loop = createFrameLoop({ isPresenting: () => false, isVrActive: () => Boolean(unit?.modes.isStereo()), isDesktopStereo: () => Boolean(unit?.modes.isStereo()) });
  const slot = createRenderSlot();
  const activated: Hotspot[] = [];
  const renderer = Object.assign(recordingRenderer(), { xr: { getController: () => new THREE.Group(), setSession: async () => undefined, isPresenting: false } });
  const viewer = { THREE, renderer, tourScene: scene, camera };
  const stage = document.getElementById(PAGE_IDS.stage)!;
  Object.defineProperty(stage, "clientWidth", { value: 1280 });
  Object.defineProperty(stage, "clientHeight", { value: 720 });
  stage.getBoundingClientRect = () => ({ left: 0, top: 0, width: 1280, height: 720 }) as DOMRect;
  const events = createEvents();
  const core = {
    project, reducedMotion: false, events, frame: { add: loop.add }, render: { replace: slot.replace },
    view: { update: () => undefined }, elements: { stage }, services, modes,
    provide: (group: never, members: never) => provideService(services, group, members),
    viewer: () => viewer, requestRender: () => undefined, resizeRenderer: () => undefined,
    isVrActive: () => Boolean(unit?.modes.isStereo()), activeScene: () => project.scenes[0],
    openScene: vi.fn(async () => undefined), sceneById: (id?: string) => project.scenes.find((s: Scene) => s.id === id),
    getProjectAreas: () => effectiveAreas(project), getSceneAreaId: (s: Scene) => sceneAreaId(project, s),
    getSceneThumbnailSource: () => "",
  } as unknown as PlayerCore;
  provideService(services, "hotspots", {
    hotspotObjects: () => objects,
    activateHotspot: (hotspot) => {
      if (hotspot) activated.push(hotspot);
      return "navigate";
    },
  });
  unit = createVrUnit(core, { xr: () => undefined, now: () => 0 });
  unit.install();
  events.emit("viewerReady", {});
  return { core, unit, loop, slot, activated, camera, scene, renderer };
}

describe("what can be pointed at and choosing", () => {
  it("takes hotspot meshes but not wall text, browser-only or hidden ones, and tiles only while the dock is shown", async () => {
    const go = hotspotObject({ id: "go", type: "navigation" }, "marker", -5);
    const sign = hotspotObject({ id: "sign", type: "text" }, "wallText", -5);
    const flat = hotspotObject({ id: "flat" }, "marker", -5, "browser");
    const hidden = hotspotObject({ id: "hidden" }, "marker", -5);
    hidden.root.visible = false;
    const { unit } = fakeCore([go, sign, flat, hidden]);
    const { dock } = unit.inspect();
    dock!.ready = true;
    dock!.group.visible = false;
    expect(unit.inspect().selectables()).toEqual([go.mesh]);
    dock!.group.visible = true;
    expect(unit.inspect().selectables()).toEqual([go.mesh, ...dock!.tiles.map((tile) => tile.mesh)]);
  });

  it("chooses a dock tile only while the dock is more than half shown", async () => {
    const { unit, core } = fakeCore([]);
    await unit.modes.toggle();
    const { dock } = unit.inspect();
    const restart = dock!.tiles.find((tile) => tile.choice.action === "restart")!;
    dock!.motion.opacity = 0.4;
    unit.choose(restart.mesh);
    expect(core.openScene).not.toHaveBeenCalled();
    dock!.motion.opacity = 0.6;
    unit.choose(restart.mesh);
    expect(core.openScene).toHaveBeenCalledWith(core.project.settings?.startSceneId ?? core.project.scenes[0].id);
  });

  it("lets a card in front of a hotspot consume the click, on a control or not, and the hotspot is not chosen", async () => {
    const go = hotspotObject({ id: "go", type: "navigation" }, "marker", -5);
    const { unit, core, activated, scene, loop } = fakeCore([go]);
    await unit.modes.toggle();
    const card = new THREE.Mesh(new THREE.PlaneGeometry(1, 1), new THREE.MeshBasicMaterial());
    card.position.z = -1.4;
    scene.add(card);
    const picked: string[] = [];
    const provider: VrRayTargetProvider = {
      targets: () => [card],
      isOpen: () => true,
      select: (hit) => picked.push(hit.object === card ? "card" : "other"),
    };
    const remove = core.services.vr.addRayTargets!(provider);
    loop.run(16);
    core.services.vr.handleStereoClick(new MouseEvent("click", { clientX: 320, clientY: 360 }));
    expect([picked, activated]).toEqual([["card"], []]);
    // A hidden card catches nothing (the ray caster alone would still hit it).
    card.visible = false;
    core.services.vr.handleStereoClick(new MouseEvent("click", { clientX: 320, clientY: 360 }));
    expect(picked).toEqual(["card"]);
    expect(activated.map((h) => h.id)).toEqual(["go"]);
    remove();
  });

  it("takes the gaze before the dock in the same frame: a tile looked at lights up in that frame", async () => {
    const { unit, loop, camera } = fakeCore([]);
    await unit.modes.toggle();
    const { dock } = unit.inspect();
    dock!.ready = true;
    loop.run(16);
    // Turn the head onto the Restart tile where the dock now floats.
    const restart = dock!.tiles.find((tile) => tile.choice.action === "restart")!;
    dock!.group.updateMatrixWorld(true);
    const point = restart.mesh.getWorldPosition(new THREE.Vector3());
    camera.lookAt(point);
    camera.updateMatrixWorld();
    loop.run(32);
    expect(restart.mesh.scale.x).toBeCloseTo(1.15);
    expect(restart.shown).toBe(1);
    expect(unit.inspect().gazeTarget).toBe(restart.mesh);
  });

  it("grows the assistant toggle when it is pointed at and lights no tile for it", async () => {
    (window as unknown as { AiBot?: object }).AiBot = { isActive: false };
    try {
      const { unit, loop, camera } = fakeCore([]);
      await unit.modes.toggle();
      const { dock, assistant } = unit.inspect();
      dock!.ready = true;
      loop.run(16);
      expect(assistant!.group.visible).toBe(true);
      assistant!.mesh.updateMatrixWorld(true);
      camera.lookAt(assistant!.mesh.getWorldPosition(new THREE.Vector3()));
      camera.updateMatrixWorld();
      loop.run(32);
      expect(unit.inspect().gazeTarget).toBe(assistant!.mesh);
      expect(assistant!.mesh.scale.x).toBeCloseTo(1.15);
      expect(dock!.tiles.map((tile) => [tile.mesh.scale.x, tile.shown])).toEqual(dock!.tiles.map(() => [1, 0]));
    } finally {
      delete (window as unknown as { AiBot?: object }).AiBot;
    }
  });

  it("marks the page and the modes while in VR and tells the other units", async () => {
    const { unit, core, loop } = fakeCore([]);
    const heard: string[] = [];
    core.events.on("vrEntered", ({ stereo }) => heard.push(`entered ${stereo}`));
    core.events.on("vrLeft", ({ stereo }) => heard.push(`left ${stereo}`));
    await unit.modes.toggle();
    loop.run(16);
    expect(document.getElementById(PAGE_IDS.tour)!.classList.contains("vr-active")).toBe(true);
    expect(document.getElementById(PAGE_IDS.enterVr)!.getAttribute("aria-label")).toBe("Exit VR");
    expect(core.modes.get()).toMatchObject({ vrActive: true, vrStereo: true });
    await unit.modes.toggle();
    expect(document.getElementById(PAGE_IDS.tour)!.classList.contains("vr-active")).toBe(false);
    expect(core.modes.get()).toMatchObject({ vrActive: false, vrStereo: false });
    expect(heard).toEqual(["entered true", "left true"]);
    expect(unit.inspect().dock!.motion.yaw).toBeNull();
  });
});

// ---- the guided tour's card and pointer -----------------------------------------------------------

describe("guided tour card and pointer in VR", () => {
  function pieces() {
    const plane = () => new THREE.Mesh(new THREE.PlaneGeometry(1, 1), new THREE.MeshBasicMaterial());
    const left = new THREE.Texture();
    const right = new THREE.Texture();
    const made: GuidePieces = {
      card: plane(), progress: plane(), cardKey: "k", cardHeight: 0.4, pointer: plane(),
      pointerPictures: { left, right }, pointerSide: null,
    };
    return { made, left, right };
  }
  const stop = { caption: "Look", yaw: 90, pitch: 10, sceneName: "Hall", stopNumber: 1, stopCount: 3, progress: 0.25 };

  it.each<[string, number, boolean, "left" | "right" | null]>([
    ["facing the subject", 90, false, null],
    ["turned away to its left", 0, true, "right"],
    ["turned away to its right", 179, true, "left"],
  ])("with the head %s", (_name, headYaw, pointerShown, side) => {
    const { made, left, right } = pieces();
    const camera = new THREE.PerspectiveCamera();
    camera.rotation.set(0, (-headYaw * Math.PI) / 180, 0);
    placeGuide(made, stop, headPose(THREE, camera), 0, false);
    expect(made.pointer.visible).toBe(pointerShown);
    if (side) expect(made.pointer.material.map).toBe(side === "right" ? right : left);
    // The card floats 1.7 away, 17 degrees below the subject; the line grows from the card's left end.
    expect(made.card!.position.length()).toBeCloseTo(1.7);
    const span = 0.9 - 0.08;
    expect(made.progress!.scale.x).toBeCloseTo(0.25);
    expect(made.progress!.position.x).toBeCloseTo(-span / 2 + (span * 0.25) / 2);
  });

  it("hides card and pointer while the world panel or map is open", () => {
    const { made } = pieces();
    const camera = new THREE.PerspectiveCamera();
    placeGuide(made, stop, headPose(THREE, camera), 0, true);
    expect([made.card!.visible, made.pointer.visible]).toEqual([false, false]);
  });
});
