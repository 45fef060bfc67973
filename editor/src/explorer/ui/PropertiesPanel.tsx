// The right column of the Scenes workspace: the active scene's fields, or the project's.
import { useEffect, useState, type ReactNode } from "react";
import { ArrowRight, ChevronDown, ChevronUp, FolderOpen, Map as MapIcon, PanelRightClose, Trash2 } from "lucide-react";
import { effectiveAreas, HOTSPOT_TYPES, type TourProject } from "../../../../model";
import { useEditor, useServices } from "../../shell/EditorContext";
import { EXPLORER_ACTIONS } from "../actions";
import { parseTags, type SceneFields } from "../operations";
import { savePathProblem } from "../pathRule";
import { navigationEdges, shortName } from "../queries";
import { EXPLORER_KEYS, readFlag, writeFlag } from "../storedFlags";
import { openContextMenu } from "./ContextMenu";
import { HotspotPanel } from "../../hotspots/HotspotPanel";
import { HotspotLayoutSection } from "../../panorama/HotspotLayout";

type Scene = TourProject["scenes"][number];

export const MISSING_AREA = "Missing area";

export function PropertiesPanel() {
  const { layout } = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const selectedHotspotId = useEditor((state) => state.selectedHotspotId);
  const scene = project.scenes.find((candidate) => candidate.id === activeSceneId);
  const hotspot = selectedHotspotId ? scene?.hotspots.find((h) => h.id === selectedHotspotId) : undefined;
  const heading = hotspot ? "Hotspot" : scene ? "Scene" : "Project";
  return (
    <aside className="properties-panel" aria-label="Properties">
      <header className="properties-header">
        <div>
          <p className="eyebrow">Properties</p>
          <h2>{heading}</h2>
        </div>
        <button type="button" className="icon-button" title="Collapse properties" aria-label="Collapse properties" onClick={() => layout.setCollapsed("properties", true)}>
          <PanelRightClose size={17} aria-hidden="true" />
        </button>
      </header>
      <div className="properties-body">
        {hotspot ? (
          <HotspotPanel key={hotspot.id} project={project} scene={scene!} hotspot={hotspot} />
        ) : scene ? (
          <SceneMode key={scene.id} project={project} scene={scene} />
        ) : (
          <ProjectMode project={project} />
        )}
      </div>
    </aside>
  );
}

// The hotspot's own editor takes this place; until then its label and type, and the way back.
function HotspotSummary({ hotspot }: { hotspot: Scene["hotspots"][number] }) {
  const { store } = useServices();
  return (
    <div className="prop-stack">
      <dl className="prop-facts">
        <dt>Label</dt>
        <dd>{hotspot.label}</dd>
        <dt>Type</dt>
        <dd>{HOTSPOT_TYPES.find((entry) => entry.type === hotspot.type)?.name ?? hotspot.type}</dd>
      </dl>
      <button type="button" className="button small" onClick={() => store.selectHotspot(null)}>
        Back to scene
      </button>
    </div>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="prop-field">
      <span className="prop-label">{label}</span>
      {children}
    </label>
  );
}

// A text field that commits as the author types and applies its fallback when left.
function LiveText({ label, value, onType, multiline }: { label: string; value: string; onType: (text: string, final: boolean) => void; multiline?: boolean }) {
  const [draft, setDraft] = useState<string | null>(null);
  const props = {
    value: draft ?? value,
    onChange: (event: { target: { value: string } }) => {
      setDraft(event.target.value);
      onType(event.target.value, false);
    },
    onBlur: (event: { target: { value: string } }) => {
      onType(event.target.value, true);
      setDraft(null);
    },
  };
  return <Field label={label}>{multiline ? <textarea rows={3} {...props} /> : <input type="text" {...props} />}</Field>;
}

