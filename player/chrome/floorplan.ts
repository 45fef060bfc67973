// The floor-plan minimap: the current scene's floor with its pins and a "you are here" radar that turns
// with the view, a pill to bring it back, and the large view (a dialog or a side panel) with floor tabs.
import type { Floorplan, FloorplanMarker, Scene } from "../../model";
import { ChevronLeft, ChevronRight, Map as MapIcon, Maximize2, X } from "lucide";
import { isHexColour } from "../hotspots/values";
import { button, el, icon, nextFrame, trapFocus } from "./dom";
import type { MapLayout } from "./settings";
import { mapPinNumber } from "./rules";
import { readFlag, STORAGE_KEYS, writeFlag } from "./storage";

export interface Floor {
  plan: Floorplan;
  image: string;
  /** The plan's markers as stored (pin numbers count them all); only these name existing scenes. */
  allMarkers: readonly FloorplanMarker[];
  markers: FloorplanMarker[];
}

export function floorplanFloors(plans: unknown, sceneExists: (id: string) => boolean, imageOf: (assetId: string) => string): Floor[] {
  if (!Array.isArray(plans)) return [];
  const floors: Floor[] = [];
  for (const plan of plans as Floorplan[]) {
    const image = plan && typeof plan.assetId === "string" ? imageOf(plan.assetId) : "";
    const allMarkers = Array.isArray(plan?.markers) ? plan.markers : [];
    const markers = allMarkers.filter((m) => m && typeof m.sceneId === "string" && sceneExists(m.sceneId));
    if (image && markers.length > 0) floors.push({ plan, image, allMarkers, markers });
  }
  return floors;
}

export function floorIndexOfScene(floors: readonly Floor[], sceneId: string | undefined): number {
  return sceneId ? floors.findIndex((floor) => floor.markers.some((m) => m.sceneId === sceneId)) : -1;
}

/** The radar's turn on the plan: the marker's heading plus the view's yaw, clockwise in degrees. */
export function radarAngle(heading: unknown, yaw: number): number {
  return (typeof heading === "number" && Number.isFinite(heading) ? heading : 0) + yaw;
}

const percent = (value: unknown) => `${Math.min(100, Math.max(0, (typeof value === "number" && Number.isFinite(value) ? value : 0.5) * 100))}%`;
const planName = (floor: Floor, fallback: string) => (typeof floor.plan.name === "string" && floor.plan.name.trim() !== "" ? floor.plan.name : fallback);
const PIN_STYLES = ["dot", "number", "thumbnail"] as const;

export interface MinimapDeps {
  host: HTMLElement;
  tour: HTMLElement;
  floors: Floor[];
  layout: MapLayout;
  sceneById(id: string): Scene | undefined;
  thumbnailOf(scene: Scene): string;
  activeScene(): Scene | null;
  yaw(): number;
  openScene(id: string): void;
  showPreview(scene: Scene | undefined, anchor: Element | null): void;
  hidePreview(): void;
  openLayer(close: () => void): { closed(options?: { restoreFocus?: boolean }): void } | null;
}

interface Radar {
  element: HTMLElement;
  heading: unknown;
  applied: number | null;
}

