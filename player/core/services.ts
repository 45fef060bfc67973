// What later units provide to the core and to each other: questions the core asks each frame or on input
// (is the panel open, is desktop stereo on) and services other units call (show a toast). Each starts out
// doing nothing and answering "no"; a unit replaces its group, or part of it, in install().
import type { Hotspot, Scene } from "../../model";

export interface HotspotServices {
  /** The pointer moved over the stage without a drag (mouse or pen). */
  trackHighlightUnderPointer(event: PointerEvent): void;
  /** A click on the stage that was not the end of a drag. */
  activateUnderPointer(event: MouseEvent): void;
}

export interface PanelServices {
  closeMessagePanel(): void;
  isMessageOpen(): boolean;
}

export interface ChromeServices {
  /** Header shown, no welcome or mode-choice page, not in VR. */
  isChromeVisible(): boolean;
  showToast(text: string): void;
  /** The panorama video's sound went on (pause the music) or off (resume it if wanted). */
  onVideoSound(audible: boolean): void;
  /** Shows or hides the assistant entry for the scene (also reachable by plug-ins). */
  updateAiAssistant(scene: Scene | null): void;
}

/** What the guided-tour unit offers (its state is in the modes: `core.modes.get().guided`). */
export interface GuidedServices {
  /** The tour has at least one stop whose scene exists. */
  hasGuidedTour(): boolean;
  /** Starts at the first stop (the welcome page's "Watch the guided tour", the bar's toggle). */
  startGuidedTour(): void;
  stopGuidedTour(): void;
  pauseGuidedTour(): void;
  resumeGuidedTour(): void;
}

/** What the training unit offers (whether it is on is in the modes: `trainingActive`). */
export interface TrainingServices {
  /** Turns training mode on or off (the mode choice's "Start Training"). */
  setTrainingMode(on: boolean): void;
  /** Offers the current room's quiz when one is due (idempotent). */
  maybeShowRoomQuizPrompt(): void;
  /** Offered every hotspot activation first: true when the running quiz took this choice. */
  quizTakesChoice(hotspot: Hotspot): boolean;
  /** Entering VR hides the quiz interface; leaving brings it back. */
  suspendTrainingUiForVr(): void;
  resumeTrainingUiAfterVr(): void;
}

export interface VrServices {
  isDesktopStereo(): boolean;
  isWorldPanelOpen(): boolean;
  /** Content attached to the VR world panel takes the wheel in desktop stereo; true when it did. */
  handleStereoWheel(event: WheelEvent): boolean;
  handleStereoPointerDown(event: PointerEvent): void;
  handleStereoClick(event: MouseEvent): void;
  /** Waits for the comfort fade to reach full black over the given time. */
  dipToBlack(ms: number): Promise<void>;
  fadeBackIn(ms: number): void;
  showArrivalTitle(scene: Scene): void;
  /** Enters or leaves VR (an immersive session, else desktop stereo); call inside the visitor's press. */
  toggleVrMode(): Promise<void>;
  /** The browser confirmed immersive VR sessions (probed once at load). */
  isImmersiveSupported(): boolean;
  /** The guided tour's caption card and "Look this way" pointer in VR; null hides them. */
  showGuidedStopInVr(stop: { caption: string; yaw: number; pitch: number } | null): void;
}

/** Whether it is open is in the modes (`core.modes.get().welcomeOpen`). */
export interface WelcomeServices {
  /** After the welcome page is left (or at load without one): the mode choice when training is on. */
  showModeChoiceOrStartTour(): void;
  rotatesBackground(): boolean;
  hide(): void;
}

export interface PlayerServices {
  hotspots: HotspotServices;
  panel: PanelServices;
  chrome: ChromeServices;
  guided: GuidedServices;
  training: TrainingServices;
  vr: VrServices;
  welcome: WelcomeServices;
}

const nothing = (): void => undefined;
const no = (): boolean => false;

export function defaultServices(): PlayerServices {
  const defaults = {
    hotspots: { trackHighlightUnderPointer: nothing, activateUnderPointer: nothing },
    panel: { closeMessagePanel: nothing, isMessageOpen: no },
    chrome: {
      // Until a unit decides, the view counts as showing its chrome (no welcome page, not in VR).
      isChromeVisible: () => true,
      showToast: nothing,
      onVideoSound: nothing,
      updateAiAssistant: nothing,
    },
    guided: {},
    training: {},
    vr: {
      isDesktopStereo: no,
      isWorldPanelOpen: no,
      handleStereoWheel: no,
      handleStereoPointerDown: nothing,
      handleStereoClick: nothing,
      dipToBlack: () => Promise.resolve(),
      fadeBackIn: nothing,
      showArrivalTitle: nothing,
      toggleVrMode: () => Promise.resolve(),
    },
    welcome: { rotatesBackground: no, hide: nothing },
  } satisfies DefaultServices;
  return openGroups(defaults);
}

/** Defaults for the members whose no-op would not do (those answering a value other than undefined). */
type DefaultServices = { [K in keyof PlayerServices]?: Partial<PlayerServices[K]> };

/**
 * Makes every group, and every member nobody has provided yet, exist: a group a unit adds by
 * declaration merging starts empty, and a member not provided is a no-op answering undefined ("no"),
 * so a unit may call another unit's member even when that unit is not in the page.
 */
function openGroups(defaults: DefaultServices): PlayerServices {
  const group = (members: object): object =>
    new Proxy(members, {
      get: (target, key) => (key in target ? (target as Record<PropertyKey, unknown>)[key] : nothing),
    });
  const groups: Record<PropertyKey, object> = {};
  for (const [name, members] of Object.entries(defaults)) groups[name] = group(members);
  return new Proxy(groups, {
    get: (target, key) => {
      if (typeof key === "string" && !(key in target)) target[key] = group({});
      return target[key];
    },
  }) as unknown as PlayerServices;
}

/** Replaces members of one group. Callers always read through the group, so the change is seen at once. */
export function provideService<K extends keyof PlayerServices>(
  services: PlayerServices,
  group: K,
  implementation: Partial<PlayerServices[K]>,
): void {
  Object.assign(services[group], implementation);
}
