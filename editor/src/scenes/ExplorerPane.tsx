import { useMemo } from "react";
import { PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { effectiveAreas, sceneAreaId } from "../../../model";
import { useEditor, useServices } from "../shell/EditorContext";
import { plural } from "../shell/words";
import { PaneRail } from "./PaneRail";

// The project's scenes by area; choosing one makes it the active scene.
export function ExplorerPane({ collapsed }: { collapsed: boolean }) {
  const { layout, store } = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const groups = useMemo(
    () =>
      effectiveAreas(project).map((area) => ({
        area,
        scenes: project.scenes.filter((scene) => sceneAreaId(project, scene) === area.id),
      })),
    [project],
  );
  if (collapsed) {
    return (
      <aside className="pane explorer-pane collapsed" aria-label="Explorer">
        <PaneRail label="Expand explorer" icon={<PanelLeftOpen size={18} aria-hidden="true" />} onExpand={() => layout.setCollapsed("explorer", false)} />
      </aside>
    );
  }
  return (
    <aside className="pane explorer-pane" aria-label="Explorer">
      <header className="pane-header">
        <div>
          <h2>Explorer</h2>
          <p className="pane-subtitle">{plural(project.scenes.length, "scene")}</p>
        </div>
        <button
          type="button"
          className="icon-button"
          aria-label="Collapse explorer"
          title="Collapse explorer"
          onClick={() => layout.setCollapsed("explorer", true)}
        >
          <PanelLeftClose size={18} aria-hidden="true" />
        </button>
      </header>
      <div className="pane-body">
        {project.scenes.length === 0 ? (
          <p className="pane-empty">This project has no scenes.</p>
        ) : (
          groups.map(({ area, scenes }) => (
            <section key={area.id} className="scene-group" aria-label={area.name}>
              <h3 className="scene-group-title">{area.name}</h3>
              <ul className="scene-list">
                {scenes.map((scene) => (
                  <li key={scene.id}>
                    <button
                      type="button"
                      className={`scene-item${scene.id === activeSceneId ? " active" : ""}`}
                      aria-current={scene.id === activeSceneId ? "true" : undefined}
                      onClick={() => store.selectScene(scene.id)}
                    >
                      <span className="scene-badge" aria-hidden="true">
                        {(scene.name || "?").trim().slice(0, 2).toUpperCase() || "?"}
                      </span>
                      <span className="scene-item-text">
                        <span className="scene-item-name">{scene.name}</span>
                        <span className="scene-item-meta">{plural(scene.hotspots?.length ?? 0, "hotspot")}</span>
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ))
        )}
      </div>
    </aside>
  );
}
