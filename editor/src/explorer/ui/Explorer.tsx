// The project explorer: areas as collapsible groups of scene cards, search, dragging, the
// overview map. It holds no document state; every change is an explorer action.
import { dragCarriesFiles, readDrop } from "../../media-import/mediaImport";
import { useCallback, useDeferredValue, useMemo, useState, type DragEvent } from "react";
import { ChevronDown, ChevronUp, FolderPlus, Map as MapIcon, PanelLeftClose, Plus, Search, Sparkles, Trash2, Upload } from "lucide-react";
import { effectiveAreas, type TourProject } from "../../../../model";
import { useEditor, useServices } from "../../shell/EditorContext";
import { explorerActions } from "../actions";
import { areaGroups, assetSource, searchQuery, thumbnailAsset } from "../queries";
import { EXPLORER_KEYS, readCollapsedAreas, readFlag, writeCollapsedAreas, writeFlag } from "../storedFlags";
import { openContextMenu, type MenuItem } from "./ContextMenu";
import { OverviewMap } from "./OverviewMap";
import { SceneCard } from "./SceneCard";
import { SCENE_DRAG_TYPE, useSceneDrag } from "./useSceneDrag";

type Scene = TourProject["scenes"][number];

function addSceneItems(services: ReturnType<typeof useServices>, areaId?: string): MenuItem[] {
  return [
    { label: "Upload 360 photo", icon: <Upload size={15} aria-hidden="true" />, action: () => void explorerActions.choosePanoramas(services, areaId) },
    { label: "Add generated scene", icon: <Sparkles size={15} aria-hidden="true" />, action: () => explorerActions.addGeneratedScene(services, areaId) },
  ];
}

export function Explorer() {
  const services = useServices();
  const { layout, storage, store } = services;
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const [search, setSearch] = useState("");
  const [overviewOpen, setOverviewOpen] = useState(() => readFlag(storage, EXPLORER_KEYS.overviewExpanded, false));
  const [collapsedAreas, setCollapsedAreas] = useState<string[]>(() => readCollapsedAreas(storage));
  // The field answers each key at once; the list follows as soon as it can.
  const query = searchQuery(useDeferredValue(search));
  const groups = useMemo(() => areaGroups(project, query), [project, query]);
  const areaCount = effectiveAreas(project).length;

  const onDrop = useCallback(
    (sceneId: string, target: { areaId: string; beforeId: string | null }) => explorerActions.moveScene(services, sceneId, target.areaId, target.beforeId),
    [services],
  );
  const drag = useSceneDrag(onDrop);
  const select = useCallback((id: string) => store.selectScene(id), [store]);
  const duplicate = useCallback((id: string) => explorerActions.duplicateScene(services, id), [services]);
  const remove = useCallback((id: string) => void explorerActions.deleteScene(services, id), [services]);
  const pictures = useMemo(() => {
    const map = new Map<string, string | undefined>();
    for (const scene of project.scenes) {
      const asset = thumbnailAsset(project, scene);
      map.set(scene.id, asset && assetSource(asset));
    }
    return map;
  }, [project]);

  const toggleArea = (areaId: string) => {
    const next = collapsedAreas.includes(areaId) ? collapsedAreas.filter((id) => id !== areaId) : [...collapsedAreas, areaId];
    setCollapsedAreas(next);
    writeCollapsedAreas(storage, next);
  };

  return (
    <aside className="scene-panel" aria-label="Project explorer">
      <header className="scene-panel-header">
        <p className="eyebrow">Project explorer</p>
        <div className="scene-panel-heading">
          <h2 className="scene-panel-title">
            {areaCount} {areaCount === 1 ? "area" : "areas"}
          </h2>
          <div className="scene-panel-tools">
            <button type="button" className="icon-button" title="Collapse explorer" aria-label="Collapse explorer" onClick={() => layout.setCollapsed("explorer", true)}>
              <PanelLeftClose size={17} aria-hidden="true" />
            </button>
            <button type="button" className="icon-button" title="Add area" aria-label="Add area" onClick={() => explorerActions.addArea(services)}>
              <FolderPlus size={17} aria-hidden="true" />
            </button>
            <button type="button" className="button primary small" onClick={(event) => openContextMenu(event, addSceneItems(services))}>
              <Plus size={15} aria-hidden="true" />
              Add scene
            </button>
          </div>
        </div>
      </header>
      <button
        type="button"
        className="overview-toggle"
        aria-expanded={overviewOpen}
        onClick={() => {
          setOverviewOpen(!overviewOpen);
          writeFlag(storage, EXPLORER_KEYS.overviewExpanded, !overviewOpen);
        }}
      >
        <MapIcon size={15} aria-hidden="true" />
        <span>Overview map</span>
        {overviewOpen ? <ChevronUp size={15} aria-hidden="true" /> : <ChevronDown size={15} aria-hidden="true" />}
      </button>
      {overviewOpen && <OverviewMap project={project} activeSceneId={activeSceneId} onSelect={select} />}
      <label className="scene-search">
        <Search size={15} aria-hidden="true" />
        <span className="visually-hidden">Search scenes</span>
        <input type="search" aria-label="Search scenes" placeholder="Search areas, scenes, tags" value={search} onChange={(event) => setSearch(event.target.value)} />
      </label>
      <div className="area-list">
        {project.scenes.length === 0 && <p className="scene-panel-empty">No scenes yet</p>}
        {groups.map(({ area, scenes }) => (
          <AreaGroup
            key={area.id}
            area={area}
            scenes={scenes}
            deletable={areaCount > 1}
            collapsed={!query && collapsedAreas.includes(area.id)}
            onToggle={() => toggleArea(area.id)}
            dragOver={drag.view.hoverAreaId === area.id}
            dropAtEnd={drag.view.target?.areaId === area.id && drag.view.target.beforeId === null}
            nativeDragScene={drag.draggedSceneId}
          >
            {scenes.map((scene: Scene) => (
              <SceneCard
                key={scene.id}
                scene={scene}
                pictureSource={pictures.get(scene.id)}
                active={scene.id === activeSceneId}
                dragging={drag.view.draggedId === scene.id}
                dropBefore={drag.view.target?.beforeId === scene.id}
                onSelect={select}
                onDuplicate={duplicate}
                onDelete={remove}
                onPointerDown={drag.onPointerDown}
                clickSuppressed={drag.clickSuppressed}
              />
            ))}
          </AreaGroup>
        ))}
      </div>
    </aside>
  );
}

