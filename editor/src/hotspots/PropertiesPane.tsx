import { PanelRightClose, PanelRightOpen } from "lucide-react";
import { effectiveAreas, sceneAreaId } from "../../../model";
import { PaneRail } from "../scenes/PaneRail";
import { useEditor, useServices } from "../shell/EditorContext";
import "./hotspots.css";

// The selected hotspot's or the active scene's details.
export function PropertiesPane({ collapsed }: { collapsed: boolean }) {
  const { layout } = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const selectedHotspotId = useEditor((state) => state.selectedHotspotId);
  if (collapsed) {
    return (
      <aside className="pane properties-pane collapsed" aria-label="Properties">
        <PaneRail label="Expand properties" icon={<PanelRightOpen size={18} aria-hidden="true" />} onExpand={() => layout.setCollapsed("properties", false)} />
      </aside>
    );
  }
  const scene = project.scenes.find((candidate) => candidate.id === activeSceneId);
  const hotspot = scene?.hotspots?.find((candidate) => candidate.id === selectedHotspotId);
  const area = scene ? effectiveAreas(project).find((candidate) => candidate.id === sceneAreaId(project, scene)) : undefined;
  return (
    <aside className="pane properties-pane" aria-label="Properties">
      <header className="pane-header">
        <div>
          <h2>Properties</h2>
          <p className="pane-subtitle">{hotspot ? "Hotspot" : scene ? "Scene" : "Nothing selected"}</p>
        </div>
        <button
          type="button"
          className="icon-button"
          aria-label="Collapse properties"
          title="Collapse properties"
          onClick={() => layout.setCollapsed("properties", true)}
        >
          <PanelRightClose size={18} aria-hidden="true" />
        </button>
      </header>
      <div className="pane-body">
        {hotspot ? (
          <dl className="facts">
            <dt>Label</dt>
            <dd>{hotspot.label}</dd>
            <dt>Type</dt>
            <dd>{hotspot.type}</dd>
          </dl>
        ) : scene ? (
          <dl className="facts">
            <dt>Scene</dt>
            <dd>{scene.name}</dd>
            {area && (
              <>
                <dt>Area</dt>
                <dd>{area.name}</dd>
              </>
            )}
            <dt>Hotspots</dt>
            <dd>{scene.hotspots?.length ?? 0}</dd>
          </dl>
        ) : (
          <p className="pane-empty">Select a scene to see its details.</p>
        )}
      </div>
    </aside>
  );
}
