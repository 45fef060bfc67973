// The scene menu along the bottom: area tabs with counts, a row of the shown area's scenes with
// thumbnails, scroll buttons, and the current scene's place in the whole menu.
import type { Area, Scene } from "../../model";
import { ChevronLeft, ChevronRight } from "lucide";
import { button, el, nextFrame } from "./dom";
import { initialsOf, sceneGroups, type SceneGroup } from "./rules";

export interface SceneMenuDeps {
  nav: HTMLElement;
  list: HTMLElement;
  toggle: HTMLButtonElement;
  count: HTMLElement;
  scenes: readonly Scene[];
  areas: readonly Area[];
  areaOf(scene: Scene): string;
  thumbnailOf(scene: Scene): string;
  activeScene(): Scene | null;
  openScene(id: string): void;
  narrow(): boolean;
  /** The menu opened or closed (the bottom title moves up with it). */
  onOpenChange(open: boolean): void;
}

const areaName = (area: Area) => (typeof area.name === "string" && area.name.trim() !== "" ? area.name : "Area");

export function createSceneMenu(deps: SceneMenuDeps) {
  const groups: SceneGroup[] = sceneGroups(deps.scenes, deps.areas, deps.areaOf);
  const order = groups.flatMap((group) => group.scenes);
  let shownArea = "";
  let lastSceneId: string | null = null;
  let row: HTMLElement | null = null;
  let prev: HTMLButtonElement | null = null;
  let next: HTMLButtonElement | null = null;

  const isOpen = () => !deps.list.hidden;

  function updateScrollButtons(): void {
    if (!row || !prev || !next) return;
    prev.hidden = row.scrollLeft <= 2;
    next.hidden = row.scrollLeft + row.clientWidth >= row.scrollWidth - 2;
  }

  function build(): void {
    const current = deps.activeScene();
    if (!groups.some((g) => g.area.id === shownArea)) {
      const own = current ? deps.areaOf(current) : "";
      shownArea = groups.some((g) => g.area.id === own) ? own : groups[0]?.area.id ?? "";
    }
    const parts: HTMLElement[] = [];
    if (groups.length > 1) {
      const tabs = el("div", "scene-menu-tabs");
      tabs.setAttribute("role", "tablist");
      tabs.setAttribute("aria-label", "Areas");
      for (const group of groups) {
        const selected = group.area.id === shownArea;
        const tab = button(`scene-menu-tab${selected ? " active" : ""}`, { text: areaName(group.area) });
        tab.setAttribute("role", "tab");
        tab.setAttribute("aria-selected", String(selected));
        tab.tabIndex = selected ? 0 : -1;
        tab.append(el("span", "scene-menu-tab-count", String(group.scenes.length)));
        tab.addEventListener("click", () => {
          if (shownArea === group.area.id) return;
          shownArea = group.area.id;
          build();
          highlight(false);
          deps.list.querySelector<HTMLElement>(".scene-menu-tab.active")?.focus();
        });
        tabs.append(tab);
      }
      // Arrow keys move between tabs, as a tab list does.
      tabs.addEventListener("keydown", (event) => {
        if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
        event.preventDefault();
        event.stopPropagation();
        const index = groups.findIndex((g) => g.area.id === shownArea);
        const target = groups[(index + (event.key === "ArrowRight" ? 1 : -1) + groups.length) % groups.length];
        (tabs.children[groups.indexOf(target)] as HTMLElement).click();
      });
      parts.push(tabs);
    }
    const scroller = el("div", "scene-menu-scroller");
    row = el("div", "scene-menu-row");
    if (groups.length > 1) row.setAttribute("role", "tabpanel");
    const group = groups.find((g) => g.area.id === shownArea);
    for (const scene of group?.scenes ?? []) {
      const name = typeof scene.name === "string" && scene.name.trim() !== "" ? scene.name : "Untitled scene";
      const item = button("scene-menu-item", { title: name });
      item.dataset.sceneId = scene.id;
      const thumb = el("span", "scene-menu-thumb");
      const source = deps.thumbnailOf(scene);
      if (source) {
        const image = el("img");
        image.loading = "lazy";
        image.alt = "";
        image.src = source;
        thumb.append(image);
      } else thumb.textContent = initialsOf(scene.name);
      thumb.setAttribute("aria-hidden", "true");
      item.append(thumb, el("span", "scene-menu-name", name));
      item.addEventListener("click", () => {
        if (deps.activeScene()?.id !== scene.id) deps.openScene(scene.id);
        if (deps.narrow()) setOpen(false);
      });
      row.append(item);
    }
    prev = button("scene-menu-scroll-btn prev", { label: "Earlier scenes", icon: ChevronLeft });
    next = button("scene-menu-scroll-btn next", { label: "More scenes", icon: ChevronRight });
    const scrollBy = (direction: number) => row?.scrollBy({ left: direction * row.clientWidth * 0.8, behavior: "smooth" });
    prev.addEventListener("click", () => scrollBy(-1));
    next.addEventListener("click", () => scrollBy(1));
    row.addEventListener("scroll", updateScrollButtons, { passive: true });
    if (typeof ResizeObserver === "function") new ResizeObserver(updateScrollButtons).observe(row);
    scroller.append(prev, row, next);
    parts.push(scroller);
    deps.list.replaceChildren(...parts);
    nextFrame(updateScrollButtons);
  }

  function highlight(sceneChanged: boolean): void {
    const current = deps.activeScene();
    if (current && sceneChanged && deps.areaOf(current) !== shownArea && groups.some((g) => g.area.id === deps.areaOf(current))) {
      shownArea = deps.areaOf(current);
      build();
    }
    for (const item of deps.list.querySelectorAll<HTMLElement>(".scene-menu-item")) {
      const active = item.dataset.sceneId === current?.id;
      item.classList.toggle("active", active);
      if (active) {
        item.setAttribute("aria-current", "true");
        if (isOpen()) item.scrollIntoView({ block: "nearest", inline: "center" });
      } else item.removeAttribute("aria-current");
    }
    const index = current ? order.findIndex((s) => s.id === current.id) : -1;
    deps.count.textContent = index >= 0 ? `${index + 1} / ${order.length}` : "";
  }

  function setOpen(open: boolean): void {
    deps.list.hidden = !open;
    deps.toggle.setAttribute("aria-expanded", String(open));
    deps.nav.classList.toggle("open", open);
    if (open) {
      highlight(false);
      nextFrame(updateScrollButtons);
    }
    deps.onOpenChange(open);
  }

  deps.toggle.addEventListener("click", () => setOpen(!isOpen()));
  window.addEventListener("resize", () => {
    if (isOpen()) updateScrollButtons();
  });
  build();
  setOpen(!deps.narrow());

  return {
    setSceneMenuOpen: setOpen,
    isOpen,
    onSceneOpened(scene: Scene) {
      const changed = scene.id !== lastSceneId;
      lastSceneId = scene.id;
      highlight(changed);
    },
  };
}
