// @vitest-environment happy-dom
import * as THREE from "three";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Asset, Scene, TourProject } from "../../model";
import type { FrameInfo, PlayerCore, RenderReplacement } from "../core";
import { createEvents } from "../core/events";
import { createModes } from "../core/modes";
import { defaultServices, provideService } from "../core/services";
import { createView } from "../core/view";
import { playerBodyMarkup } from "../page/markup";
import { createWelcome, DISMISS_MS, GUIDED_START_DELAY_MS, type WelcomeClock } from "./index";
import { UNFOLD_MS } from "./planetMath";
import { cssUrl, welcomeSettings } from "./settings";

const HOSTILE = '<img src=x onerror="window.__injected=1">';

function scene(id: string, initialView = { yaw: 30, pitch: 10, fov: 60 }): Scene {
  return { id, name: id, areaId: "area-general", panoramaAssetId: "pano", initialView, hotspots: [] } as unknown as Scene;
}

function tour(welcomePage: Partial<TourProject["welcomePage"]> | undefined, extra: Partial<TourProject> = {}): TourProject {
  return {
    name: "House",
    scenes: [scene("scene-a")],
    assets: [
      { id: "pano", kind: "panorama", mimeType: "image/jpeg", relativePath: "assets/pano.jpg", name: "pano" },
      { id: "bg", kind: "image", mimeType: "image/jpeg", relativePath: 'assets/a"b\\c\nd.jpg', name: "bg" },
      { id: "logo", kind: "image", mimeType: "image/png", relativePath: "assets/logo.png", name: "logo" },
    ] as Asset[],
    theme: { primaryColor: "#123456", secondaryColor: "#000000", accentColor: "#2dd4bf", hotspotStyle: "circle" },
    settings: {},
    training: { enabled: false, tourButtonLabel: "", trainingButtonLabel: "" },
    welcomePage: welcomePage as TourProject["welcomePage"],
    ...extra,
  } as unknown as TourProject;
}

/** A clock whose timers run when the test moves time on. */
function manualClock(): WelcomeClock & { advance(ms: number): void; time: number } {
  let queue: Array<{ at: number; run: () => void; id: number }> = [];
  let next = 1;
  const clock = {
    time: 0,
    now: () => clock.time,
    setTimeout(run: () => void, ms: number) {
      const id = next++;
      queue.push({ at: clock.time + ms, run, id });
      return id;
    },
    clearTimeout(id: unknown) {
      queue = queue.filter((entry) => entry.id !== id);
    },
    advance(ms: number) {
      const until = clock.time + ms;
      for (;;) {
        const due = queue.filter((entry) => entry.at <= until).sort((a, b) => a.at - b.at)[0];
        if (!due) break;
        queue = queue.filter((entry) => entry !== due);
        clock.time = due.at;
        due.run();
      }
      clock.time = until;
    },
  };
  return clock;
}

interface Rig {
  core: PlayerCore;
  clock: ReturnType<typeof manualClock>;
  draw: RenderReplacement;
  renders: number;
  calls: string[];
  frame(now: number): boolean;
}