function SceneMode({ project, scene }: { project: TourProject; scene: Scene }) {
  const services = useServices();
  const areas = effectiveAreas(project);
  const update = (fields: SceneFields) =>
    services.store.run(EXPLORER_ACTIONS.updateScene, { sceneId: scene.id, fields, field: Object.keys(fields).join(",") });
  const areaKnown = scene.areaId === undefined || areas.some((area) => area.id === scene.areaId);
  const tagsText = (scene.tags ?? []).join(", ");
  const [tagsDraft, setTagsDraft] = useState(tagsText);
  // The raw text stays while typing; it is refilled when the tags change from elsewhere.
  useEffect(() => {
    setTagsDraft((draft) => (parseTags(draft).join(", ") === tagsText ? draft : tagsText));
  }, [tagsText]);
  const pictures = project.assets.filter((asset) => asset.kind === "panorama" || asset.kind === "image");

  return (
    <div className="prop-stack">
      <HotspotLayoutSection scene={scene} />
      <LiveText
        label="Scene Name"
        value={scene.name}
        onType={(text, final) => services.store.run(EXPLORER_ACTIONS.renameScene, { sceneId: scene.id, text, final })}
      />
      <Field label="Area">
        <select value={areaKnown ? scene.areaId ?? areas[0].id : scene.areaId} onChange={(event) => update({ areaId: event.target.value })}>
          {!areaKnown && (
            <option value={scene.areaId} disabled>
              {MISSING_AREA}
            </option>
          )}
          {areas.map((area) => (
            <option key={area.id} value={area.id}>
              {area.name}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Category">
        <input type="text" value={scene.category ?? ""} onChange={(event) => update({ category: event.target.value || undefined })} />
      </Field>
      <Field label="Tags">
        <input
          type="text"
          value={tagsDraft}
          onChange={(event) => {
            setTagsDraft(event.target.value);
            update({ tags: parseTags(event.target.value) });
          }}
        />
      </Field>
      <Field label="Description">
        <textarea rows={3} value={scene.description ?? ""} onChange={(event) => update({ description: event.target.value || undefined })} />
      </Field>
      <Field label="Thumbnail">
        <select value={scene.thumbnailAssetId ?? ""} onChange={(event) => update({ thumbnailAssetId: event.target.value || undefined })}>
          <option value="">Use panorama</option>
          {pictures.map((asset) => (
            <option key={asset.id} value={asset.id}>
              {asset.name}
            </option>
          ))}
        </select>
      </Field>
      <dl className="prop-facts">
        <dt>Panorama Asset</dt>
        <dd>{scene.panoramaAssetId}</dd>
        <dt>Hotspots</dt>
        <dd>{scene.hotspots.length}</dd>
      </dl>
      <PinnedPoints project={project} scene={scene} />
      <NavigationMap project={project} scene={scene} />
    </div>
  );
}

function hotspotSubtitle(project: TourProject, hotspot: Scene["hotspots"][number]): string {
  const type = HOTSPOT_TYPES.find((entry) => entry.type === hotspot.type);
  if (hotspot.type === "navigation") return project.scenes.find((s) => s.id === hotspot.targetSceneId)?.name ?? "Missing scene";
  if (hotspot.assetId) return project.assets.find((a) => a.id === hotspot.assetId)?.name ?? type?.name ?? hotspot.type;
  return type?.name ?? hotspot.type;
}

function PinnedPoints({ project, scene }: { project: TourProject; scene: Scene }) {
  const { store, hooks } = useServices();
  if (scene.hotspots.length === 0) return <p className="prop-note">No pinned points in this scene yet.</p>;
  return (
    <section className="pinned-points" aria-label="Pinned points">
      <h3>
        Pinned points <span className="badge">{scene.hotspots.length}</span>
      </h3>
      {scene.hotspots.map((hotspot) => {
        const colour = hotspot.iconColor || HOTSPOT_TYPES.find((entry) => entry.type === hotspot.type)?.defaultColor;
        return (
          <button
            key={hotspot.id}
            type="button"
            className="pinned-point"
            onClick={() => store.selectHotspot(hotspot.id)}
            onContextMenu={(event) =>
              openContextMenu(event, [
                { label: "Open hotspot", icon: <FolderOpen size={15} aria-hidden="true" />, action: () => store.selectHotspot(hotspot.id) },
                {
                  label: "Delete hotspot",
                  icon: <Trash2 size={15} aria-hidden="true" />,
                  tone: "danger",
                  disabled: !hooks.deleteSelectedHotspot,
                  action: () => {
                    store.selectHotspot(hotspot.id);
                    hooks.deleteSelectedHotspot?.();
                  },
                },
              ])
            }
          >
            <span className="pin-dot" style={{ background: colour }} aria-hidden="true" />
            <span className="pinned-text">
              <strong>{hotspot.label}</strong>
              <span>{hotspotSubtitle(project, hotspot)}</span>
            </span>
          </button>
        );
      })}
    </section>
  );
}

function NavigationMap({ project, scene }: { project: TourProject; scene: Scene }) {
  const services = useServices();
  const { storage, store } = services;
  const [open, setOpen] = useState(() => readFlag(storage, EXPLORER_KEYS.navigationMapOpen, true));
  const links = scene.hotspots.filter((hotspot) => hotspot.type === "navigation");
  const incoming = project.scenes.flatMap((other) =>
    other.id === scene.id ? [] : other.hotspots.filter((h) => h.type === "navigation" && h.targetSceneId === scene.id).map((h) => ({ from: other, hotspot: h })),
  );
  const outgoing = navigationEdges(project).filter((edge) => edge.from === scene.id).length;
  const others = project.scenes.filter((other) => other.id !== scene.id);
  return (
    <section className="prop-section">
      <button
        type="button"
        className="prop-section-toggle"
        aria-expanded={open}
        onClick={() => {
          setOpen(!open);
          writeFlag(storage, EXPLORER_KEYS.navigationMapOpen, !open);
        }}
      >
        <MapIcon size={15} aria-hidden="true" />
        <span>Navigation map</span>
        <span className="badge">
          {outgoing} out / {incoming.length} in
        </span>
        {open ? <ChevronUp size={15} aria-hidden="true" /> : <ChevronDown size={15} aria-hidden="true" />}
      </button>
      {open && (
        <div className="nav-map">
          <p className="nav-current">
            <span className="prop-label">Current</span> {scene.name}
          </p>
          <h4>Destinations</h4>
          {links.length === 0 ? (
            <p className="prop-note">No navigation hotspots yet.</p>
          ) : (
            links.map((hotspot) => {
              const target = project.scenes.find((s) => s.id === hotspot.targetSceneId);
              return (
                <div key={hotspot.id} className="nav-row">
                  <select
                    aria-label={`Target scene for ${hotspot.label}`}
                    value={target ? target.id : ""}
                    onChange={(event) => store.run(EXPLORER_ACTIONS.setNavigationTarget, { sceneId: scene.id, hotspotId: hotspot.id, targetId: event.target.value })}
                  >
                    {!target && (
                      <option value="" disabled>
                        Missing scene
                      </option>
                    )}
                    {others.map((other) => (
                      <option key={other.id} value={other.id}>
                        {shortName(other.name)}
                      </option>
                    ))}
                  </select>
                  <button
                    type="button"
                    className="icon-button"
                    title="Go to scene"
                    aria-label={`Go to ${target?.name ?? "missing scene"}`}
                    disabled={!target}
                    onClick={() => target && store.selectScene(target.id)}
                  >
                    <ArrowRight size={15} aria-hidden="true" />
                  </button>
                </div>
              );
            })
          )}
          <h4>Links into this scene</h4>
          {incoming.length === 0 ? (
            <p className="prop-note">No scenes link here yet.</p>
          ) : (
            incoming.map(({ from, hotspot }) => (
              <button key={hotspot.id} type="button" className="nav-from" onClick={() => store.selectScene(from.id)}>
                <span className="prop-label">From</span> {from.name}
              </button>
            ))
          )}
        </div>
      )}
    </section>
  );
}

function ProjectMode({ project }: { project: TourProject }) {
  const services = useServices();
  const { store, notifier } = services;
  const projectPath = useEditor((state) => state.projectPath);
  const [pathDraft, setPathDraft] = useState<string | null>(null);
  return (
    <div className="prop-stack">
      <LiveText
        label="Project Name"
        value={project.name}
        onType={(text, final) => store.run(EXPLORER_ACTIONS.renameProject, { text, final })}
      />
      <dl className="prop-facts">
        <dt>Project ID</dt>
        <dd>{project.id}</dd>
      </dl>
      <Field label="Save Path">
        <input
          type="text"
          value={pathDraft ?? projectPath}
          onChange={(event) => setPathDraft(event.target.value)}
          onBlur={(event) => {
            const text = event.target.value;
            setPathDraft(null);
            if (text === projectPath) return;
            const problem = savePathProblem(text);
            if (problem) notifier.notify(problem, "danger");
            else store.setProjectPath(text.trim());
          }}
        />
      </Field>
      <dl className="prop-facts">
        <dt>Scenes</dt>
        <dd>{project.scenes.length}</dd>
      </dl>
    </div>
  );
}
