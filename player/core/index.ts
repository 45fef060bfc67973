// The player core, as the other player units see it.
//
// A unit is a folder `player/<unit>/` whose `index.ts` exports `install(core: PlayerCore): void`, listed
// once in `player/units.ts`. Units install in that list's order, after the core has wired its stage and
// phone-motion input (its key listener follows the units' own) and before the deep link is read and the
// renderer starts, so a unit's page (the welcome page, say) is up before the first scene opens behind it.
// Everything a unit needs comes through `core`; nothing in the core names a unit.
//
// What `core` offers:
// - `events.on(name, listener)` returns the listener's removal; `events.emit(name, payload)`. Names
//   (PlayerEventMap): `sceneLeaving` {from, to} (close what belongs to the scene being left, the panel),
//   `contentCleared` {scene} (remove what was built for the previous scene: hotspots, scene sounds, quiz;
//   refresh the assistant entry and an open overview map), `panoramaShown` {scene} (build hotspots,
//   start scene sounds, offer the room quiz), `sceneOpened` {scene}, `viewerReady` (the renderer exists,
//   `core.viewer()` is set; set up controllers here), `started` (the first scene opened or failed),
//   `escape` {event}, `vrEntered` / `vrLeft` {stereo} (emitted by the VR unit). Listeners run in the
//   order added; a listener's error reaches whoever emitted.
// - `frame.add(phase, step)` returns the step's removal; `step(frame)` gets FrameInfo {now, presenting,
//   vrActive, stereo} and returns true when it changed what is drawn (below). Phases run in this order every frame (FRAME_PHASES): chrome, autoRotate,
//   floorArrows, floorplanRadar, guidedTour, resize (not while presenting), vrState, controllers (only
//   while presenting), comfortFade, vrPieces (only in VR), gaze (only in desktop stereo), hotspotMotion,
//   crossfade, sceneSounds, hoverSprites (only in VR), highlightGlow, render, layout, plugins.
// - Drawing on demand: the frame loop runs every display frame, but the tour scene is drawn only in a
//   frame something asked for, so a still view costs no drawing. The core asks on its own for view
//   changes (`view.update()`), resizes, a picture shown, a running crossfade, a new video frame, and
//   every frame while an immersive session presents. A unit that changes what the renderer draws (adds,
//   moves or restyles a mesh in `viewer().tourScene`, animates a material) asks too: a frame step
//   returns true (a step before the render phase gets the draw in the same frame, a later one in the
//   next), and code outside a step calls `core.requestRender()`. Steps that change nothing drawn return
//   nothing (DOM work such as the hotspot layout needs no draw).
// - `render.replace(draw)` returns its removal; `draw(frame)` returns true when it drew the frame itself
//   (desktop stereo, the little-planet intro), false to leave it to the next replacement and in the end
//   to the normal draw of the tour scene. Replacements are asked in the order offered, every frame
//   (they decide themselves when to draw); the frame after the last one stops drawing shows the scene.
// - `view`: yaw, pitch, fov (degrees, writable), `limits` {pitch, fov: {min, max}} from the model,
//   `set(partial)` (finite parts only, clamped), `update()` after writing yaw/pitch/fov directly,
//   `onChange(listener)`, `snapshot()`.
// - `controls`: input methods by id. The core adds "pointer" (drag to look), "wheel" (zoom), "keys"
//   (arrow keys) and "motion" (phone motion, off until the visitor turns it on). `add(id, {enable,
//   disable}, {enabled})`, `enable(id)`, `disable(id)`, `isEnabled(id)`.
// - `elements`: the page elements the core uses; `ids`: every element id of the page (PAGE_IDS, which
//   the page builder writes too); add a unit's ids there.
// - `services` and `provide(group, members)`: what units provide to the core and to each other, each
//   member a no-op (answering "no") until a unit provides it: hotspots {trackHighlightUnderPointer,
//   activateUnderPointer}, panel {closeMessagePanel, isMessageOpen}, chrome {isChromeVisible, showToast,
//   onVideoSound, updateAiAssistant}, guided {hasGuidedTour, startGuidedTour, stopGuidedTour,
//   pauseGuidedTour, resumeGuidedTour}, training {setTrainingMode, maybeShowRoomQuizPrompt,
//   quizTakesChoice, suspendTrainingUiForVr, resumeTrainingUiAfterVr}, vr {isDesktopStereo,
//   isWorldPanelOpen, handleStereoWheel, handleStereoPointerDown, handleStereoClick, dipToBlack,
//   fadeBackIn, showArrivalTitle, toggleVrMode, isImmersiveSupported, showGuidedStopInVr}, welcome
//   {showModeChoiceOrStartTour, rotatesBackground, hide} (see services.ts for each member's meaning). Always call through
//   `core.services.<group>.<member>()` so a later provide is seen. A unit adds members, or a group of
//   its own, by declaration merging (`declare module "../core/services"`, on PlayerServices or on a
//   group's interface); a member nobody provided is a no-op answering undefined, so callers need not
//   know whether the providing unit is in the page.
// - `modes`: the visit's modes in one state object (vrActive, vrStereo, guided "off" | "playing" |
//   "paused", trainingActive, welcomeOpen, modeChoiceShown, lastInputAt). The owning unit writes its part
//   with `modes.set(...)` (the VR unit vr*, the guided unit guided, the training unit trainingActive, the
//   welcome unit welcomeOpen and modeChoiceShown); everyone reads `modes.get()` or listens with
//   `modes.onChange`. The core records visitor input (pointer, key, wheel, touch) in lastInputAt; the VR
//   unit calls `modes.noteInput()` on a controller select.
// - Scenes and look-ups: activeScene, openScene, runZoomTransition, runFadeTransition, transitionSpeed,
//   sceneById, assetById, sourceForAsset, activeAssetFor, getProjectAreas, getSceneAreaId,
//   getSceneThumbnailSource; the renderer: viewer(), resizeRenderer, isVrActive, loadThree,
//   getModelRuntime, createModuleUrl, readDiskMedia (on a page opened from disk, the bytes of a model,
//   document or picture the package carries a script for; null elsewhere, where the address is fetched); and showError, hideError, pauseAutoRotate, shareUrlForCurrentView,
//   chooseTheme, reducedMotion, project, inline (the page's inline constants).
// - Style sheet: a unit's rules go in `player/<unit>/styles.css`; the build joins the core's sheet and
//   then every unit's, by folder name, into the page's one style sheet.
import type { Asset, Hotspot, Scene, TourProject, View } from "../../model";
import type { effectiveAreas } from "../../model";
import type { PAGE_IDS } from "../page/elementIds";
import type { Controls } from "./controls";
import type { PlayerEvents } from "./events";
import type { FrameLoop } from "./frameLoop";
import type { createModuleLoader, Three } from "./modules";
import type { PanoramaVariant } from "./panorama";
import type { RenderSlot } from "./renderSlot";
import type { OpenSceneOptions } from "./sceneOpen";
import type { PlayerServices } from "./services";
import type { PlayerModes } from "./modes";
import type { PlayerView } from "./view";
import type { Viewer } from "./viewer";
import type { PageElements } from "./elements";

