// Previous/next scene buttons and the explore-progress meter with its once-only note.
import type { Scene } from "../../model";
import { normalizeHttpAddress } from "../../model";
import { ChevronLeft, ChevronRight, X } from "lucide";
import { button, el, icon } from "./dom";
import { exploreStep, sceneNeighbours } from "./rules";
import { readExplored, writeExplored } from "./storage";

export function createSceneNav(host: HTMLElement, sequence: readonly Scene[], openScene: (id: string) => void) {
  const make = (side: "prev" | "next") => {
    const node = button(`scene-nav-button ${side}`);
    const name = el("span", "scene-nav-name");
    const arrow = el("span", "scene-nav-arrow");
    arrow.innerHTML = icon(side === "prev" ? ChevronLeft : ChevronRight);
    arrow.setAttribute("aria-hidden", "true");
    if (side === "prev") node.append(arrow, name);
    else node.append(name, arrow);
    node.addEventListener("click", () => {
      if (node.dataset.sceneId) openScene(node.dataset.sceneId);
    });
    host.append(node);
    return { node, name };
  };
  const prev = make("prev");
  const next = make("next");
  const label = (scene: Scene) => (typeof scene.name === "string" && scene.name.trim() !== "" ? scene.name : "Untitled scene");
  return {
    elements: [prev.node, next.node],
    onSceneOpened(scene: Scene) {
      const around = sceneNeighbours(sequence, scene.id);
      if (!around) return;
      for (const [part, target, word] of [[prev, around.prev, "Previous"], [next, around.next, "Next"]] as const) {
        part.node.dataset.sceneId = target.id;
        part.name.textContent = label(target);
        part.node.setAttribute("aria-label", `${word} scene: ${label(target)}`);
      }
    },
  };
}

export interface ExploreDeps {
  host: HTMLElement;
  storageKey: string;
  sceneIds: readonly string[];
  doneUrl: string;
  doneLabel: string;
}

export function createExploreProgress(deps: ExploreDeps) {
  let seen = readExplored(deps.storageKey, deps.sceneIds);
  const meter = el("div", "explore-progress");
  meter.setAttribute("role", "status");
  const title = el("div", "explore-progress-title", "Explore");
  const bar = el("div", "explore-progress-bar");
  const fill = el("span", "explore-progress-fill");
  bar.append(fill);
  const value = el("div", "explore-progress-value");
  meter.append(title, bar, value);
  const note = el("div", "explore-done");
  note.hidden = true;
  note.setAttribute("role", "status");
  deps.host.append(meter, note);
  let noteTimer = 0;

  function showNote(): void {
    const text = el("span", "explore-done-text", "You have explored the whole tour");
    const parts: HTMLElement[] = [text];
    const href = normalizeHttpAddress(deps.doneUrl);
    if (href) {
      const link = el("a", "explore-done-link", deps.doneLabel.trim() || "Learn more");
      link.href = href;
      link.target = "_blank";
      link.rel = "noopener";
      parts.push(link);
    }
    const close = button("explore-done-close", { label: "Close" });
    close.innerHTML = icon(X);
    close.addEventListener("click", () => {
      note.hidden = true;
    });
    parts.push(close);
    note.replaceChildren(...parts);
    note.hidden = false;
    window.clearTimeout(noteTimer);
    if (!href) noteTimer = window.setTimeout(() => (note.hidden = true), 7000);
  }

  return {
    elements: [meter],
    note,
    onSceneOpened(scene: Scene) {
      const step = exploreStep(seen, scene.id, deps.sceneIds);
      seen = step.seen;
      writeExplored(deps.storageKey, seen);
      fill.style.width = `${step.percent}%`;
      value.textContent = `${step.percent}% covered`;
      title.textContent = `${seen.length} of ${deps.sceneIds.length} scenes seen`;
      meter.classList.toggle("complete", step.complete);
      if (step.justCompleted) showNote();
    },
  };
}
