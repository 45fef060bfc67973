// The scene inspector beside the Maps workspace's generated site map: a picked scene's links in
// and out, with ways to add, rename and remove them, and the scene's own actions.
import { useState } from "react";
import { ArrowRight, ChevronDown, ChevronUp, Copy, ImageIcon, PanelRightClose, PanelRightOpen, Plus, Trash2, X } from "lucide-react";
import { effectiveAreas, sceneAreaId } from "../../../../model";
import { useEditor, useServices } from "../../shell/EditorContext";
import { EXPLORER_ACTIONS, explorerActions } from "../actions";
import { assetSource, navigationEdges, thumbnailAsset } from "../queries";
import { EXPLORER_KEYS, readFlag, writeFlag } from "../storedFlags";
import { useCardPicture } from "../thumbnails";
import "../explorer.css";

export interface SceneInspectorProps {
  sceneId: string | null;
  // Shows another scene in the inspector (the Maps workspace's own selection).
  onPick: (sceneId: string) => void;
  // Folded to its rail; given by a host that opens it again itself (picking on the site map).
  folded?: boolean;
  onFoldedChange?: (folded: boolean) => void;
}

export function SceneInspector({ sceneId, onPick, folded: foldedByHost, onFoldedChange }: SceneInspectorProps) {
  const services = useServices();
  const { store, storage } = services;
  const project = useEditor((state) => state.project);
  const [foldedHere, setFoldedHere] = useState(false);
  const folded = foldedByHost ?? foldedHere;
  const setFolded = (next: boolean) => {
    setFoldedHere(next);
    onFoldedChange?.(next);
  };
  const [outOpen, setOutOpen] = useState(() => readFlag(storage, EXPLORER_KEYS.outgoingOpen, true));
  const [inOpen, setInOpen] = useState(() => readFlag(storage, EXPLORER_KEYS.incomingOpen, true));
  const [choice, setChoice] = useState("");
  const [labels, setLabels] = useState<Record<string, string>>({});
  const [element, setElement] = useState<HTMLElement | null>(null);
  // A deleted scene is forgotten: nothing is shown for an id the project no longer has.
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  const asset = scene && thumbnailAsset(project, scene);
  const picture = useCardPicture(asset && assetSource(asset), element);

  if (folded) {
    return (
      <aside className="card scene-inspector collapsed" aria-label="Scene inspector">
        <button type="button" className="rail-button" title="Open scene inspector" onClick={() => setFolded(false)}>
          <PanelRightOpen size={17} aria-hidden="true" />
          <span>Scene inspector</span>
        </button>
      </aside>
    );
  }
  if (!scene) return null;

  const areas = effectiveAreas(project);
  const area = areas.find((candidate) => candidate.id === sceneAreaId(project, scene));
  const byId = new Map(project.scenes.map((candidate) => [candidate.id, candidate]));
  const outgoing = navigationEdges(project).filter((edge) => edge.from === scene.id);
  const incoming = navigationEdges(project).filter((edge) => edge.to === scene.id);
  const targets = new Set(outgoing.map((edge) => edge.to));
  const candidates = project.scenes.filter((candidate) => candidate.id !== scene.id && !targets.has(candidate.id));
  const goTo = (id: string) => {
    store.selectScene(id);
    store.selectHotspot(null);
    store.showWorkspace("scenes");
  };
  const toggle = (open: boolean, set: (open: boolean) => void, key: string) => {
    set(!open);
    writeFlag(storage, key, !open);
  };

  return (
    <aside className="card scene-inspector" aria-label="Scene inspector">
      <header className="inspector-header">
        <p className="eyebrow">Scene inspector</p>
        <button type="button" className="icon-button" title="Collapse scene inspector" aria-label="Collapse scene inspector" onClick={() => setFolded(true)}>
          <PanelRightClose size={17} aria-hidden="true" />
        </button>
      </header>
      <div className="inspector-identity" ref={setElement}>
        <span className="scene-thumb" aria-hidden="true">
          {picture ? <img src={picture} alt="" /> : <ImageIcon size={18} />}
        </span>
        <div>
          <strong>{scene.name}</strong>
          <p className="prop-label">{area?.name ?? "No area"}</p>
        </div>
      </div>
      {scene.description && <p className="inspector-description">{scene.description}</p>}

      <section className="prop-section">
        <button type="button" className="prop-section-toggle" aria-expanded={outOpen} onClick={() => toggle(outOpen, setOutOpen, EXPLORER_KEYS.outgoingOpen)}>
          <span>Outgoing ({outgoing.length})</span>
          {outOpen ? <ChevronUp size={15} aria-hidden="true" /> : <ChevronDown size={15} aria-hidden="true" />}
        </button>
        {outOpen && (
          <div className="nav-map">
            {outgoing.length === 0 && <p className="prop-note">No outgoing links</p>}
            {outgoing.map((edge) => {
              const target = byId.get(edge.to)!;
              const key = edge.id;
              return (
                <div key={key} className="nav-row inspector-link" role="button" tabIndex={0} onClick={() => onPick(target.id)} onKeyDown={(event) => event.key === "Enter" && event.target === event.currentTarget && onPick(target.id)}>
                  <input
                    aria-label={`Label for link to ${target.name}`}
                    value={labels[key] ?? edge.label}
                    onClick={(event) => event.stopPropagation()}
                    onChange={(event) => {
                      setLabels({ ...labels, [key]: event.target.value });
                      explorerActions.renameConnection(services, scene.id, target.id, event.target.value, false);
                    }}
                    onBlur={(event) => {
                      explorerActions.renameConnection(services, scene.id, target.id, event.target.value, true);
                      const { [key]: _done, ...rest } = labels;
                      setLabels(rest);
                    }}
                  />
                  <button
                    type="button"
                    className="icon-button danger"
                    title="Remove connection"
                    aria-label={`Remove link to ${target.name}`}
                    onClick={(event) => {
                      event.stopPropagation();
                      void explorerActions.removeConnection(services, scene.id, target.id);
                    }}
                  >
                    <X size={15} aria-hidden="true" />
                  </button>
                </div>
              );
            })}
            {candidates.length > 0 && (
              <div className="nav-row">
                <select aria-label="Scene to connect to" value={choice} onChange={(event) => setChoice(event.target.value)}>
                  <option value="">Add connection to...</option>
                  {candidates.map((candidate) => (
                    <option key={candidate.id} value={candidate.id}>
                      {candidate.name}
                    </option>
                  ))}
                </select>
                <button
                  type="button"
                  className="button small"
                  disabled={!choice}
                  onClick={() => {
                    explorerActions.addConnection(services, scene.id, choice);
                    setChoice("");
                  }}
                >
                  <Plus size={15} aria-hidden="true" />
                  Add connection
                </button>
              </div>
            )}
          </div>
        )}
      </section>

      <section className="prop-section">
        <button type="button" className="prop-section-toggle" aria-expanded={inOpen} onClick={() => toggle(inOpen, setInOpen, EXPLORER_KEYS.incomingOpen)}>
          <span>Incoming ({incoming.length})</span>
          {inOpen ? <ChevronUp size={15} aria-hidden="true" /> : <ChevronDown size={15} aria-hidden="true" />}
        </button>
        {inOpen && (
          <div className="nav-map">
            {incoming.length === 0 && <p className="prop-note">No incoming links</p>}
            {incoming.map((edge) => {
              const source = byId.get(edge.from)!;
              return (
                <div key={edge.id} className="nav-row">
                  <button type="button" className="nav-from" onClick={() => onPick(source.id)}>
                    {source.name}
                  </button>
                  <button
                    type="button"
                    className="icon-button danger"
                    title="Remove connection"
                    aria-label={`Remove link from ${source.name}`}
                    onClick={() => void explorerActions.removeConnection(services, source.id, scene.id)}
                  >
                    <X size={15} aria-hidden="true" />
                  </button>
                </div>
              );
            })}
          </div>
        )}
      </section>

      <div className="inspector-actions">
        <button type="button" className="button small" onClick={() => goTo(scene.id)}>
          <ArrowRight size={15} aria-hidden="true" />
          Go to scene
        </button>
        <button type="button" className="button small" onClick={() => explorerActions.duplicateScene(services, scene.id)}>
          <Copy size={15} aria-hidden="true" />
          Duplicate
        </button>
        {areas.length > 1 && (
          <label className="prop-field">
            <span className="prop-label">Move to</span>
            <select
              value={area?.id}
              onChange={(event) => store.run(EXPLORER_ACTIONS.updateScene, { sceneId: scene.id, fields: { areaId: event.target.value }, field: "areaId" })}
            >
              {areas.map((candidate) => (
                <option key={candidate.id} value={candidate.id}>
                  {candidate.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <button type="button" className="button small danger-outline" onClick={() => void explorerActions.deleteScene(services, scene.id)}>
          <Trash2 size={15} aria-hidden="true" />
          Delete
        </button>
      </div>
    </aside>
  );
}
