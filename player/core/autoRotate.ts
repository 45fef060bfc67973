// Auto-rotation as a pure step: given what the frame knows, how far the view turns. The welcome page's
// slow turn takes over while it shows; the tour's own turn waits for the visitor to be idle.

export const WELCOME_ROTATE_DEGREES_PER_SECOND = 2.5;
export const AUTO_ROTATE_DEGREES_PER_SECOND = 3;
export const AUTO_ROTATE_IDLE_MS = 4000;
/** A long pause (a background tab) does not make the view jump. */
const MAX_STEP_MS = 100;

export interface AutoRotateInput {
  now: number;
  /** The previous frame's time, null on the first frame. */
  lastFrameAt: number | null;
  lastViewInteraction: number;
  autoRotateOn: boolean;
  welcomeOpen: boolean;
  welcomeRotates: boolean;
  dragging: boolean;
  pageVisible: boolean;
  loadingShown: boolean;
  reducedMotion: boolean;
  guidedActive: boolean;
  motionOn: boolean;
  chromeVisible: boolean;
  vrActive: boolean;
  messageOpen: boolean;
}

/** Degrees of yaw to add this frame, or null when nothing turns the view. */
export function autoRotateStep(input: AutoRotateInput): number | null {
  const elapsed = input.lastFrameAt === null ? 0 : Math.min(MAX_STEP_MS, input.now - input.lastFrameAt);
  if (input.welcomeOpen && input.welcomeRotates) {
    const turning = !input.dragging && input.pageVisible && !input.loadingShown && !input.reducedMotion;
    return turning ? (WELCOME_ROTATE_DEGREES_PER_SECOND * elapsed) / 1000 : null;
  }
  const rotating =
    input.autoRotateOn &&
    !input.guidedActive &&
    !input.motionOn &&
    !input.dragging &&
    input.pageVisible &&
    input.chromeVisible &&
    !input.welcomeOpen &&
    !input.vrActive &&
    !input.loadingShown &&
    !input.messageOpen &&
    input.now - input.lastViewInteraction >= AUTO_ROTATE_IDLE_MS;
  return rotating ? (AUTO_ROTATE_DEGREES_PER_SECOND * elapsed) / 1000 : null;
}
