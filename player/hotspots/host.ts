// What the hotspot unit needs from the player around it. The unit's install fills it from the core;
// tests fill it with real three.js and a fake page.
import type * as ThreeModule from "three";
import type { Asset, Hotspot, Scene, TourProject, View } from "../../model";

export interface HotspotHost {
  project: TourProject;
  reducedMotion: boolean;
  iconBodies: Readonly<Record<string, string>>;
  /** The live view: yaw, pitch, fov in degrees. */
  view: { yaw: number; pitch: number; fov: number };
  THREE(): typeof ThreeModule | null;
  tourScene(): ThreeModule.Scene | null;
  camera(): ThreeModule.PerspectiveCamera | null;
  maxTextureSize(): number;
  overlay: HTMLElement;
  stage: HTMLElement;
  /** The page's root element (`#tour`), where the scene preview card lives. */
  root: HTMLElement;
  now(): number;
  isVrActive(): boolean;
  isWelcomeOpen(): boolean;
  updateCamera(): void;
  pauseAutoRotate(): void;
  sceneById(id: string | undefined): Scene | undefined;
  assetById(id: string | undefined): Asset | undefined;
  sourceForAsset(asset: Asset | undefined): string;
  sceneThumbnail(scene: Scene): string;
  openScene(sceneId: string, options?: { arrivalView?: Partial<View> | null; crossfade?: number }): Promise<void>;
  runZoomTransition(hotspot: Hotspot): Promise<void>;
  runFadeTransition(sceneId: string, arrivalView: Partial<View> | undefined, durationMs: number): Promise<void>;
  transitionSpeed(hotspot: Pick<Hotspot, "transitionSpeedMs">): number;
  openWindow(address: string): void;
  /** Services of units that land later; each does nothing until then. */
  services: HotspotPeerServices;
}

export interface HotspotPeerServices {
  showPanel(hotspot: Hotspot): void;
  /** Whether the information panel already shows this hotspot (hover then leaves it alone). */
  isPanelShowing(hotspotId: string): boolean;
  closeWorldPanel(): void;
  openWorldPanel(hotspot: Hotspot): void;
  /** True when training mode's quiz takes the choice of this hotspot. */
  quizTakesChoice(hotspot: Hotspot): boolean;
  /** The question being asked is answered by choosing this hotspot (asks only; answers nothing). */
  quizAwaitsHotspot(hotspot: Hotspot): boolean;
}

export const NO_PEER_SERVICES: HotspotPeerServices = {
  showPanel: () => undefined,
  isPanelShowing: () => false,
  closeWorldPanel: () => undefined,
  openWorldPanel: () => undefined,
  quizTakesChoice: () => false,
  quizAwaitsHotspot: () => false,
};
