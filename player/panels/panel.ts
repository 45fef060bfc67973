// The information panel in `#message`: title, picture, body, link and the media block of the hotspot
// (picture or gallery, video, sound, document, 3D model). Every text from the tour is set as text and
// every address as an element property; only the description's own small markup becomes HTML.
import type { Hotspot } from "../../model";
import { richTextToHtml } from "../../model";
import { strokeSvg } from "../core/iconMarkup";
import type { ModelRuntime } from "../core/modules";
import {
  documentFrameAddress, fallbackDescription, galleryEntries, hasModel, mediaAssetForHotspot, panelLink, panelTitle, sizeClass,
  type AssetLookup, type AssetSource, type GalleryEntry,
} from "./content";
import { createDocumentPages, type DocumentPages } from "./documentPages";
import { setUpMessageGallery } from "./gallery";
import type { Layer, LayerHandle, LayerServices } from "./layers";
import { cleanupModelStage, renderModelStage } from "./modelStage";
import type { ReadDiskMedia } from "./mediaSource";
import type { PdfModule } from "./pdf";

export const DOCUMENT_UNAVAILABLE = "This document cannot be shown here.";

export interface PanelDeps {
  element: HTMLElement;
  assetById: AssetLookup;
  sourceForAsset: AssetSource;
  getModelRuntime(): Promise<ModelRuntime>;
  /** On a page opened from disk, a model's or document's bytes from the package (see PlayerCore.readDiskMedia). */
  readDiskMedia?: ReadDiskMedia;
  iconBodies: Readonly<Record<string, string>>;
  layers(): LayerServices | undefined;
  /** A scene sound this hotspot plays by itself pauses while its panel shows. */
  pauseSceneSoundOf(hotspot: Hotspot): void;
  /** The panel changed what covers the view (the tour view may need a fresh frame). */
  changed(): void;
  /** The page's pdf.js, or null when it carries none. */
  getPdfjs(): Promise<PdfModule | null>;
  /** The browser shows PDF files in a frame itself (false on most phones). */
  builtInPdfViewer(): boolean;
}

function node<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const created = document.createElement(tag);
  if (className) created.className = className;
  if (text !== undefined) created.textContent = text;
  return created;
}

function button(className: string, text: string, label?: string): HTMLButtonElement {
  const created = node("button", className, text);
  created.type = "button";
  if (label) created.setAttribute("aria-label", label);
  return created;
}

function figure(entry: GalleryEntry, alt: string): HTMLElement {
  const block = node("figure", "message-figure");
  const image = node("img");
  image.src = entry.src;
  image.alt = entry.caption || alt;
  block.append(image);
  if (entry.caption) block.append(node("figcaption", undefined, entry.caption));
  return block;
}

function gallery(items: GalleryEntry[]): HTMLElement {
  const block = node("div", "message-gallery");
  block.setAttribute("role", "group");
  block.setAttribute("aria-roledescription", "gallery");
  block.setAttribute("aria-label", "Pictures");
  const image = node("img", "message-gallery-image");
  image.draggable = false;
  const prev = button("message-gallery-nav prev", "\u2039", "Previous picture");
  const next = button("message-gallery-nav next", "\u203a", "Next picture");
  const count = node("div", "message-gallery-count");
  count.setAttribute("aria-live", "polite");
  const caption = node("div", "message-gallery-caption");
  block.append(image, prev, next, count, caption);
  setUpMessageGallery(block, { image, prev, next, count, caption }, items);
  return block;
}

