// The one toast (`#tourToast`, a polite live region): shows a line for 2600 ms after the latest call.
import { nextFrame } from "./dom";

export function createToast(element: HTMLElement | null): (text: string) => void {
  let hideTimer = 0;
  let goneTimer = 0;
  return (text) => {
    if (!element) return;
    window.clearTimeout(hideTimer);
    window.clearTimeout(goneTimer);
    element.textContent = text;
    element.hidden = false;
    nextFrame(() => element.classList.add("visible"));
    hideTimer = window.setTimeout(() => {
      element.classList.remove("visible");
      goneTimer = window.setTimeout(() => {
        element.hidden = true;
      }, 220);
    }, 2600);
  };
}
