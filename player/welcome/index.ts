// The welcome page before the tour (its styles, layouts, tones and logo sizes), the little planet that
// unrolls into the starting view, and the choice between exploring and training. The welcome unit owns
// the modes `welcomeOpen` and `modeChoiceShown`; the guided tour and the tour rotation read them.
import type * as ThreeModule from "three";
import { ArrowRight, type IconNode } from "lucide";
import type { View } from "../../model";
import type { PlayerCore } from "../core";
import { sceneIdFromLocation, viewFromLocation } from "../core/deepLinks";
import { requestMotionPermission } from "../core/phoneMotion";
import { startingView } from "../core/sceneOpen";
import { PAGE_IDS as ID } from "../page/elementIds";
import { createPlanetPass, type PlanetPass } from "./planet";
import { scaleForFov, unfoldFrameAt, unfoldGoalYaw, UNFOLD_MS, type PlanetFrame, type Unfold } from "./planetMath";
import { cssUrl, modeChoiceLabels, welcomeSettings, type WelcomeSettings } from "./settings";

export { cssUrl, modeChoiceLabels, welcomeSettings, WELCOME_STYLES, PLANET_SCALE, SHOWCASE_PLANET_SCALE } from "./settings";

/** The page fades out over this long before it is hidden. */
export const DISMISS_MS = 420;
/** "Watch the guided tour" starts the tour this long after the tour shows. */
export const GUIDED_START_DELAY_MS = 450;

// A few milliseconds of silence: played once within the visitor's press, it lets the voice-over element
// play later without a press of its own (mobile browsers gate each media element).
const SILENCE =
  "data:audio/wav;base64,UklGRnQAAABXQVZFZm10IBAAAAABAAEAQB8AAEAfAAABAAgAZGF0YVAAAACAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgA==";

const FILLED_PLAY: IconNode = [
  "svg",
  {},
  [["path", { d: "M8 5.5v13a1 1 0 0 0 1.5.86l10.5-6.5a1 1 0 0 0 0-1.72L9.5 4.64A1 1 0 0 0 8 5.5z" }]],
] as unknown as IconNode;

