import { useMemo, type CSSProperties } from "react";
import { CircleAlert, Images, PanelLeftClose, PanelLeftOpen, PanelRightClose, PanelRightOpen, Sparkles } from "lucide-react";
import { effectiveAreas, sceneAreaId, validateProject, type TourProject } from "../../../../model";
import { useEditor, useObservable, useServices } from "../EditorContext";
import { plural } from "../names";
import { ResizeHandle } from "./ResizeHandle";

type Scene = TourProject["scenes"][number];

export function ScenesWorkspace() {
  const { layout } = useServices();
  const { collapsed, widths } = useObservable(layout);
  const className = [
    "scenes-grid",
    collapsed.explorer ? "explorer-collapsed" : "",
    collapsed.properties ? "properties-collapsed" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const style = {
    "--explorer-width": `${widths.explorer}px`,
    "--properties-width": `${widths.properties}px`,
  } as CSSProperties;
  return (
    <div className={className} style={style}>
      <ExplorerPane collapsed={collapsed.explorer} />
      {collapsed.explorer ? <span className="resize-placeholder" /> : <ResizeHandle panel="explorer" label="Resize explorer" />}
      <ViewerColumn />
      {collapsed.properties ? <span className="resize-placeholder" /> : <ResizeHandle panel="properties" label="Resize properties" />}
      <PropertiesPane collapsed={collapsed.properties} />
    </div>
  );
}

function PaneRail({ label, icon, onExpand }: { label: string; icon: JSX.Element; onExpand: () => void }) {
  return (
    <div className="pane-rail">
      <button type="button" className="icon-button" aria-label={label} title={label} onClick={onExpand}>
        {icon}
      </button>
    </div>
  );
}

// The project's scenes by area; choosing one makes it the active scene.
function ExplorerPane({ collapsed }: { collapsed: boolean }) {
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

function ViewerColumn() {
  const { lifecycle } = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const messages = useMemo(() => validateProject(project), [project]);
  const scene: Scene | undefined = project.scenes.find((candidate) => candidate.id === activeSceneId);
  return (
    <section className="viewer-column" aria-label="Scene view">
      {scene ? (
        <div className="viewer-stage">
          <div className="viewer-stage-caption">
            <span className="viewer-stage-name">{scene.name}</span>
            {scene.description && <span className="viewer-stage-description">{scene.description}</span>}
          </div>
        </div>
      ) : (
        <div className="viewer-empty empty-state">
          <span className="empty-icon" aria-hidden="true">
            <Images size={28} />
          </span>
          <h2>No scenes yet</h2>
          <p>A scene is one 360° photo or video. Start from the demo tour to see how scenes connect.</p>
          <button type="button" className="button primary" onClick={() => void lifecycle.loadDemo()}>
            <Sparkles size={16} aria-hidden="true" />
            Load demo scenes
          </button>
        </div>
      )}
      {messages.length > 0 && (
        <div className="validation-panel" role="region" aria-label="Validation">
          <h3>
            <CircleAlert size={16} aria-hidden="true" />
            {plural(messages.length, "issue")} to fix before preview or export
          </h3>
          <ul>
            {messages.map((message, index) => (
              <li key={index}>{message}</li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

function PropertiesPane({ collapsed }: { collapsed: boolean }) {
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
