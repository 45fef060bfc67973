// Tells the marker pictures which elements look different: what React changed in them, the
// pointer coming or going, the keyboard focus, the theme, the fonts once loaded.
import type { MarkerPictures } from "./markerPictures";

const anchorOf = (node: Node | null): HTMLElement | null => {
  const element = node instanceof Element ? node : node?.parentElement;
  return (element?.closest("[data-anchor]") as HTMLElement | null) ?? null;
};

// The view moves an element by its inline transform: that changes nothing it shows.
const withoutTransform = (style: string | null) => (style ?? "").replace(/(^|;)\s*transform\s*:[^;]*;?/g, "$1").trim();

/** Watches the overlay of drawn elements; returns the function that stops watching. */
export function watchPictures(overlay: HTMLElement, pictures: () => MarkerPictures | null, redraw: () => void): () => void {
  const changed = (element: HTMLElement | null) => {
    const key = element?.dataset.anchor;
    const target = pictures();
    if (!key || !target) return;
    target.markDirty(key);
    redraw();
  };
  const all = () => {
    pictures()?.markAllDirty();
    redraw();
  };
  const mutations = new MutationObserver((records) => {
    for (const record of records) {
      const anchor = anchorOf(record.target);
      if (!anchor) continue;
      if (record.type === "attributes" && record.target === anchor) {
        if (record.attributeName === "data-anchor") continue;
        if (record.attributeName === "style" && withoutTransform(record.oldValue) === withoutTransform(anchor.getAttribute("style"))) continue;
      }
      changed(anchor);
    }
  });
  mutations.observe(overlay, { subtree: true, childList: true, characterData: true, attributes: true, attributeOldValue: true });
  // The page's theme (the focus ring takes its accent colour).
  const theme = new MutationObserver(all);
  theme.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme", "style", "class"] });
  const onPointer = (event: PointerEvent) => {
    changed(anchorOf(event.target as Node));
    changed(anchorOf(event.relatedTarget as Node | null));
  };
  const onFocus = (event: FocusEvent) => {
    changed(anchorOf(event.target as Node));
    changed(anchorOf(event.relatedTarget as Node | null));
  };
  overlay.addEventListener("pointerover", onPointer);
  overlay.addEventListener("pointerout", onPointer);
  overlay.addEventListener("focusin", onFocus);
  overlay.addEventListener("focusout", onFocus);
  document.fonts?.addEventListener?.("loadingdone", all);
  return () => {
    mutations.disconnect();
    theme.disconnect();
    overlay.removeEventListener("pointerover", onPointer);
    overlay.removeEventListener("pointerout", onPointer);
    overlay.removeEventListener("focusin", onFocus);
    overlay.removeEventListener("focusout", onFocus);
    document.fonts?.removeEventListener?.("loadingdone", all);
  };
}