export function createPanel(deps: PanelDeps) {
  const el = deps.element;
  el.hidden = true;
  let showing: Hotspot | null = null;
  let handle: LayerHandle | null = null;
  let pages: DocumentPages | null = null;
  const releasePages = () => {
    pages?.dispose();
    pages = null;
  };
  const stage = () => el.querySelector<HTMLElement>(".model-stage");

  function hide(): void {
    cleanupModelStage(stage());
    releasePages();
    el.classList.remove("model-fullscreen-open", "document-fullscreen-open");
    // Media stop with the panel; emptying it also ends a video's or a sound's playback.
    for (const media of el.querySelectorAll<HTMLMediaElement>("video, audio")) media.pause();
    el.replaceChildren();
    el.hidden = true;
    el.style.display = "none";
    showing = null;
  }

  const layer: Layer = {
    close: () => {
      if (showing) {
        hide();
        deps.changed();
      }
    },
  };

  function closeMessagePanel(): void {
    if (!showing && el.hidden) return;
    hide();
    handle?.closed({ restoreFocus: el.contains(document.activeElement) || document.activeElement === document.body });
    handle = null;
    deps.changed();
  }

  function documentBlock(address: string, startPage: unknown, title: string): HTMLElement {
    const block = node("div", "document-panel");
    const frameAddress = documentFrameAddress(address, startPage);
    if (frameAddress === null) {
      block.append(node("div", "document-empty", DOCUMENT_UNAVAILABLE));
      return block;
    }
    const documentStage = node("div", "document-stage");
    // Without a viewer of its own the browser would show an empty frame: pdf.js draws the pages instead.
    let view: HTMLElement;
    if (deps.builtInPdfViewer()) {
      const frame = node("iframe", "document-frame");
      frame.title = "Document preview";
      frame.src = frameAddress;
      view = frame;
    } else {
      pages = createDocumentPages(address.trim(), startPage, deps.getPdfjs, DOCUMENT_UNAVAILABLE, deps.readDiskMedia);
      view = pages.element;
    }
    const drawn = pages;
    const toggle = button("document-fullscreen", "Full screen");
    toggle.setAttribute("aria-pressed", "false");
    toggle.addEventListener("click", () => {
      const on = documentStage.classList.toggle("fullscreen");
      el.classList.toggle("document-fullscreen-open", on);
      toggle.textContent = on ? "Cancel" : "Full screen";
      toggle.setAttribute("aria-pressed", String(on));
      if (drawn) requestAnimationFrame(() => drawn.redraw());
    });
    documentStage.append(view, toggle);
    block.append(documentStage);
    return block;
  }

  function mediaBlock(hotspot: Hotspot, source: string, title: string): HTMLElement | null {
    if (hotspot.type === "image") {
      const items = galleryEntries(hotspot, deps.assetById, deps.sourceForAsset);
      if (items.length > 1) return gallery(items);
      return items.length === 1 ? figure(items[0], title) : null;
    }
    if (!source) return null;
    if (hasModel(hotspot, source)) {
      const block = node("div", "model-panel");
      const heading = node("div", "model-heading");
      heading.innerHTML = strokeSvg(deps.iconBodies.object ?? "");
      heading.append(" 3D view");
      const modelStage = node("div", "model-stage");
      block.append(heading, modelStage);
      return block;
    }
    if (hotspot.type === "video") {
      const video = node("video", "message-video");
      video.controls = true;
      video.playsInline = true;
      video.autoplay = hotspot.autoplay === true;
      video.loop = hotspot.loop === true;
      video.muted = hotspot.muted === true;
      video.src = source;
      video.setAttribute("aria-label", title);
      return video;
    }
    if (hotspot.type === "audio") {
      const audio = node("audio", "message-audio");
      audio.controls = true;
      audio.src = source;
      audio.setAttribute("aria-label", title);
      return audio;
    }
    if (hotspot.type === "document") return documentBlock(source, hotspot.startPage, title);
    return null;
  }

  function showPanel(hotspot: Hotspot): void {
    if (!hotspot) return;
    cleanupModelStage(stage());
    releasePages();
    for (const media of el.querySelectorAll<HTMLMediaElement>("video, audio")) media.pause();
    const title = panelTitle(hotspot);
    const media = mediaAssetForHotspot(hotspot, deps.assetById);
    const source = deps.sourceForAsset(media);
    const picture = hotspot.type === "info" && hotspot.imageAssetId ? deps.sourceForAsset(deps.assetById(hotspot.imageAssetId)) : "";
    const link = panelLink(hotspot);

    const top = node("div", "message-top");
    const heading = node("strong", undefined, title);
    heading.id = "messageTitle";
    const close = button("message-close", "Close", `Close ${title}`);
    close.addEventListener("click", () => closeMessagePanel());
    top.append(heading, close);
    const parts: HTMLElement[] = [top];
    if (picture) {
      const image = node("img", "message-picture");
      image.src = picture;
      image.alt = "";
      parts.push(image);
    }
    const body = node("div", "message-body");
    const description = typeof hotspot.description === "string" ? hotspot.description : "";
    if (description.trim() !== "") body.innerHTML = richTextToHtml(description);
    else body.textContent = fallbackDescription(hotspot, media);
    parts.push(body);
    if (link) {
      const anchor = node("a", "message-link", link.label);
      anchor.href = link.href;
      anchor.target = "_blank";
      anchor.rel = "noopener";
      parts.push(anchor);
    }
    const block = mediaBlock(hotspot, source, title);
    if (block) parts.push(block);

    el.className = sizeClass(hotspot);
    el.setAttribute("role", "dialog");
    el.setAttribute("aria-labelledby", heading.id);
    el.replaceChildren(...parts);
    el.hidden = false;
    el.style.display = "block";
    showing = hotspot;
    handle = deps.layers()?.openLayer(layer) ?? null;
    deps.pauseSceneSoundOf(hotspot);
    // Keyboard visitors land in the panel; a pointer that merely hovered a marker keeps its place.
    if (document.activeElement instanceof HTMLElement && document.activeElement !== document.body && !el.contains(document.activeElement)) {
      close.focus({ preventScroll: true });
    }
    const modelStage = el.querySelector<HTMLElement>(".model-stage");
    if (modelStage) {
      void renderModelStage(modelStage, source, { autoRotate: hotspot.autoRotate !== false, getModelRuntime: deps.getModelRuntime, readDiskMedia: deps.readDiskMedia, panel: el });
    }
    deps.changed();
  }

  return {
    showPanel,
    closeMessagePanel,
    isMessageOpen: () => showing !== null,
    isPanelShowing: (hotspotId: string) => showing !== null && showing.id === hotspotId,
  };
}
