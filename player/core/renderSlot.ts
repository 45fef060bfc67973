// The one place that may replace the frame's normal draw (desktop stereo, the little-planet intro).

import type { FrameInfo } from "./frameLoop";

/** Draws the frame in its own way and says so (true), or leaves it to the next (false). */
export type RenderReplacement = (frame: FrameInfo) => boolean;

export interface RenderSlot {
  /** Offers a replacement; replacements are asked in the order offered. Returns its removal. */
  replace(draw: RenderReplacement): () => void;
  /** Asks the replacements in order; true when one drew the frame. */
  drawReplacement(frame: FrameInfo): boolean;
}

export function createRenderSlot(): RenderSlot {
  const replacements: RenderReplacement[] = [];
  return {
    replace(draw) {
      const entry: RenderReplacement = (frame) => draw(frame);
      replacements.push(entry);
      return () => {
        const at = replacements.indexOf(entry);
        if (at >= 0) replacements.splice(at, 1);
      };
    },
    drawReplacement(frame) {
      for (const draw of [...replacements]) if (draw(frame)) return true;
      return false;
    },
  };
}