interface AreaGroupProps {
  area: { id: string; name: string };
  scenes: Scene[];
  deletable: boolean;
  collapsed: boolean;
  onToggle: () => void;
  dragOver: boolean;
  dropAtEnd: boolean;
  nativeDragScene: () => string | null;
  children: React.ReactNode;
}

function AreaGroup({ area, scenes, deletable, collapsed, onToggle, dragOver, dropAtEnd, nativeDragScene, children }: AreaGroupProps) {
  const services = useServices();
  const [nativeOver, setNativeOver] = useState(false);
  // The field shows what is typed; the fallback name arrives when it is left.
  const [draft, setDraft] = useState<string | null>(null);
  const label = area.name;
  const accepts = (event: DragEvent) => {
    const types = Array.from(event.dataTransfer.types);
    return types.includes(SCENE_DRAG_TYPE) || types.includes("text/plain") || dragCarriesFiles(types);
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setNativeOver(false);
    const sceneId = event.dataTransfer.getData(SCENE_DRAG_TYPE) || event.dataTransfer.getData("text/plain") || nativeDragScene();
    const project = services.store.getState().project;
    const scene = project.scenes.find((candidate) => candidate.id === sceneId);
    if (scene) {
      if (scene.areaId !== area.id) explorerActions.moveScene(services, scene.id, area.id, null);
      return;
    }
    void explorerActions.importDroppedPanoramas(services, readDrop(event.dataTransfer), area.id);
  };
  return (
    <section
      className={`area-group${dragOver || nativeOver ? " drag-over" : ""}`}
      data-drop-zone={area.id}
      aria-label={label}
      onDragOver={(event) => {
        if (!accepts(event)) return;
        event.preventDefault();
        setNativeOver(true);
      }}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setNativeOver(false);
      }}
      onDrop={onDrop}
    >
      <div className="area-title">
        <MapIcon size={15} aria-hidden="true" className="area-icon" />
        <input
          className="area-name"
          aria-label={`Area name ${area.name}`}
          value={draft ?? area.name}
          onChange={(event) => {
            setDraft(event.target.value);
            explorerActions.renameArea(services, area.id, event.target.value, false);
          }}
          onBlur={(event) => {
            explorerActions.renameArea(services, area.id, event.target.value, true);
            setDraft(null);
          }}
        />
        <span className="area-count" aria-label={`${scenes.length} ${scenes.length === 1 ? "scene" : "scenes"}`}>
          {scenes.length}
        </span>
        <button
          type="button"
          className="icon-button small"
          title="Add scene to this area"
          aria-label={`Add scene to ${area.name}`}
          onClick={(event) => openContextMenu(event, addSceneItems(services, area.id))}
        >
          <Plus size={15} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="icon-button small"
          title={collapsed ? "Expand area" : "Collapse area"}
          aria-label={`${collapsed ? "Expand" : "Collapse"} ${area.name}`}
          aria-expanded={!collapsed}
          onClick={onToggle}
        >
          {collapsed ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronUp size={15} aria-hidden="true" />}
        </button>
        {deletable && (
          <button
            type="button"
            className="icon-button small danger"
            title="Delete area"
            aria-label={`Delete area ${area.name}`}
            onClick={() => void explorerActions.deleteArea(services, area.id)}
          >
            <Trash2 size={15} aria-hidden="true" />
          </button>
        )}
      </div>
      {!collapsed &&
        (scenes.length === 0 ? (
          <p className="area-empty">No scenes in this area</p>
        ) : (
          <ul className={`scene-list${dropAtEnd ? " drop-at-end" : ""}`}>{children}</ul>
        ))}
    </section>
  );
}
