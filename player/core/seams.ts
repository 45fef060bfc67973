// The named places where the other player units plug into the core. Each starts out doing nothing
// (and answering "no" where it is asked something), and a unit fills in its own group when it lands.
import type { Scene } from "../../model";
import type * as ThreeModule from "three";

export interface HotspotSeam {
  /** Removes the scene's hotspots; also stops scene sounds and closes the VR world panel. */
  clearHotspots(): void;
  /** Builds the scene's hotspots in their stored order. */
  buildHotspots(scene: Scene): void;
  startSceneSounds(scene: Scene): void;
  stepFloorArrows(now: number): void;
  stepVrHotspotMotion(now: number): void;
  stepSceneSounds(now: number): void;
  stepHighlightGlow(now: number): void;
  layoutHotspots(): void;
  trackHighlightUnderPointer(event: PointerEvent): void;
  activateUnderPointer(event: MouseEvent): void;
}

export interface PanelSeam {
  closeMessagePanel(): void;
  isMessageOpen(): boolean;
  /** Escape pressed anywhere. */
  onEscape(): void;
}

export interface ChromeSeam {
  wireOverviewMapAndAssistant(): void;
  wireFullscreen(): void;
  wireRestartAndTraining(): void;
  wireVisitorExperience(): void;
  wireVisitorInput(): void;
  wireSceneExtras(): void;
  onSceneOpened(scene: Scene): void;
  updateChromeVisibility(): void;
  isChromeVisible(): boolean;
  refreshAiAssistant(scene: Scene): void;
  updateAiAssistant(scene: Scene | null): void;
  renderOverviewMapIfOpen(): void;
  stepFloorplanRadar(now: number): void;
  offerFirstVisitHint(): void;
  showToast(text: string): void;
  /** The panorama video's sound went on (pause the music) or off (resume it if wanted). */
  onVideoSound(audible: boolean): void;
}

export interface GuidedSeam {
  wire(): void;
  /** Playing or paused. */
  isActive(): boolean;
  step(now: number): void;
}

export interface TrainingSeam {
  resetQuizUi(): void;
  offerRoomQuiz(scene: Scene): void;
}

export interface VrSeam {
  wireDockConstants(): void;
  wireEnterButton(): void;
  wireFullscreenExit(): void;
  setupControllers(three: typeof ThreeModule, renderer: ThreeModule.WebGLRenderer, scene: ThreeModule.Scene): void;
  startBackgroundBuild(): void;
  isDesktopStereo(): boolean;
  isWorldPanelOpen(): boolean;
  /** Content attached to the VR world panel takes the wheel in desktop stereo; true when it did. */
  handleStereoWheel(event: WheelEvent): boolean;
  handleStereoPointerDown(event: PointerEvent): void;
  handleStereoClick(event: MouseEvent): void;
  dipToBlack(ms: number): Promise<void>;
  fadeBackIn(ms: number): void;
  showArrivalTitle(scene: Scene): void;
  applyVrState(): void;
  stepControllers(now: number): void;
  stepComfortFade(now: number): void;
  stepVrPieces(now: number): void;
  stepGaze(now: number): void;
  stepHoverSprites(now: number): void;
  renderStereo(): void;
}

export interface WelcomeSeam {
  wire(): void;
  isOpen(): boolean;
  rotatesBackground(): boolean;
  isLittlePlanetShowing(): boolean;
  renderLittlePlanet(): void;
  hide(): void;
}

export interface PlayerSeams {
  hotspots: HotspotSeam;
  panel: PanelSeam;
  chrome: ChromeSeam;
  guided: GuidedSeam;
  training: TrainingSeam;
  vr: VrSeam;
  welcome: WelcomeSeam;
}

const nothing = (): void => undefined;
const no = (): boolean => false;

export const seams: PlayerSeams = {
  hotspots: {
    clearHotspots: nothing,
    buildHotspots: nothing,
    startSceneSounds: nothing,
    stepFloorArrows: nothing,
    stepVrHotspotMotion: nothing,
    stepSceneSounds: nothing,
    stepHighlightGlow: nothing,
    layoutHotspots: nothing,
    trackHighlightUnderPointer: nothing,
    activateUnderPointer: nothing,
  },
  panel: { closeMessagePanel: nothing, isMessageOpen: no, onEscape: nothing },
  chrome: {
    wireOverviewMapAndAssistant: nothing,
    wireFullscreen: nothing,
    wireRestartAndTraining: nothing,
    wireVisitorExperience: nothing,
    wireVisitorInput: nothing,
    wireSceneExtras: nothing,
    onSceneOpened: nothing,
    updateChromeVisibility: nothing,
    // Until the chrome unit decides, the view counts as showing its chrome (no welcome page, not in VR).
    isChromeVisible: () => true,
    refreshAiAssistant: nothing,
    updateAiAssistant: nothing,
    renderOverviewMapIfOpen: nothing,
    stepFloorplanRadar: nothing,
    offerFirstVisitHint: nothing,
    showToast: nothing,
    onVideoSound: nothing,
  },
  guided: { wire: nothing, isActive: no, step: nothing },
  training: { resetQuizUi: nothing, offerRoomQuiz: nothing },
  vr: {
    wireDockConstants: nothing,
    wireEnterButton: nothing,
    wireFullscreenExit: nothing,
    setupControllers: nothing,
    startBackgroundBuild: nothing,
    isDesktopStereo: no,
    isWorldPanelOpen: no,
    handleStereoWheel: no,
    handleStereoPointerDown: nothing,
    handleStereoClick: nothing,
    dipToBlack: () => Promise.resolve(),
    fadeBackIn: nothing,
    showArrivalTitle: nothing,
    applyVrState: nothing,
    stepControllers: nothing,
    stepComfortFade: nothing,
    stepVrPieces: nothing,
    stepGaze: nothing,
    stepHoverSprites: nothing,
    renderStereo: nothing,
  },
  welcome: {
    wire: nothing,
    isOpen: no,
    rotatesBackground: no,
    isLittlePlanetShowing: no,
    renderLittlePlanet: nothing,
    hide: nothing,
  },
};

/** A unit fills in its group (or part of it) when it lands. */
export function registerSeam<K extends keyof PlayerSeams>(group: K, implementation: Partial<PlayerSeams[K]>): void {
  Object.assign(seams[group], implementation);
}
