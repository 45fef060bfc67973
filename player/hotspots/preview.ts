// The card that shows where a navigation hotspot leads, made once and reused for the page's life.
import type { Scene } from "../../model";
import { previewPlacement } from "./previewPlacement";

export interface PreviewHost {
  root: HTMLElement;
  isVrActive(): boolean;
  sceneThumbnail(scene: Scene): string;
}

export function createScenePreview(host: PreviewHost) {
  let card: HTMLElement | null = null;
  let image: HTMLImageElement | null = null;
  let text: HTMLElement | null = null;
  let shownSceneId: string | null = null;

  function ensureCard(): HTMLElement {
    if (!card) {
      card = document.createElement("div");
      card.className = "hotspot-preview";
      card.setAttribute("aria-hidden", "true");
      image = document.createElement("img");
      image.alt = "";
      text = document.createElement("span");
      card.append(image, text);
      host.root.append(card);
    }
    return card;
  }

  function showScenePreview(scene: Scene | undefined, anchor: Element | null | undefined): void {
    if (host.isVrActive() || !scene || !anchor) return;
    const node = ensureCard();
    const thumbnail = host.sceneThumbnail(scene);
    if (thumbnail) {
      if (image!.getAttribute("src") !== thumbnail) image!.src = thumbnail;
      image!.hidden = false;
    } else {
      image!.hidden = true;
    }
    text!.textContent = typeof scene.name === "string" ? scene.name : "";
    const box = anchor.getBoundingClientRect();
    const label = anchor.querySelector(".viewer-hotspot-label");
    let labelTop: number | null = null;
    if (label && getComputedStyle(label).opacity !== "0") labelTop = label.getBoundingClientRect().top;
    const place = previewPlacement(box, labelTop, window.innerWidth);
    node.classList.toggle("below", place.below);
    node.style.top = `${place.top}px`;
    node.style.left = `${place.left}px`;
    node.classList.add("visible");
    shownSceneId = scene.id;
  }

  function hideHotspotPreview(): void {
    card?.classList.remove("visible");
    shownSceneId = null;
  }

  return { showScenePreview, hideHotspotPreview, isShowing: () => shownSceneId !== null };
}