export interface WelcomeClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const windowClock: WelcomeClock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => window.setTimeout(run, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

type Planet =
  | { phase: "planet"; scale: number; picture: string }
  | { phase: "unfold"; scale: number; picture: string; unfold: Omit<Unfold, "startedAt"> & { startedAt: number | null }; done: () => void };

/** A small stroke (or, for the play triangle, filled) icon built as elements, not markup. */
function svgIcon(node: IconNode, filled = false): SVGSVGElement {
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  const attrs: Record<string, string> = filled
    ? { viewBox: "0 0 24 24", "aria-hidden": "true", fill: "currentColor", stroke: "none" }
    : { viewBox: "0 0 24 24", "aria-hidden": "true", fill: "none", stroke: "currentColor", "stroke-width": "2.2", "stroke-linecap": "round", "stroke-linejoin": "round" };
  for (const [name, value] of Object.entries(attrs)) svg.setAttribute(name, value);
  const children = (node[2] ?? []) as unknown as Array<[string, Record<string, unknown>]>;
  for (const [tag, childAttrs] of children) {
    const child = document.createElementNS(ns, tag);
    for (const [name, value] of Object.entries(childAttrs)) if (name !== "key") child.setAttribute(name, String(value));
    svg.append(child);
  }
  return svg;
}

function span(className: string, text?: string): HTMLSpanElement {
  const node = document.createElement("span");
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function install(core: PlayerCore): void {
  createWelcome(core);
}

export function createWelcome(core: PlayerCore, clock: WelcomeClock = windowClock): void {
  const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;
  const screen = byId(ID.welcomeScreen);
  const modeScreen = byId(ID.modeChoiceScreen);
  const tour = byId(ID.tour);
  const header = byId(ID.header);
  const loading = byId(ID.loading);
  const enterButton = byId<HTMLButtonElement>(ID.welcomeEnter);
  const guidedButton = byId<HTMLButtonElement>(ID.welcomeGuided);
  const vrButton = byId<HTMLButtonElement>(ID.welcomeEnterVr);
  const tourButton = byId<HTMLButtonElement>(ID.modeChoiceTour);
  const trainingButton = byId<HTMLButtonElement>(ID.modeChoiceTraining);
  const { modes, services } = core;

  const settings = screen ? welcomeSettings(core.project, (id) => core.sourceForAsset(core.assetById(id))) : null;
  const labels = modeChoiceLabels(core.project);

  // The view the opening scene opens with: a deep link's view for the linked scene, else its own.
  // Read now, before the first scene opens and the address loses its view.
  const hash = typeof window !== "undefined" ? window.location.hash : "";
  const linkedSceneId = sceneIdFromLocation(hash, (id) => core.sceneById(id) !== undefined);
  const linkedView = linkedSceneId ? viewFromLocation(hash) : null;
  const startView = (): View => {
    const scene = core.activeScene() ?? core.sceneById(linkedSceneId ?? core.project.settings?.startSceneId) ?? core.project.scenes?.[0];
    return startingView(scene && scene.id === linkedSceneId && linkedView ? linkedView : scene?.initialView);
  };

  let planet: Planet | null = null;
  let pageOpen = false;
  let left = false;
  let modeChoice: "unshown" | "waiting" | "shown" | "done" = "unshown";
  let guidedWanted = false;
  let unlocked = false;
  const timers = new Set<unknown>();

  const later = (run: () => void, ms: number) => {
    const handle = clock.setTimeout(() => {
      timers.delete(handle);
      run();
    }, ms);
    timers.add(handle);
  };
  const syncModes = () => modes.set({ welcomeOpen: planet !== null || pageOpen });

  // ---- gestures -------------------------------------------------------------------------------
  /** Within the visitor's first press: what browsers allow only from one (sensors, sound, inline video). */
  function unlockGatedMedia(): void {
    if (unlocked) return;
    unlocked = true;
    void requestMotionPermission();
    const music = services.chrome.backgroundMusic?.();
    if (music && music.wanted && music.audio.paused) music.audio.play().catch(() => undefined);
    const narration = byId<HTMLAudioElement>(ID.narrationAudio);
    if (narration && !narration.getAttribute("src") && narration.paused) {
      const release = () => {
        // The guided tour may have given it a voice-over meanwhile: only the silence is taken away.
        if (narration.getAttribute("src") !== SILENCE) return;
        narration.pause();
        narration.removeAttribute("src");
        narration.load();
      };
      narration.src = SILENCE;
      try {
        Promise.resolve(narration.play()).then(release, release);
      } catch {
        release();
      }
    }
    const picture = core.viewer()?.panoramaTexture()?.image as unknown;
    if (typeof HTMLVideoElement !== "undefined" && picture instanceof HTMLVideoElement && picture.paused) {
      picture.play().catch(() => undefined);
    }
  }

  // ---- mode choice ----------------------------------------------------------------------------
  function showModeChoiceOrStartTour(): void {
    if (!labels || !modeScreen || modeChoice === "shown" || modeChoice === "done") return;
    // Flat pages do not show in a headset: the choice waits until VR is left.
    if (modes.get().vrActive) {
      modeChoice = "waiting";
      return;
    }
    modeChoice = "shown";
    if (tourButton) tourButton.textContent = labels.tour;
    if (trainingButton) trainingButton.textContent = labels.training;
    modeScreen.classList.remove("dismissed");
    modeScreen.hidden = false;
    modes.set({ modeChoiceShown: true });
    tourButton?.focus({ preventScroll: true });
  }
  modes.onChange((state, changed) => {
    if (changed.includes("vrActive") && !state.vrActive && modeChoice === "waiting") showModeChoiceOrStartTour();
  });

  function dismissModeChoice(): void {
    if (!modeScreen) return;
    modeChoice = "done";
    modeScreen.classList.add("dismissed");
    modes.set({ modeChoiceShown: false });
    later(() => {
      if (modeScreen.classList.contains("dismissed")) modeScreen.hidden = true;
    }, DISMISS_MS);
  }

  function startGuidedSoon(): void {
    guidedWanted = false;
    later(() => services.guided.startGuidedTour(), GUIDED_START_DELAY_MS);
  }

  tourButton?.addEventListener("click", () => {
    if (modeChoice !== "shown") return;
    unlockGatedMedia();
    dismissModeChoice();
    if (guidedWanted) startGuidedSoon();
    else services.chrome.maybeShowLookHint?.();
  });
  trainingButton?.addEventListener("click", () => {
    if (modeChoice !== "shown") return;
    unlockGatedMedia();
    // Training is the visitor's choice over the guided tour they asked for.
    guidedWanted = false;
    services.training.setTrainingMode(true);
    dismissModeChoice();
    services.training.maybeShowRoomQuizPrompt();
  });

  // ---- leaving the welcome page ---------------------------------------------------------------
  function dismissPage(): void {
    if (!screen) return;
    screen.classList.add("dismissed");
    if (loading) loading.style.visibility = "";
    pageOpen = false;
    syncModes();
    later(() => {
      if (screen.classList.contains("dismissed")) screen.hidden = true;
    }, DISMISS_MS);
  }

  function revealTour(): void {
    tour?.classList.remove("welcome-open", "welcome-planet");
    if (header) header.hidden = false;
    syncModes();
    services.chrome.refreshChrome?.();
    // The mode choice comes first: the hint would only sit under it.
    showModeChoiceOrStartTour();
    if (modeChoice === "shown" || modeChoice === "waiting") return;
    if (guidedWanted) startGuidedSoon();
    else services.chrome.maybeShowLookHint?.();
  }

  function setStartingView(): void {
    const target = startView();
    core.view.yaw = target.yaw;
    core.view.pitch = target.pitch;
    core.view.fov = target.fov;
    core.view.update();
  }

  /** Unrolls the planet into the starting view, then runs `done`; at once where there is nothing to unroll. */
  function unfoldPlanetIntro(done: () => void): void {
    const complete = () => {
      setStartingView();
      done();
    };
    const texture = core.viewer()?.panoramaTexture() ?? null;
    if (!planet || !texture || core.reducedMotion) {
      planet = null;
      complete();
      return;
    }
    const target = startView();
    planet = {
      phase: "unfold",
      scale: planet.scale,
      picture: planet.picture,
      unfold: {
        from: { yaw: core.view.yaw, pitch: -90, scale: planet.scale },
        to: { yaw: unfoldGoalYaw(core.view.yaw, target.yaw), pitch: target.pitch, scale: scaleForFov(target.fov) },
        startedAt: null,
        durationMs: UNFOLD_MS,
      },
      done: complete,
    };
    core.requestRender();
  }

  function leave(kind: "enter" | "guided" | "vr"): void {
    if (left || !screen) return;
    left = true;
    unlockGatedMedia();
    if (kind === "guided") guidedWanted = true;
    if (kind === "vr") {
      // Entering VR from here skips the unrolling; the session is asked for within this press.
      planet = null;
      dismissPage();
      void services.vr.toggleVrMode();
      revealTour();
      return;
    }
    dismissPage();
    if (planet && planet.picture === "") {
      unfoldPlanetIntro(revealTour);
      return;
    }
    // A globe made from another picture just fades away with the page.
    planet = null;
    revealTour();
  }

  function hide(): void {
    // Something failed (the viewer could not start, a panorama did not load): the page goes for good.
    if (!screen || left) return;
    left = true;
    guidedWanted = false;
    planet = null;
    pageOpen = false;
    screen.hidden = true;
    screen.classList.add("dismissed");
    if (loading) loading.style.visibility = "";
    tour?.classList.remove("welcome-open", "welcome-planet");
    if (header) header.hidden = false;
    syncModes();
  }

  // ---- the little planet ----------------------------------------------------------------------
  let pass: PlanetPass | null = null;
  let drawnKey = "";
  let custom: { address: string; texture: ThreeModule.Texture | null; failed: boolean } | null = null;

  function customTexture(THREE: typeof ThreeModule, address: string): ThreeModule.Texture | null | "failed" {
    if (custom && custom.address === address) return custom.failed ? "failed" : custom.texture;
    const entry: { address: string; texture: ThreeModule.Texture | null; failed: boolean } = { address, texture: null, failed: false };
    custom = entry;
    const image = new Image();
    const plain = /^(data|blob):/i.test(address) || window.location.protocol === "file:";
    if (!plain) image.crossOrigin = "anonymous";
    image.decoding = "async";
    image.src = address;
    image.decode().then(
      () => {
        if (custom !== entry) return;
        const texture = new THREE.Texture(image);
        texture.colorSpace = THREE.SRGBColorSpace;
        texture.generateMipmaps = false;
        texture.minFilter = THREE.LinearFilter;
        texture.magFilter = THREE.LinearFilter;
        texture.needsUpdate = true;
        entry.texture = texture;
        core.requestRender();
      },
      () => {
        entry.failed = true;
      },
    );
    return null;
  }

  function planetFrame(now: number): PlanetFrame | null {
    if (!planet) return null;
    if (planet.phase === "planet") return { yaw: core.view.yaw, pitch: -90, scale: planet.scale, projection: 1 };
    if (planet.unfold.startedAt === null) planet.unfold.startedAt = now;
    return unfoldFrameAt(planet.unfold as Unfold, now).frame;
  }

  core.render.replace((frame) => {
    const viewer = core.viewer();
    if (!planet || frame.vrActive || !viewer) return false;
    if (planet.phase === "unfold") {
      if (planet.unfold.startedAt === null) planet.unfold.startedAt = frame.now;
      if (unfoldFrameAt(planet.unfold as Unfold, frame.now).done) {
        // The hand-over: from this frame on the normal view, at the yaw the unrolling ended on.
        const { done } = planet;
        planet = null;
        drawnKey = "";
        tour?.classList.remove("welcome-planet");
        done();
        return false;
      }
    }
    let texture: ThreeModule.Texture | null = viewer.panoramaTexture();
    if (planet.picture !== "") {
      const globe = customTexture(viewer.THREE, planet.picture);
      if (globe === null) texture = null;
      else if (globe !== "failed") texture = globe;
    }
    const shown = planetFrame(frame.now);
    if (!texture || !shown) {
      drawnKey = "";
      return false;
    }
    pass ??= createPlanetPass(viewer.THREE, viewer.renderer);
    const canvas = viewer.renderer.domElement;
    const stage = core.elements.stage;
    const aspect = stage.clientWidth / Math.max(1, stage.clientHeight);
    const isVideo = typeof HTMLVideoElement !== "undefined" && texture.image instanceof HTMLVideoElement;
    // A still planet costs no drawing: only a change of view, size or picture draws it again.
    const key = `${shown.yaw}|${shown.pitch}|${shown.scale}|${shown.projection}|${canvas.width}x${canvas.height}|${aspect}|${texture.uuid}`;
    if (key !== drawnKey || isVideo) {
      pass.draw(texture, shown, aspect);
      drawnKey = key;
    }
    // The first scene's early preview is the normal view: it gives way while the planet shows.
    tour?.classList.add("welcome-planet");
    return true;
  });

  // ---- set-up ---------------------------------------------------------------------------------
  function setUp(current: WelcomeSettings): void {
    if (!screen) return;
    if (header) header.hidden = true;
    screen.hidden = false;
    tour?.classList.add("welcome-open");
    // The loading overlay keeps its place under the page but does not show through it.
    if (loading) loading.style.visibility = "hidden";
    screen.className = [
      "welcome-screen",
      `welcome-theme-${current.style}`,
      `welcome-layout-${current.layout}`,
      `welcome-tone-${current.tone}`,
      `welcome-logo-${current.logoSize}`,
    ].join(" ");
    const style = screen.style;
    style.setProperty("--welcome-overlay", String(current.overlay));
    style.setProperty("--welcome-accent", current.accent);
    style.setProperty("--welcome-accent-text", current.accentText);
    style.setProperty("--welcome-brand-a", current.brandA);
    style.setProperty("--welcome-brand-b", current.brandB);
    if (current.background) style.setProperty("--welcome-image", cssUrl(current.background));
    if (current.planet) {
      planet = { phase: "planet", scale: current.planet.scale, picture: current.planet.picture };
      // The globe is made from the picture: it is not shown flat behind it as well.
      if (current.planet.picture) style.removeProperty("--welcome-image");
    }
    if (current.blur > 0) {
      screen.classList.add("welcome-blurred");
      style.setProperty("--welcome-blur", `${current.blur}px`);
    }

    const line = (id: string, value: string) => {
      const node = byId(id);
      if (!node) return;
      node.textContent = value;
      node.hidden = value === "";
    };
    line(ID.welcomeEyebrow, current.eyebrow);
    line(ID.welcomeHighlight, current.highlight);
    line(ID.welcomeSubtitle, current.subtitle);
    const title = byId(ID.welcomeTitle);
    if (title) {
      const words = current.title.split(/\s+/);
      // The showcase title is in two colours: its last word in the accent.
      if (current.style === "showcase" && words.length > 1) {
        const last = words.pop()!;
        title.replaceChildren(document.createTextNode(`${words.join(" ")} `), span("welcome-title-accent", last));
      } else {
        title.textContent = current.title;
      }
    }
    const logo = byId<HTMLImageElement>(ID.welcomeLogo);
    if (logo) {
      if (current.logo) {
        logo.addEventListener("error", () => (logo.hidden = true), { once: true });
        logo.src = current.logo;
        logo.hidden = false;
      } else {
        logo.removeAttribute("src");
        logo.hidden = true;
      }
    }
    if (enterButton) {
      const label = span("welcome-enter-label", current.buttonLabel);
      if (current.style === "showcase") {
        const ring = span("welcome-play-ring");
        ring.append(svgIcon(FILLED_PLAY, true));
        enterButton.replaceChildren(ring, label);
      } else if (current.style === "planet") {
        enterButton.replaceChildren(svgIcon(FILLED_PLAY, true), label);
      } else {
        enterButton.replaceChildren(label, svgIcon(ArrowRight));
      }
      enterButton.addEventListener("click", () => leave("enter"));
    }
    guidedButton?.addEventListener("click", () => leave("guided"));
    vrButton?.addEventListener("click", () => leave("vr"));
    const offerGuided = () => {
      if (guidedButton) guidedButton.hidden = !(current.guidedButton && services.guided.hasGuidedTour() === true);
    };
    offerGuided();
    // A guided-tour unit installed after this one answers once every unit is in.
    queueMicrotask(() => {
      if (!left) offerGuided();
    });
    // The browser's answer about immersive VR comes in its own time.
    const stopWatchingVr = core.frame.add("chrome", () => {
      if (left) {
        stopWatchingVr();
        return;
      }
      if (vrButton && vrButton.hidden && services.vr.isImmersiveSupported() === true) vrButton.hidden = false;
    });
    pageOpen = true;
    syncModes();
    enterButton?.focus({ preventScroll: true });
  }

  if (settings && screen) {
    setUp(settings);
  } else {
    if (screen) screen.hidden = true;
    left = true;
    showModeChoiceOrStartTour();
  }

  core.provide("welcome", {
    showModeChoiceOrStartTour,
    rotatesBackground: () => settings?.rotates === true && pageOpen && (planet === null || planet.phase === "planet"),
    hide,
  });
}