function rig(project: TourProject, options: { sphere?: boolean; reducedMotion?: boolean; guided?: boolean } = {}): Rig {
  document.body.innerHTML = playerBodyMarkup({ removeBranding: true });
  const stage = document.getElementById("stage")!;
  Object.defineProperty(stage, "clientWidth", { value: 1600, configurable: true });
  Object.defineProperty(stage, "clientHeight", { value: 800, configurable: true });
  const services = defaultServices();
  const calls: string[] = [];
  const texture = new THREE.Texture();
  const out: Rig = { core: null as unknown as PlayerCore, clock: manualClock(), draw: () => false, renders: 0, calls, frame: () => false };
  const renderer = { render: () => (out.renders += 1), domElement: { width: 1600, height: 800 } };
  const viewer = { THREE, renderer, panoramaTexture: () => (options.sphere === false ? null : texture) };
  const view = createView({ yaw: 30, pitch: 10, fov: 60 });
  const core = {
    project,
    reducedMotion: options.reducedMotion === true,
    modes: createModes(() => 0),
    services,
    provide: (group: never, members: never) => provideService(services, group, members),
    view,
    events: createEvents(),
    frame: { add: () => () => undefined },
    render: { replace: (draw: RenderReplacement) => ((out.draw = draw), () => undefined) },
    viewer: () => viewer,
    requestRender: () => undefined,
    isVrActive: () => false,
    activeScene: () => project.scenes[0] ?? null,
    sceneById: (id: string | undefined) => project.scenes.find((s) => s.id === id),
    assetById: (id: string | undefined) => project.assets.find((a) => a.id === id),
    sourceForAsset: (asset: Asset | undefined) => (asset ? asset.dataUrl || asset.relativePath || "" : ""),
    elements: { stage, canvas: document.getElementById("viewer") },
  } as unknown as PlayerCore;
  provideService(services, "guided", {
    hasGuidedTour: () => options.guided === true,
    startGuidedTour: () => void calls.push(`guided at ${out.clock.time}`),
  });
  provideService(services, "training", {
    setTrainingMode: (on) => void calls.push(`training ${on}`),
    maybeShowRoomQuizPrompt: () => void calls.push("quiz prompt"),
  });
  provideService(services, "vr", { toggleVrMode: () => (calls.push("vr"), Promise.resolve()) });
  out.core = core;
  createWelcome(core, out.clock);
  out.frame = (now: number) => out.draw({ now, presenting: false, vrActive: false, stereo: false } as FrameInfo);
  return out;
}

const $ = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T;

beforeEach(() => {
  document.body.innerHTML = "";
});

describe("welcome settings", () => {
  const settingsOf = (page: Partial<TourProject["welcomePage"]>, extra: Partial<TourProject> = {}) =>
    welcomeSettings(tour({ enabled: true, ...page }, extra), (id) => (id === "bg" ? "assets/bg.jpg" : id === "logo" ? "assets/logo.png" : ""));

  it.each<[string, Partial<TourProject["welcomePage"]>, Record<string, unknown>]>([
    ["overlay above the range", { themeId: "minimal", overlay: 120 }, { overlay: 0.95, tone: "light" }],
    ["the style's darkening when none is set", { themeId: "cinematic" }, { overlay: 0.72, tone: "dark" }],
    ["an unknown style is minimal", { themeId: "neon" as never, layout: "diagonal" as never, logoSize: "huge" as never }, { style: "minimal", layout: "center", logoSize: "medium" }],
    ["minimal with a picture does not turn", { themeId: "minimal", backgroundAssetId: "bg" }, { rotates: false, background: "assets/bg.jpg", planet: null }],
    ["minimal without one turns", { themeId: "minimal" }, { rotates: true }],
    ["unless told not to", { themeId: "minimal", rotateBackground: false }, { rotates: false }],
    ["the planet turns with a picture, made from it", { themeId: "planet", backgroundAssetId: "bg" }, { rotates: true, planet: { scale: 2.4, picture: "assets/bg.jpg" } }],
    ["showcase zooms in on the opening scene", { themeId: "showcase" }, { planet: { scale: 1.25, picture: "" } }],
    ["blur is clamped, not a number is none", { blur: 40 }, { blur: 12 }],
    ["blur not a number", { blur: "soft" as never }, { blur: 0 }],
    ["fallback texts", { title: "  ", buttonLabel: "" }, { title: "House", buttonLabel: "Enter Tour", logo: "" }],
    ["the tour logo, or none", { logoAssetId: "none" }, { logo: "" }],
    ["the welcome logo", { logoAssetId: "logo", guidedTourButton: false }, { logo: "assets/logo.png", guidedButton: false }],
  ])("%s", (_name, page, expected) => {
    expect(settingsOf(page)).toMatchObject(expected);
  });

  it("reads colours only as colours, and shows nothing without scenes or when off", () => {
    const odd = settingsOf({}, { theme: { accentColor: "red;x:url(y)", primaryColor: "" } as never });
    expect([odd?.accent, odd?.accentText, odd?.brandA, odd?.brandB]).toEqual(["#f59e0b", "#111111", "#18181b", "#f59e0b"]);
    expect(settingsOf({}, { theme: { accentColor: "#1e3a8a" } as never })?.accentText).toBe("#ffffff");
    expect(settingsOf({}, { scenes: [] })).toBeNull();
    expect(welcomeSettings(tour({ enabled: false }), () => "")).toBeNull();
    expect(settingsOf({}, { name: "" })?.title).toBe("Welcome");
  });

  it("writes addresses into a CSS url that they cannot break out of", () => {
    expect(cssUrl('a"b\\c\nd\r\ne')).toBe('url("a\\"b\\\\c\\a d\\a e")');
    expect(cssUrl("data:image/png;base64,AAA=")).toBe('url("data:image/png;base64,AAA=")');
  });
});

