// The help card: how to explore this tour, worded for touch or mouse, listing only what the tour has.
import { Glasses, Hand, Map as MapIcon, MapPin, Move, Phone, ZoomIn, type IconNode } from "lucide";
import { button, el, icon, nextFrame, trapFocus } from "./dom";

export interface HelpFacts {
  coarse: boolean;
  tourName: string;
  sceneCount: number;
  sceneMenu: boolean;
  hasMap: boolean;
  vrButton: boolean;
  contactSide: "left" | "right" | null;
}

export interface HelpItem {
  icon: IconNode;
  title: string;
  line: string;
}

export function helpItems(facts: HelpFacts): HelpItem[] {
  const touch = facts.coarse;
  const items: HelpItem[] = [
    { icon: Hand, title: "Look around", line: touch ? "Swipe the picture in any direction." : "Click and drag the picture, or use the arrow keys." },
    { icon: ZoomIn, title: "Zoom", line: touch ? "Pinch with two fingers." : "Scroll the mouse wheel, or press + and -." },
    { icon: MapPin, title: "Hotspots", line: `${touch ? "Tap" : "Click"} the markers to see pictures, videos and information.` },
  ];
  if (facts.sceneCount > 1) {
    items.push({ icon: Move, title: "Move around", line: `Arrows take you to the next place.${facts.sceneMenu ? " The scene bar lists every place." : ""}` });
  }
  if (facts.hasMap) items.push({ icon: MapIcon, title: "Map", line: "Shows where you are and which way you are looking." });
  if (facts.vrButton) items.push({ icon: Glasses, title: "VR headset", line: "Press the headset button to walk through it in VR." });
  if (facts.contactSide) items.push({ icon: Phone, title: "Get in touch", line: `The buttons on the ${facts.contactSide} call, message or show the way.` });
  return items;
}

export function buildHelpCard(facts: HelpFacts, onClose: () => void): { overlay: HTMLElement; gotIt: HTMLButtonElement } {
  const overlay = el("div", "tour-help");
  overlay.setAttribute("role", "dialog");
  overlay.setAttribute("aria-modal", "true");
  overlay.setAttribute("aria-label", "How to explore this tour");
  const card = el("div", "tour-help-card");
  const list = el("ul", "tour-help-list");
  helpItems(facts).forEach((item, index) => {
    const entry = el("li", "tour-help-item");
    entry.style.setProperty("--help-delay", `${index * 45}ms`);
    const glyph = el("span", "tour-help-icon");
    glyph.innerHTML = icon(item.icon);
    const words = el("span", "tour-help-words");
    words.append(el("strong", undefined, item.title), el("small", undefined, item.line));
    entry.append(glyph, words);
    list.append(entry);
  });
  const gotIt = button("tour-help-done", { text: "Got it" });
  gotIt.addEventListener("click", onClose);
  card.append(el("p", "tour-help-eyebrow", facts.tourName || "Virtual tour"), el("h2", undefined, "How to explore"), list, gotIt);
  overlay.append(card);
  overlay.addEventListener("click", (event) => {
    if (event.target === overlay) onClose();
  });
  trapFocus(overlay);
  nextFrame(() => overlay.classList.add("visible"));
  return { overlay, gotIt };
}
