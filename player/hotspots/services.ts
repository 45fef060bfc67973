// Services the hotspot unit offers other units, and the few it asks of units that land later. They join
// the core's groups as optional members (the core's defaults do not know them); this unit's install
// provides every one, the latter as no-ops until their units provide them.
import type { Hotspot, Scene } from "../../model";
import type { HotspotObject } from "./meshes";
import type { Activation } from "./unit";

declare module "../core/services" {
  interface HotspotServices {
    /** What choosing the hotspot does (element clicks, stage clicks, VR selection). */
    activateHotspot?(hotspot: Hotspot | null | undefined): Activation;
    /** Where a scene leads, shown beside an anchor element (also the floor-plan pins). */
    showScenePreview?(scene: Scene | undefined, anchor: Element | null | undefined): void;
    hideHotspotPreview?(): void;
    /** The meshes that stand for the open scene's hotspots (VR pointing and visibility). */
    hotspotObjects?(): readonly HotspotObject[];
    /** Pauses the scene sound a hotspot plays by itself (its information panel opened). */
    pauseSceneSoundOf?(hotspot: Hotspot): void;
  }
  interface PanelServices {
    /** Opens the information panel of a hotspot. */
    showPanel?(hotspot: Hotspot): void;
    /** Whether the information panel shows this hotspot now (hover then leaves it alone). */
    isPanelShowing?(hotspotId: string): boolean;
  }
  interface VrServices {
    openWorldPanel?(hotspot: Hotspot): void;
    closeWorldPanel?(): void;
  }
}

export {};