export function createFloorMinimap(deps: MinimapDeps) {
  const { floors } = deps;
  let floorIndex = Math.max(0, floorIndexOfScene(floors, deps.activeScene()?.id));
  let largeIndex = floorIndex;
  let collapsed = readFlag(STORAGE_KEYS.minimapCollapsed) === true;
  let chromeVisible = false;
  let layer: { closed(options?: { restoreFocus?: boolean }): void } | null = null;
  const radars: Radar[] = [];

  const minimap = el("section", "floor-minimap");
  minimap.setAttribute("aria-label", "Map");
  const head = el("div", "floor-minimap-head");
  const prev = button("floor-minimap-prev", { label: "Previous floor", icon: ChevronLeft });
  const title = el("div", "floor-minimap-title");
  const next = button("floor-minimap-next", { label: "Next floor", icon: ChevronRight });
  const enlarge = button("floor-minimap-enlarge", { label: "Enlarge the map", title: "Enlarge", icon: Maximize2 });
  const hideButton = button("floor-minimap-hide", { label: "Hide the map", title: "Hide", icon: X });
  head.append(prev, title, next, enlarge, hideButton);
  const plan = el("div", "floor-minimap-plan");
  minimap.append(head, plan);
  prev.hidden = next.hidden = floors.length < 2;
  if (deps.layout === "corner") {
    enlarge.hidden = true;
    plan.classList.add("no-expand");
  }
  const pill = button("floor-minimap-pill", { label: "Show the map", icon: MapIcon });
  const modal = el("div", `floor-plan-modal${deps.layout === "side" ? " side" : ""}`);
  modal.setAttribute("role", "dialog");
  modal.setAttribute("aria-label", "Map");
  if (deps.layout !== "side") {
    modal.setAttribute("aria-modal", "true");
    trapFocus(modal);
  }
  modal.hidden = true;
  const modalCard = el("div", "floor-plan-modal-card");
  const tabs = el("div", "floor-plan-tabs");
  tabs.setAttribute("role", "tablist");
  tabs.setAttribute("aria-label", "Floors");
  const close = button("floor-plan-close", { label: "Close the map", icon: X });
  const largePlan = el("div", "floor-plan-large");
  const modalHead = el("div", "floor-plan-modal-head");
  modalHead.append(tabs, close);
  modalCard.append(modalHead, largePlan);
  modal.append(modalCard);
  deps.host.append(minimap, pill, modal);

  function renderFloorPlan(area: HTMLElement, floor: Floor, large: boolean): void {
    for (let i = radars.length - 1; i >= 0; i -= 1) if (area.contains(radars[i].element)) radars.splice(i, 1);
    const style = PIN_STYLES.includes(floor.plan.pinStyle as never) ? floor.plan.pinStyle! : "dot";
    const canvas = el("div", `floor-plan-canvas pins-${style}`);
    if (isHexColour(floor.plan.pinColor)) canvas.style.setProperty("--pin-color", floor.plan.pinColor);
    const image = el("img", "floor-plan-image");
    image.src = floor.image;
    image.alt = planName(floor, "Map");
    image.draggable = false;
    canvas.append(image);
    if (typeof floor.plan.north === "number" && Number.isFinite(floor.plan.north)) {
      const compass = el("span", "floor-plan-compass", "N");
      compass.setAttribute("aria-hidden", "true");
      compass.style.transform = `rotate(${floor.plan.north}deg)`;
      canvas.append(compass);
    }
    const current = deps.activeScene();
    const here = floor.markers.find((m) => m.sceneId === current?.id);
    if (here) {
      const radar = el("span", "floor-plan-radar");
      radar.setAttribute("aria-hidden", "true");
      radar.style.left = percent(here.x);
      radar.style.top = percent(here.y);
      canvas.append(radar);
      radars.push({ element: radar, heading: here.heading, applied: null });
    }
    for (const marker of floor.markers) {
      const scene = deps.sceneById(marker.sceneId);
      const isHere = marker.sceneId === current?.id;
      const label = typeof marker.label === "string" && marker.label.trim() !== "" ? marker.label : typeof scene?.name === "string" ? scene.name : "";
      const pin = button(`floor-plan-pin${isHere ? " current" : ""}${style !== "dot" ? ` ${style}` : ""}`, { title: label });
      const number = mapPinNumber(floor.allMarkers, marker);
      const thumb = style === "thumbnail" && scene ? deps.thumbnailOf(scene) : "";
      // A numbered pin's name starts with the number it shows, so speech input can say what it sees.
      const shownNumber = !thumb && style !== "dot" ? `${number}. ` : "";
      pin.setAttribute("aria-label", `${shownNumber}${isHere ? "You are here: " : "Go to "}${label}`);
      if (isHere) pin.setAttribute("aria-current", "location");
      pin.style.left = percent(marker.x);
      pin.style.top = percent(marker.y);
      if (thumb) {
        const picture = el("img");
        picture.src = thumb;
        picture.alt = "";
        pin.append(picture);
      } else if (style !== "dot") pin.append(el("span", "floor-plan-pin-number", number));
      if (large && style === "dot") pin.append(el("span", "floor-plan-pin-label", label));
      pin.addEventListener("pointerenter", (event) => {
        if (event.pointerType === "mouse" && !isHere) deps.showPreview(scene, pin);
      });
      pin.addEventListener("pointerleave", () => deps.hidePreview());
      pin.addEventListener("click", (event) => {
        event.stopPropagation();
        deps.hidePreview();
        if (deps.layout !== "side") closeLarge();
        if (!isHere) deps.openScene(marker.sceneId);
      });
      canvas.append(pin);
    }
    area.replaceChildren(canvas);
  }

  function drawMinimap(): void {
    const floor = floors[floorIndex];
    title.textContent = planName(floor, "Map");
    renderFloorPlan(plan, floor, false);
  }

  function drawLarge(): void {
    tabs.replaceChildren(
      ...floors.map((floor, index) => {
        const selected = index === largeIndex;
        const tab = button(`scene-menu-tab${selected ? " active" : ""}`, { text: planName(floor, `Floor ${index + 1}`) });
        tab.setAttribute("role", "tab");
        tab.setAttribute("aria-selected", String(selected));
        tab.addEventListener("click", () => {
          largeIndex = index;
          drawLarge();
        });
        return tab;
      }),
    );
    renderFloorPlan(largePlan, floors[largeIndex], true);
  }

  function openLarge(): void {
    if (deps.layout === "corner") return;
    largeIndex = floorIndex;
    drawLarge();
    modal.hidden = false;
    if (deps.layout === "side") deps.tour.classList.add("map-side-open");
    layer = deps.openLayer(() => closeLarge({ restoreFocus: false }));
    nextFrame(() => close.focus({ preventScroll: true }));
  }

  function closeLarge(options?: { restoreFocus?: boolean }): void {
    if (modal.hidden) return;
    modal.hidden = true;
    deps.tour.classList.remove("map-side-open");
    deps.hidePreview();
    const handle = layer;
    layer = null;
    handle?.closed(options);
  }

  function applyMinimapVisibility(visible: boolean): void {
    chromeVisible = visible;
    minimap.hidden = !visible || collapsed;
    pill.hidden = !visible || !collapsed;
    if (!visible) closeLarge({ restoreFocus: false });
  }

  prev.addEventListener("click", () => {
    floorIndex = (floorIndex - 1 + floors.length) % floors.length;
    drawMinimap();
  });
  next.addEventListener("click", () => {
    floorIndex = (floorIndex + 1) % floors.length;
    drawMinimap();
  });
  enlarge.addEventListener("click", openLarge);
  plan.addEventListener("click", openLarge);
  hideButton.addEventListener("click", () => {
    collapsed = true;
    writeFlag(STORAGE_KEYS.minimapCollapsed, true);
    applyMinimapVisibility(chromeVisible);
    pill.focus({ preventScroll: true });
  });
  pill.addEventListener("click", () => {
    collapsed = false;
    writeFlag(STORAGE_KEYS.minimapCollapsed, false);
    applyMinimapVisibility(chromeVisible);
    hideButton.focus({ preventScroll: true });
  });
  close.addEventListener("click", () => closeLarge());
  modal.addEventListener("click", (event) => {
    if (event.target === modal) closeLarge();
  });

  drawMinimap();
  applyMinimapVisibility(false);

  return {
    applyMinimapVisibility,
    isLargeOpen: () => !modal.hidden,
    /** Every frame: turn the radar cones when the angle moved by 0.3 degrees or more. */
    updateFloorRadar(): void {
      for (const radar of radars) {
        const angle = radarAngle(radar.heading, deps.yaw());
        if (radar.applied !== null && Math.abs(angle - radar.applied) < 0.3) continue;
        radar.applied = angle;
        radar.element.style.transform = `translate(-50%, -50%) rotate(${angle.toFixed(1)}deg)`;
      }
    },
    syncFloorMinimap(scene: Scene): void {
      const index = floorIndexOfScene(floors, scene.id);
      if (index >= 0) floorIndex = index;
      drawMinimap();
      if (!modal.hidden) drawLarge();
    },
  };
}
