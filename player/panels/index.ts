// The information panel unit: `showPanel` and `closeMessagePanel` for every kind of hotspot content, the
// layer stack that Escape closes, and the pdf.js loader the VR panel uses.
import type { Hotspot } from "../../model";
import type { PlayerCore } from "../core";
import { PAGE_IDS } from "../page/elementIds";
import { installLayers, layersOf } from "./layers";
import { hasBuiltInPdfViewer } from "./documentPages";
import { createPanel } from "./panel";
import { createPdfLoader, type PdfModule } from "./pdf";

export { escapeRichText, richInline, richTextToHtml, richTextToPlain } from "../../model";
export { renderModelStage, cleanupModelStage, type ModelStageElement, type ModelSyncHooks } from "./modelStage";
export { setUpMessageGallery } from "./gallery";
export { layersOf, type Layer, type LayerHandle, type LayerServices } from "./layers";
export { findLayerIndex, findPartLabel, collectExplodeEntries, explodeParts } from "./parts";
export { buildPdfSource, renderPdfPageToCanvas } from "./pdf";
export { loadModelScene, pdfSourceFor } from "./mediaSource";

declare module "../core/services" {
  interface PanelServices {
    /** Opens the information panel of a hotspot (also a synthetic one: the contact rail's gallery). */
    showPanel?(hotspot: Hotspot): void;
    /** Whether the information panel shows this hotspot now (hover then leaves it alone). */
    isPanelShowing?(hotspotId: string): boolean;
    /** The pdf.js module, or null when the page carries none; loaded once. */
    getPdfjs?(): Promise<PdfModule | null>;
  }
}

interface SoundPause {
  pauseSceneSoundOf?(hotspot: Hotspot): void;
}

export function install(core: PlayerCore): void {
  installLayers(core);
  const element = document.getElementById(PAGE_IDS.message);
  if (!element) return;
  const getPdfjs = createPdfLoader(core.inline, core.createModuleUrl);
  const panel = createPanel({
    element,
    assetById: core.assetById,
    sourceForAsset: core.sourceForAsset,
    getModelRuntime: core.getModelRuntime,
    readDiskMedia: core.readDiskMedia,
    iconBodies: core.inline.iconSvgBodies ?? {},
    layers: () => layersOf(core) ?? undefined,
    pauseSceneSoundOf: (hotspot) => (core.services.hotspots as SoundPause).pauseSceneSoundOf?.(hotspot),
    // Where the core draws on demand, a frame after the panel changes keeps the view behind it current.
    changed: () => (core as { requestRender?: () => void }).requestRender?.(),
    getPdfjs,
    builtInPdfViewer: () => hasBuiltInPdfViewer(),
  });
  core.provide("panel", {
    showPanel: panel.showPanel,
    closeMessagePanel: panel.closeMessagePanel,
    isMessageOpen: panel.isMessageOpen,
    isPanelShowing: panel.isPanelShowing,
    getPdfjs,
  });
  core.events.on("sceneLeaving", () => core.services.panel.closeMessagePanel());
  core.events.on("vrEntered", () => core.services.panel.closeMessagePanel());
}

export type { PdfModule };