describe("welcome page", () => {
  it("sets up its classes, variables and texts, as text, and focuses Enter", () => {
    const hostile = tour({ enabled: true, themeId: "branded", layout: "card", logoSize: "large", blur: 4, overlay: 30, title: HOSTILE, subtitle: HOSTILE, eyebrow: "Acme", highlight: "", backgroundAssetId: "bg" });
    rig(hostile);
    const screen = $("welcomeScreen");
    expect(screen.className).toBe("welcome-screen welcome-theme-branded welcome-layout-card welcome-tone-dark welcome-logo-large welcome-blurred");
    expect(screen.hidden).toBe(false);
    expect($("tour").classList.contains("welcome-open")).toBe(true);
    expect($("header").hidden).toBe(true);
    expect($("loading").style.visibility).toBe("hidden");
    const vars = ["--welcome-overlay", "--welcome-accent", "--welcome-accent-text", "--welcome-brand-a", "--welcome-brand-b", "--welcome-blur", "--welcome-image"];
    expect(vars.map((name) => screen.style.getPropertyValue(name))).toEqual(["0.3", "#2dd4bf", "#111111", "#123456", "#2dd4bf", "4px", 'url("assets/a\\"b\\\\c\\a d.jpg")']);
    expect($("welcomeTitle").textContent).toBe(HOSTILE);
    expect($("welcomeSubtitle").textContent).toBe(HOSTILE);
    expect(document.querySelector("#welcomeScreen img[src='x']")).toBeNull();
    expect([$("welcomeEyebrow").hidden, $("welcomeHighlight").hidden, $("welcomeLogo").hidden]).toEqual([false, true, true]);
    expect($("welcomeEnter").textContent).toBe("Enter Tour");
    expect($("welcomeEnter").lastElementChild?.tagName.toLowerCase()).toBe("svg");
    expect(document.activeElement).toBe($("welcomeEnter"));
  });

  it.each([
    ["showcase", "welcome-play-ring", "Go In"],
    ["planet", "svg", "Go In"],
  ])("puts the %s style's play icon before the label", (themeId, first, label) => {
    rig(tour({ enabled: true, themeId: themeId as never, buttonLabel: label, title: "Grand Hall" }));
    const enter = $("welcomeEnter");
    const head = enter.firstElementChild!;
    expect(head.classList.contains(first) || head.tagName.toLowerCase() === first).toBe(true);
    expect(enter.textContent).toBe(label);
    // The showcase title has two colours: its last word in the accent.
    const accent = document.querySelector("#welcomeTitle .welcome-title-accent");
    expect(accent?.textContent ?? null).toBe(themeId === "showcase" ? "Hall" : null);
  });

  it("counts as open until the page is left, hides it 420 ms after, and reveals the tour", () => {
    const r = rig(tour({ enabled: true, themeId: "cinematic" }));
    expect(r.core.modes.get().welcomeOpen).toBe(true);
    expect(r.core.services.welcome.rotatesBackground()).toBe(true);
    $("welcomeEnter").click();
    expect($("welcomeScreen").classList.contains("dismissed")).toBe(true);
    expect(r.core.modes.get().welcomeOpen).toBe(false);
    expect($("header").hidden).toBe(false);
    expect($("loading").style.visibility).toBe("");
    r.clock.advance(DISMISS_MS - 1);
    expect($("welcomeScreen").hidden).toBe(false);
    r.clock.advance(1);
    expect($("welcomeScreen").hidden).toBe(true);
    // A second press does nothing more.
    $("welcomeEnter").click();
    expect(r.calls).toEqual([]);
  });

  it("shows no page without one, and the mode choice at once when training is on", () => {
    const r = rig(tour({ enabled: false }, { training: { enabled: true, tourButtonLabel: HOSTILE, trainingButtonLabel: "" } }));
    expect($("welcomeScreen").hidden).toBe(true);
    expect($("modeChoiceScreen").hidden).toBe(false);
    expect(r.core.modes.get()).toMatchObject({ welcomeOpen: false, modeChoiceShown: true });
    expect([$("modeChoiceTour").textContent, $("modeChoiceTraining").textContent]).toEqual([HOSTILE, "Start Training"]);
    expect(document.activeElement).toBe($("modeChoiceTour"));
  });

  it("turns training on from the mode choice once, and offers the room's quiz", () => {
    const r = rig(tour({ enabled: true }, { training: { enabled: true, tourButtonLabel: "", trainingButtonLabel: "" } }));
    expect($("modeChoiceScreen").hidden).toBe(true);
    $("welcomeEnter").click();
    expect(r.core.modes.get().modeChoiceShown).toBe(true);
    expect($("modeChoiceTour").textContent).toBe("Explore Tour");
    $("modeChoiceTraining").click();
    $("modeChoiceTraining").click();
    $("modeChoiceTour").click();
    expect(r.calls).toEqual(["training true", "quiz prompt"]);
    expect(r.core.modes.get().modeChoiceShown).toBe(false);
    r.clock.advance(DISMISS_MS);
    expect($("modeChoiceScreen").hidden).toBe(true);
  });

  it("starts the guided tour 450 ms after the tour shows, and after the mode choice when there is one", () => {
    const plain = rig(tour({ enabled: true, themeId: "minimal" }), { guided: true });
    expect($("welcomeGuided").hidden).toBe(false);
    plain.clock.advance(1000);
    $("welcomeGuided").click();
    plain.clock.advance(GUIDED_START_DELAY_MS - 1);
    expect(plain.calls).toEqual([]);
    plain.clock.advance(1);
    expect(plain.calls).toEqual([`guided at ${1000 + GUIDED_START_DELAY_MS}`]);

    // With training on, the visitor first chooses; exploring then starts the tour (which the choice's
    // own press can no longer pause), training drops it.
    const training = { training: { enabled: true, tourButtonLabel: "", trainingButtonLabel: "" } };
    const explore = rig(tour({ enabled: true }, training), { guided: true });
    $("welcomeGuided").click();
    explore.clock.advance(5000);
    expect(explore.calls).toEqual([]);
    expect(explore.core.modes.get().modeChoiceShown).toBe(true);
    $("modeChoiceTour").click();
    explore.clock.advance(GUIDED_START_DELAY_MS);
    expect(explore.calls).toEqual([`guided at ${5000 + GUIDED_START_DELAY_MS}`]);

    const train = rig(tour({ enabled: true }, training), { guided: true });
    $("welcomeGuided").click();
    $("modeChoiceTraining").click();
    train.clock.advance(5000);
    expect(train.calls).toEqual(["training true", "quiz prompt"]);
  });

  it("hides Watch the guided tour without stops or when the author turned it off", () => {
    rig(tour({ enabled: true }), { guided: false });
    expect($("welcomeGuided").hidden).toBe(true);
    rig(tour({ enabled: true, guidedTourButton: false }), { guided: true });
    expect($("welcomeGuided").hidden).toBe(true);
  });

  it("goes away for good when the viewer fails", () => {
    const r = rig(tour({ enabled: true, themeId: "planet" }), { guided: true });
    r.core.services.welcome.hide();
    expect($("welcomeScreen").hidden).toBe(true);
    expect(r.core.modes.get().welcomeOpen).toBe(false);
    expect(r.frame(0)).toBe(false);
    $("welcomeGuided").click();
    r.clock.advance(5000);
    expect(r.calls).toEqual([]);
  });
});