export type { Controls, InputMethod } from "./controls";
export type { PlayerEventMap, PlayerEventName, PlayerEvents } from "./events";
export { FRAME_PHASES, type FrameInfo, type FramePhase, type FrameStep } from "./frameLoop";
export type { RenderReplacement } from "./renderSlot";
export type { OpenSceneOptions } from "./sceneOpen";
export type { PlayerServices } from "./services";
export type { GuidedState, PlayerModes, PlayerModeState } from "./modes";
export type { PlayerView, ViewLimits } from "./view";
export type { Viewer } from "./viewer";
export type { PageElements } from "./elements";
export type { Three } from "./modules";

/** The inline constants the page declares before the runtime. */
export interface InlineInputs {
  project: TourProject;
  threeModuleSource: string;
  gltfLoaderSource: string;
  bufferGeometryUtilsSource: string;
  pdfjsMainSource: string;
  pdfjsWorkerSource: string;
  iconSvgBodies: Record<string, string>;
  sceneThumbnails: Record<string, string>;
  panoramaVariants: Record<string, PanoramaVariant>;
}

export type Theme = "dark" | "light";

export interface PlayerCore {
  inline: InlineInputs;
  project: TourProject;
  reducedMotion: boolean;

  events: PlayerEvents;
  frame: Pick<FrameLoop, "add">;
  render: Pick<RenderSlot, "replace">;
  view: PlayerView;
  controls: Controls;
  elements: PageElements;
  ids: typeof PAGE_IDS;
  services: PlayerServices;
  provide<K extends keyof PlayerServices>(group: K, members: Partial<PlayerServices[K]>): void;
  modes: PlayerModes;

  activeScene(): Scene | null;
  openScene(sceneId: string, options?: OpenSceneOptions): Promise<void>;
  runZoomTransition(hotspot: Hotspot): Promise<void>;
  runFadeTransition(sceneId: string, arrivalView: Partial<View> | undefined, durationMs: number): Promise<void>;
  transitionSpeed(hotspot: Pick<Hotspot, "transitionSpeedMs">): number;

  viewer(): Viewer | null;
  /** Asks for the view to be drawn in the next frame (see "Drawing on demand" above). */
  requestRender(): void;
  resizeRenderer(): void;
  isVrActive(): boolean;
  loadThree(): Promise<Three>;
  getModelRuntime: ReturnType<typeof createModuleLoader>["getModelRuntime"];
  createModuleUrl(source: string): string;
  /**
   * On a page opened from disk, which may not fetch the files beside it, the bytes of a medium the
   * package carries a script for (a 3D model, a PDF document, a picture to draw into a texture); null
   * otherwise: load the address as usual.
   */
  readDiskMedia(address: string): Promise<ArrayBuffer | null>;

  showError(text: string): void;
  hideError(): void;
  pauseAutoRotate(): void;
  shareUrlForCurrentView(): string;
  chooseTheme(theme: Theme): void;

  sceneById(id: string | undefined): Scene | undefined;
  assetById(id: string | undefined): Asset | undefined;
  sourceForAsset(asset: Asset | undefined): string;
  activeAssetFor(scene: Scene | undefined): Asset | undefined;
  getProjectAreas(): ReturnType<typeof effectiveAreas>;
  getSceneAreaId(scene: Scene): string;
  getSceneThumbnailSource(scene: Scene): string;
}

/** A player unit: `player/<unit>/index.ts` exports `install`. */
export interface PlayerUnit {
  install(core: PlayerCore): void;
}
