// The scene's hotspot mini-map as the properties panel shows it in Scene mode: a section closed
// by default, its open state kept in the page's storage.
import { useState } from "react";
import { ChevronDown, ChevronUp, LayoutGrid } from "lucide-react";
import type { TourProject } from "../../../model";
import { useEditor, useServices } from "../shell/EditorContext";
import { plural } from "../shell/words";
import { moveHotspot } from "./actions";
import { MiniMap } from "./MiniMap";

export const HOTSPOT_LAYOUT_KEY = "lumora-editor-section-hotspot-layout-expanded";

type Scene = TourProject["scenes"][number];

function readOpen(storage: { getItem(key: string): string | null } | undefined): boolean {
  try {
    return storage?.getItem(HOTSPOT_LAYOUT_KEY) === "true";
  } catch {
    return false;
  }
}

export function HotspotLayoutSection({ scene }: { scene: Scene }) {
  const { store, storage } = useServices();
  const assets = useEditor((state) => state.project.assets);
  const selectedHotspotId = useEditor((state) => state.selectedHotspotId);
  const [open, setOpen] = useState(() => readOpen(storage));
  const toggle = () => {
    setOpen(!open);
    try {
      storage?.setItem(HOTSPOT_LAYOUT_KEY, String(!open));
    } catch {
      // A refused storage keeps the choice for this page only.
    }
  };
  return (
    <section className="prop-section hotspot-layout">
      <button type="button" className="prop-section-toggle" aria-expanded={open} onClick={toggle}>
        <LayoutGrid size={15} aria-hidden="true" />
        <span>Hotspot layout</span>
        <span className="badge">{plural(scene.hotspots.length, "marker")}</span>
        {open ? <ChevronUp size={15} aria-hidden="true" /> : <ChevronDown size={15} aria-hidden="true" />}
      </button>
      {open && (
        <MiniMap
          hotspots={scene.hotspots}
          panorama={assets.find((asset) => asset.id === scene.panoramaAssetId)}
          selectedHotspotId={selectedHotspotId}
          onSelect={(id) => store.selectHotspot(id)}
          onMove={(id, yaw, pitch) => store.run(moveHotspot, { id, yaw, pitch })}
          selectOnRelease
        />
      )}
    </section>
  );
}