describe("little planet", () => {
  it("draws looking straight down, then unrolls into the starting view and only then reveals the tour", () => {
    const r = rig(tour({ enabled: true, themeId: "planet" }), { guided: true });
    r.core.view.yaw = 200;
    expect(r.frame(100)).toBe(true);
    expect(r.renders).toBe(1);
    // A still planet is not drawn again.
    expect(r.frame(116)).toBe(true);
    expect(r.renders).toBe(1);

    $("welcomeGuided").click();
    expect(r.core.modes.get().welcomeOpen).toBe(true);
    expect(r.core.services.welcome.rotatesBackground()).toBe(false);
    expect($("header").hidden).toBe(true);
    r.clock.advance(DISMISS_MS);
    expect($("welcomeScreen").hidden).toBe(true);

    expect(r.frame(1000)).toBe(true);
    expect(r.frame(1000 + UNFOLD_MS - 1)).toBe(true);
    expect(r.core.modes.get().welcomeOpen).toBe(true);
    // Nothing of the guided tour while the planet unrolls.
    r.clock.advance(UNFOLD_MS);
    expect(r.calls).toEqual([]);

    expect(r.frame(1000 + UNFOLD_MS)).toBe(false);
    expect(r.core.view.snapshot()).toEqual({ yaw: 30, pitch: 10, fov: 60 });
    expect(r.core.modes.get().welcomeOpen).toBe(false);
    expect($("header").hidden).toBe(false);
    const revealedAt = r.clock.time;
    r.clock.advance(GUIDED_START_DELAY_MS);
    expect(r.calls).toEqual([`guided at ${revealedAt + GUIDED_START_DELAY_MS}`]);
    expect(r.frame(5000)).toBe(false);
  });

  it.each([
    ["reduced motion", { reducedMotion: true }],
    ["no sphere yet", { sphere: false }],
  ])("reveals at once at the starting view with %s", (_name, options) => {
    const r = rig(tour({ enabled: true, themeId: "showcase" }), options);
    r.core.view.yaw = 123;
    $("welcomeEnter").click();
    expect(r.core.modes.get().welcomeOpen).toBe(false);
    expect(r.core.view.snapshot()).toEqual({ yaw: 30, pitch: 10, fov: 60 });
  });

  it("lets a globe made from another picture fade away with the page, and VR skip the unrolling", () => {
    const globe = rig(tour({ enabled: true, themeId: "planet", backgroundAssetId: "bg" }));
    expect($("welcomeScreen").style.getPropertyValue("--welcome-image")).toBe("");
    $("welcomeEnter").click();
    expect(globe.core.modes.get().welcomeOpen).toBe(false);
    expect(globe.frame(10)).toBe(false);

    const vr = rig(tour({ enabled: true, themeId: "planet" }));
    $("welcomeEnterVr").click();
    expect(vr.calls).toEqual(["vr"]);
    expect(vr.core.modes.get().welcomeOpen).toBe(false);
    expect(vr.frame(10)).toBe(false);
  });
});

describe("the Enter press", () => {
  it("asks for motion access where the browser wants that, and primes the voice-over element", async () => {
    const requestPermission = vi.fn(() => Promise.resolve("granted"));
    (window as unknown as { DeviceOrientationEvent: unknown }).DeviceOrientationEvent = Object.assign(function DeviceOrientationEvent() {}, { requestPermission });
    rig(tour({ enabled: true }));
    const narration = $<HTMLAudioElement>("narrationAudio");
    const played: string[] = [];
    narration.play = () => {
      played.push(narration.getAttribute("src") ?? "");
      return Promise.resolve();
    };
    $("welcomeEnter").click();
    expect(requestPermission).toHaveBeenCalledTimes(1);
    expect(played).toHaveLength(1);
    expect(played[0]).toMatch(/^data:audio\/wav;base64,/);
    await Promise.resolve();
    await Promise.resolve();
    expect(narration.hasAttribute("src")).toBe(false);
  });
});
