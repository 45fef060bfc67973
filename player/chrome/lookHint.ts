// The first-visit hint (`#lookHint`): shown at most once per browser, gone after 7000 ms or any input.
import { Hand } from "lucide";
import { el, icon, nextFrame } from "./dom";
import { readFlag, STORAGE_KEYS, writeFlag } from "./storage";

export interface LookHintDeps {
  element: HTMLElement | null;
  enabled: boolean;
  coarse: boolean;
  /** Chrome visible, loading overlay hidden, no guided tour: the moment allows the hint. */
  allowed(): boolean;
}

export function createLookHint(deps: LookHintDeps) {
  const hint = deps.element;
  let timer = 0;
  let hideTimer = 0;
  let shown = 0;
  function dismissLookHint(animated: boolean): void {
    if (!hint || hint.hidden) return;
    // A fade-in still waiting for its frame must not bring the hint back.
    shown += 1;
    window.clearTimeout(timer);
    window.clearTimeout(hideTimer);
    if (!animated) {
      hint.classList.remove("visible");
      hint.hidden = true;
      return;
    }
    hint.classList.remove("visible");
    hideTimer = window.setTimeout(() => {
      hint.hidden = true;
    }, 280);
  }
  function maybeShowLookHint(): void {
    if (!hint || !deps.enabled || readFlag(STORAGE_KEYS.lookHintSeen) === true || !deps.allowed()) return;
    const strong = el("strong", undefined, deps.coarse ? "Swipe to look around" : "Drag to look around");
    const line = el("span", undefined, `${deps.coarse ? "Tap" : "Click"} the markers to explore`);
    const hand = el("span", "look-hint-hand");
    hand.innerHTML = icon(Hand);
    hint.replaceChildren(hand, strong, line);
    hint.hidden = false;
    const showing = ++shown;
    nextFrame(() => {
      if (showing === shown) hint.classList.add("visible");
    });
    writeFlag(STORAGE_KEYS.lookHintSeen, true);
    timer = window.setTimeout(() => dismissLookHint(true), 7000);
  }
  return { maybeShowLookHint, dismissLookHint, isShown: () => Boolean(hint && !hint.hidden) };
}
