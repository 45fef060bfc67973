// The VR unit's members beyond the core's contract, for the pieces that build on it (the world panel and
// the site map) and for the page's other units.
import type { VrRayTargetProvider } from "./toolkit/targets";

declare module "../core/services" {
  interface VrServices {
    /** Joins a set of ray targets to the VR select path; returns its removal. */
    addRayTargets?(provider: VrRayTargetProvider): () => void;
    /** The VR site map (provided by the piece that draws it). */
    isSiteMapOpen?(): boolean;
    openSiteMap?(): void;
    closeSiteMap?(): void;
    /** A title card in VR (the guided tour's end, for one): kicker above, title below. */
    showVrTitleCard?(kicker: string, title: string): void;
    /** The gaze target in desktop stereo, or the targeted object in a headset, this frame. */
    pointedObject?(): unknown;
  }
}

export {};
