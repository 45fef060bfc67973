// The Scenes workspace: the explorer, the active scene's stage (or the empty project state) and
// the properties panel.
import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { CircleAlert, Images, PanelLeftOpen, PanelRightOpen, Sparkles, Upload } from "lucide-react";
import { validateProject } from "../../../../model";
import { plural } from "../../shell/words";
import { useEditor, useObservable, useServices } from "../../shell/EditorContext";
import { HiddenFileInput } from "../../shell/ui/HiddenFileInput";
import { ResizeHandle } from "../../shell/ui/ResizeHandle";
import { explorerActions, PANORAMA_TYPES } from "../actions";
import { assetSource, thumbnailAsset } from "../queries";
import { useCardPicture } from "../thumbnails";
// The workspace grid and the stage keep the looks their folders give them.
import "./scenesWorkspace.css";
import "../../panorama/panorama.css";
import "../explorer.css";
import { ContextMenuHost } from "./ContextMenu";
import { EmptyState } from "./EmptyState";
import { Explorer } from "./Explorer";
import { PropertiesPanel } from "./PropertiesPanel";
import { PanoramaColumn } from "../../panorama/ViewerColumn";

export function ScenesWorkspace() {
  const services = useServices();
  const { layout, hooks } = services;
  const { collapsed, widths } = useObservable(layout);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    hooks.openPanoramaInput = () => input.current?.click();
    return () => {
      if (hooks.openPanoramaInput) delete hooks.openPanoramaInput;
    };
  }, [hooks]);

  useOneDrawerWhenNarrow(layout, collapsed);

  const className = ["scenes-grid", collapsed.explorer ? "explorer-collapsed" : "", collapsed.properties ? "properties-collapsed" : ""].filter(Boolean).join(" ");
  const style = { "--explorer-width": `${widths.explorer}px`, "--properties-width": `${widths.properties}px` } as CSSProperties;
  return (
    <div className={className} style={style}>
      {collapsed.explorer ? (
        <aside className="scene-panel collapsed" aria-label="Project explorer collapsed">
          <button type="button" className="rail-button" title="Open project explorer" onClick={() => layout.setCollapsed("explorer", false)}>
            <PanelLeftOpen size={17} aria-hidden="true" />
            <span>Explorer</span>
          </button>
        </aside>
      ) : (
        <Explorer />
      )}
      {collapsed.explorer ? <span className="resize-placeholder" /> : <ResizeHandle panel="explorer" label="Resize explorer" />}
      <SceneStage />
      {collapsed.properties ? <span className="resize-placeholder" /> : <ResizeHandle panel="properties" label="Resize properties" />}
      {collapsed.properties ? (
        <aside className="properties-panel collapsed" aria-label="Properties panel collapsed">
          <button type="button" className="rail-button" title="Open properties" onClick={() => layout.setCollapsed("properties", false)}>
            <PanelRightOpen size={17} aria-hidden="true" />
            <span>Properties</span>
          </button>
        </aside>
      ) : (
        <PropertiesPanel />
      )}
      <HiddenFileInput
        ref={input}
        multiple
        accept={PANORAMA_TYPES.join(",")}
        input="panoramas"
        onFiles={(files) => files.length > 0 && void explorerActions.importPanoramaFiles(services, files)}
      />
      <ContextMenuHost />
    </div>
  );
}

// In a narrow window the open panels lie over the view as drawers, so only one is open at a time:
// opening one folds the other.
const NARROW = "(max-width: 720px)";
type Layout = ReturnType<typeof useServices>["layout"];
function useOneDrawerWhenNarrow(layout: Layout, collapsed: { explorer: boolean; properties: boolean }) {
  const previous = useRef(collapsed);
  const [narrow, setNarrow] = useState(() => typeof matchMedia === "function" && matchMedia(NARROW).matches);
  useEffect(() => {
    if (typeof matchMedia !== "function") return;
    const query = matchMedia(NARROW);
    const follow = () => setNarrow(query.matches);
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);
  useEffect(() => {
    const before = previous.current;
    previous.current = collapsed;
    if (!narrow || collapsed.explorer || collapsed.properties) return;
    // The one opened last stays open.
    layout.setCollapsed(before.explorer && !collapsed.explorer ? "properties" : "explorer", true);
  }, [narrow, collapsed, layout]);
}

// Until the panorama view takes this place: the active scene's picture and name.
function SceneStage() {
  const services = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const scene = project.scenes.find((candidate) => candidate.id === activeSceneId);
  const [element, setElement] = useState<HTMLElement | null>(null);
  const asset = scene && thumbnailAsset(project, scene);
  const picture = useCardPicture(asset && assetSource(asset), element);
  // Only the empty state lists the problems here; with a scene, the panorama column does.
  const messages = useMemo(() => (scene ? [] : validateProject(project)), [project, scene]);
  const problems = messages.length > 0 && (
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
  );
  if (!scene) {
    return (
      <section className="viewer-column" aria-label="Scene view">
        <div className="viewer-empty viewer-empty-wrap">
          <EmptyState
            size="lg"
            icon={<Images size={28} />}
            title="Start by adding a 360 scene"
            description="Import JPG, PNG, or WEBP panoramas, or use generated preview scenes while designing the tour graph."
            actions={
              <>
                <button type="button" className="button primary" onClick={() => void explorerActions.choosePanoramas(services)}>
                  <Upload size={16} aria-hidden="true" />
                  Add scene
                </button>
                <button type="button" className="button" onClick={() => void services.lifecycle.loadDemo()}>
                  <Sparkles size={16} aria-hidden="true" />
                  Load demo scenes
                </button>
              </>
            }
          />
        </div>
        {problems}
      </section>
    );
  }
  return <PanoramaColumn scene={scene} />;
}
