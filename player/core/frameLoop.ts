// The frame loop: every animation advances here, in a fixed order of named phases. A unit adds a step to
// a phase and gets back the function that takes it out; steps of one phase run in the order added.

/** The phases of every frame, in the order they run. */
export const FRAME_PHASES = [
  /** Re-evaluate whether the tour chrome shows. */
  "chrome",
  /** Auto-rotation and the welcome page's slow turn. */
  "autoRotate",
  /** The floor arrows' flow animation. */
  "floorArrows",
  /** The floor-plan radar cones. */
  "floorplanRadar",
  /** The guided tour's step. */
  "guidedTour",
  /** Resize the renderer to the stage (skipped while an immersive session presents). */
  "resize",
  /** Apply the VR state to the interface and the hotspot meshes. */
  "vrState",
  /** Controller rays and targets, then controller rotation of an open model (only while presenting). */
  "controllers",
  /** The comfort fade. */
  "comfortFade",
  /** The world panel, dock, assistant toggle, site map hover, arrival title, guided card (only in VR). */
  "vrPieces",
  /** The gaze target (only in desktop stereo). */
  "gaze",
  /** Hotspot motion in VR. */
  "hotspotMotion",
  /** The panorama crossfade. */
  "crossfade",
  /** Directional scene sounds. */
  "sceneSounds",
  /** Fade-in of the hover sprites (only in VR). */
  "hoverSprites",
  /** The highlights' glow. */
  "highlightGlow",
  /** The draw: the render slot's replacement if one draws, else the tour scene through the camera. */
  "render",
  /** Lay the hotspot elements out over the view. */
  "layout",
  /** The plug-ins' per-frame callbacks. */
  "plugins",
] as const;

export type FramePhase = (typeof FRAME_PHASES)[number];

/** What a step knows about the frame it runs in. */
export interface FrameInfo {
  now: number;
  /** An immersive session presents (read once, at the start of the frame). */
  presenting: boolean;
  /** VR (immersive or desktop stereo) is active; read again once the comfort fade has run. */
  vrActive: boolean;
  /** Desktop stereo is on; read again once the VR pieces have run. */
  stereo: boolean;
}

export type FrameStep = (frame: FrameInfo) => void;

/** Phases that run only in some frames. */
const PHASE_GUARDS: Partial<Record<FramePhase, (frame: FrameInfo) => boolean>> = {
  resize: (frame) => !frame.presenting,
  controllers: (frame) => frame.presenting,
  vrPieces: (frame) => frame.vrActive,
  gaze: (frame) => frame.stereo,
  hoverSprites: (frame) => frame.vrActive,
};

// The later phases see the VR state the VR phases left behind (entering or leaving takes effect there).
const READ_VR_ACTIVE_AFTER: FramePhase = "comfortFade";
const READ_STEREO_AFTER: FramePhase = "vrPieces";

export interface FrameLoop {
  /** Adds a step to a phase; the returned function removes it. */
  add(phase: FramePhase, step: FrameStep): () => void;
  /** Runs one frame: every phase in order, each phase's steps in the order they were added. */
  run(now: number): void;
}

export interface FrameLoopState {
  isPresenting(): boolean;
  isVrActive(): boolean;
  isDesktopStereo(): boolean;
}

export function createFrameLoop(state: FrameLoopState): FrameLoop {
  const steps = new Map<FramePhase, FrameStep[]>(FRAME_PHASES.map((phase) => [phase, []]));

  function add(phase: FramePhase, step: FrameStep): () => void {
    const list = steps.get(phase);
    if (!list) throw new Error(`There is no frame phase "${String(phase)}".`);
    // Each registration is its own entry, so adding the same function twice needs two removals.
    const entry: FrameStep = (frame) => step(frame);
    list.push(entry);
    return () => {
      const at = list.indexOf(entry);
      if (at >= 0) list.splice(at, 1);
    };
  }

  function run(now: number): void {
    const frame: FrameInfo = {
      now,
      presenting: state.isPresenting(),
      vrActive: state.isVrActive(),
      stereo: state.isDesktopStereo(),
    };
    for (const phase of FRAME_PHASES) {
      const guard = PHASE_GUARDS[phase];
      if (!guard || guard(frame)) {
        // Over a copy: a step that removes itself or adds another changes the next frame, not this one.
        for (const step of [...steps.get(phase)!]) step(frame);
      }
      if (phase === READ_VR_ACTIVE_AFTER) frame.vrActive = state.isVrActive();
      if (phase === READ_STEREO_AFTER) frame.stereo = state.isDesktopStereo();
    }
  }

  return { add, run };
}
