// The way into the separately shipped voice assistant: shown only when its plug-in defined `AiBot`.
import { Mic } from "lucide";
import { button, icon } from "./dom";

interface AssistantWindow {
  AiBot?: { start?: () => void };
}

export function createAssistantEntry(entry: HTMLElement | null, toggle: HTMLButtonElement | null, menu: HTMLElement | null) {
  if (!entry || !toggle || !menu) return () => undefined;
  const heading = menu.querySelector("p");
  const closeMenu = () => {
    menu.hidden = true;
    toggle.setAttribute("aria-expanded", "false");
  };
  toggle.setAttribute("aria-expanded", "false");
  toggle.addEventListener("click", (event) => {
    event.stopPropagation();
    menu.hidden = !menu.hidden;
    toggle.setAttribute("aria-expanded", String(!menu.hidden));
  });
  document.addEventListener("pointerdown", (event) => {
    if (!menu.hidden && !entry.contains(event.target as Node)) closeMenu();
  });
  return () => {
    const bot = (window as unknown as AssistantWindow).AiBot;
    closeMenu();
    menu.replaceChildren(...(heading ? [heading] : []));
    entry.hidden = !bot;
    if (!bot) return;
    const talk = button("ai-assistant-talk", { text: "Talk to AI Assistant" });
    talk.insertAdjacentHTML("afterbegin", icon(Mic));
    talk.addEventListener("click", () => {
      closeMenu();
      (window as unknown as AssistantWindow).AiBot?.start?.();
    });
    menu.append(talk);
  };
}
