// Small page helpers for the chrome: elements with text set as text, buttons with a name, icons.
import type { IconNode } from "lucide";
import { iconBody, strokeSvg } from "../core/iconMarkup";

export function el<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function icon(node: IconNode): string {
  return strokeSvg(iconBody(node));
}

/** A button; `label` names it for assistive technology and as its tooltip when it shows no text. */
export function button(className: string, options: { text?: string; label?: string; title?: string; icon?: IconNode } = {}): HTMLButtonElement {
  const node = el("button", className);
  node.type = "button";
  if (options.icon) node.innerHTML = icon(options.icon);
  if (options.text !== undefined) node.append(options.text);
  if (options.label) node.setAttribute("aria-label", options.label);
  if (options.title ?? options.label) node.title = (options.title ?? options.label)!;
  return node;
}

export function setButtonName(node: HTMLElement, name: string): void {
  node.title = name;
  node.setAttribute("aria-label", name);
}

export function byId<T extends HTMLElement = HTMLElement>(id: string): T | null {
  return document.getElementById(id) as T | null;
}

/** Runs after the next frame, so a class added then plays its transition. */
export function nextFrame(run: () => void): void {
  requestAnimationFrame(() => run());
}

/** Keeps Tab and Shift+Tab inside a modal layer while it is open. */
export function trapFocus(container: HTMLElement): void {
  container.addEventListener("keydown", (event) => {
    if (event.key !== "Tab") return;
    const focusable = [...container.querySelectorAll<HTMLElement>("button, a[href], [tabindex]:not([tabindex='-1'])")].filter(
      (node) => !node.hidden && node.offsetParent !== null,
    );
    if (focusable.length === 0) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  });
}
