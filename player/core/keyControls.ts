// Keys anywhere on the page: Escape is an event for the units (the panel closes on it); the arrow keys
// turn the view unless the visitor is typing, as the input method "keys".
import type { Controls } from "./controls";
import type { PlayerEvents } from "./events";
import type { PlayerView } from "./view";

function isTypingTarget(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.tagName !== "string") return false;
  return /^(INPUT|TEXTAREA|SELECT)$/.test(element.tagName) || element.isContentEditable;
}

const ARROW_TURNS: Record<string, { yaw?: number; pitch?: number }> = {
  ArrowLeft: { yaw: -8 },
  ArrowRight: { yaw: 8 },
  ArrowUp: { pitch: 5 },
  ArrowDown: { pitch: -5 },
};

/** Adds the "keys" input method; the returned function starts listening (after the units wired theirs). */
export function keyControls(deps: { view: PlayerView; events: PlayerEvents; controls: Controls }): () => void {
  const { view, events, controls } = deps;
  controls.add("keys");
  return () => window.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      events.emit("escape", { event });
    } else if (!isTypingTarget(event.target) && controls.isEnabled("keys")) {
      const turn = ARROW_TURNS[event.key];
      if (turn) {
        view.yaw += turn.yaw ?? 0;
        view.pitch += turn.pitch ?? 0;
      }
    }
    view.update();
  });
}
