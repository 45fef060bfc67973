// The overview map under the map button: every area's scenes as chips in chain order, joined by
// connectors that say whether a navigation hotspot links them. Built only while it is open.
import type { Area, Scene } from "../../model";
import { ChevronRight } from "lucide";
import { button, el, icon, setButtonName } from "./dom";
import { initialsOf, orderScenesByNavigation } from "./rules";

export interface OverviewMapDeps {
  widget: HTMLElement;
  toggle: HTMLButtonElement;
  panel: HTMLElement;
  scenes: readonly Scene[];
  areas: readonly Area[];
  areaOf(scene: Scene): string;
  thumbnailOf(scene: Scene): string;
  activeScene(): Scene | null;
  openScene(id: string): void;
  /** The map became a layer Escape closes (and gives focus back from). */
  opened(close: () => void): { closed(options?: { restoreFocus?: boolean }): void } | null;
}

function hasQuiz(scene: Scene): boolean {
  return scene.quiz?.enabled === true && Array.isArray(scene.quiz.questions) && scene.quiz.questions.length > 0;
}

export function createOverviewMap(deps: OverviewMapDeps) {
  const { panel, toggle } = deps;
  let layer: { closed(options?: { restoreFocus?: boolean }): void } | null = null;
  panel.setAttribute("role", "region");
  panel.setAttribute("aria-label", "Tour map");
  toggle.setAttribute("aria-expanded", "false");
  toggle.setAttribute("aria-controls", panel.id);

  function renderMapPanel(): void {
    const current = deps.activeScene();
    const blocks = deps.areas.map((area) => {
      const block = el("div", "overview-area");
      const name = typeof area.name === "string" && area.name.trim() !== "" ? area.name : "Area";
      block.append(el("div", "overview-area-label", name));
      const row = el("div", "overview-scene-row");
      const chain = orderScenesByNavigation(deps.scenes.filter((s) => deps.areaOf(s) === area.id));
      if (chain.length === 0) {
        const dot = el("span", "overview-empty-dot");
        dot.title = "No scenes in this area";
        dot.setAttribute("role", "img");
        dot.setAttribute("aria-label", "No scenes in this area");
        row.append(dot);
      }
      chain.forEach(({ scene, linked }, index) => {
        if (index > 0) {
          const connector = el("span", `overview-connector${linked ? " linked" : ""}`);
          connector.title = linked ? "Connected by a navigation hotspot" : "Not directly linked";
          connector.setAttribute("aria-hidden", "true");
          connector.innerHTML = icon(ChevronRight);
          row.append(connector);
        }
        const sceneName = typeof scene.name === "string" ? scene.name : "";
        const chip = button(`overview-scene-chip${scene.id === current?.id ? " active" : ""}`, { title: sceneName });
        chip.setAttribute("aria-label", sceneName.trim() || "Untitled scene");
        if (scene.id === current?.id) chip.setAttribute("aria-current", "true");
        const source = deps.thumbnailOf(scene);
        if (source) {
          const image = el("img");
          image.alt = "";
          image.src = source;
          chip.append(image);
        } else chip.append(el("span", "overview-initials", initialsOf(scene.name)));
        if (hasQuiz(scene)) {
          const badge = el("span", "scene-quiz-badge", "?");
          badge.title = "Has a training quiz";
          chip.append(badge);
        }
        chip.addEventListener("click", () => {
          close();
          deps.openScene(scene.id);
        });
        row.append(chip);
      });
      block.append(row);
      return block;
    });
    panel.replaceChildren(...blocks);
  }

  function open(): void {
    renderMapPanel();
    panel.hidden = false;
    toggle.setAttribute("aria-expanded", "true");
    setButtonName(toggle, "Hide tour map");
    layer = deps.opened(close);
  }
  function close(options?: { restoreFocus?: boolean }): void {
    if (panel.hidden) return;
    panel.hidden = true;
    toggle.setAttribute("aria-expanded", "false");
    setButtonName(toggle, "Show tour map");
    const handle = layer;
    layer = null;
    handle?.closed(options);
  }

  toggle.addEventListener("click", (event) => {
    event.stopPropagation();
    if (panel.hidden) open();
    else close();
  });
  document.addEventListener("pointerdown", (event) => {
    if (!panel.hidden && !deps.widget.contains(event.target as Node)) close({ restoreFocus: false });
  });

  return {
    renderMapPanel,
    isOpen: () => !panel.hidden,
    close,
    /** A layer-stack close: hide only (the stack gives focus back). */
    hideForLayer: () => {
      const handle = layer;
      layer = null;
      panel.hidden = true;
      toggle.setAttribute("aria-expanded", "false");
      setButtonName(toggle, "Show tour map");
      void handle;
    },
  };
}
