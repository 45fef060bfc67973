// The selected hotspot's popup as visitors will see it, floating over the panorama view.
import { useState } from "react";
import { ChevronLeft, ChevronRight, X } from "lucide-react";
import { isMediaHotspotType, richTextToHtml, type Hotspot, type TourProject } from "../../../model";
import { assetSource } from "../explorer/queries";
import { hotspotGlyph } from "../hotspots/icons";
import { hotspotColor } from "../panorama/view/markers";
import { useEditor, useServices } from "../shell/EditorContext";
import { MediaStage } from "./MediaStage";
import { ModelView } from "./ModelView";
import { heldIndex, previewItems, stepIndex } from "./operations";
import "./content.css";

/** Shown while a hotspot other than navigation or wall text is selected in the active scene. */
export function ContentPreview() {
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const selectedHotspotId = useEditor((state) => state.selectedHotspotId);
  const hotspot = project.scenes.find((scene) => scene.id === activeSceneId)?.hotspots.find((candidate) => candidate.id === selectedHotspotId);
  if (!hotspot || hotspot.type === "navigation" || hotspot.type === "text") return null;
  // Each hotspot's preview starts at its first picture.
  return <PreviewPanel key={hotspot.id} project={project} hotspot={hotspot} />;
}

function PreviewPanel({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const { store } = useServices();
  const Glyph = hotspotGlyph(hotspot);
  // The type's class is its type name.
  const typeClass = hotspot.type;
  const side = hotspot.position.yaw > 0 ? "left" : "right";
  const title = hotspot.title || hotspot.label;
  return (
    <aside
      className={`editor-hotspot-panel ${typeClass} ${side} size-${hotspot.popupSize ?? "medium"}`}
      style={{ "--hotspot-color": hotspotColor(hotspot) } as React.CSSProperties}
      aria-label="Hotspot content preview"
    >
      <header className="editor-hotspot-panel-header">
        <span className="editor-hotspot-panel-glyph" aria-hidden="true">
          <Glyph size={16} />
        </span>
        <h3>{title}</h3>
        <button type="button" className="icon-button" aria-label="Close hotspot content" title="Close" onClick={() => store.selectHotspot(null)}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      <div className="editor-hotspot-panel-body">
        {hotspot.type === "info" ? <InfoPreview project={project} hotspot={hotspot} title={title} /> : <MediaPreview project={project} hotspot={hotspot} title={title} />}
      </div>
    </aside>
  );
}

function Description({ text, empty }: { text: string | undefined; empty: string }) {
  if (!text || text.trim() === "") return <p className="editor-hotspot-panel-empty">{empty}</p>;
  // The renderer is the player's own: it escapes all text and makes only its own tags.
  return <div className="editor-hotspot-panel-description rich-text" dangerouslySetInnerHTML={{ __html: richTextToHtml(text) }} />;
}

function InfoPreview({ project, hotspot, title }: { project: TourProject; hotspot: Hotspot; title: string }) {
  const picture = project.assets.find((asset) => asset.id === hotspot.imageAssetId);
  const pictureSource = picture ? assetSource(picture) : undefined;
  const model = project.assets.find((asset) => asset.id === hotspot.objectAssetId);
  const modelSource = model ? assetSource(model) : undefined;
  return (
    <>
      {pictureSource && <img className="editor-hotspot-panel-picture" src={pictureSource} alt={picture!.name} />}
      <Description text={hotspot.description} empty="No description added yet." />
      {hotspot.objectAssetId && (
        <section className="editor-hotspot-panel-model" aria-label="3D view">
          <h4>3D view</h4>
          {modelSource ? (
            <ModelView source={modelSource} name={model!.name || title} />
          ) : (
            <p className="editor-hotspot-panel-empty">3D model is attached, but the preview file is not available. Upload it again to restore preview.</p>
          )}
        </section>
      )}
    </>
  );
}

function MediaPreview({ project, hotspot, title }: { project: TourProject; hotspot: Hotspot; title: string }) {
  const [index, setIndex] = useState(0);
  if (!isMediaHotspotType(hotspot.type)) return null;
  const items = previewItems(hotspot);
  // A removed picture keeps the index within the list.
  const at = heldIndex(index, items.length);
  const item = items[at];
  const asset = project.assets.find((candidate) => candidate.id === item.assetId && candidate.kind === (hotspot.type === "image" ? "image" : hotspot.type));
  const main = project.assets.find((candidate) => candidate.id === hotspot.assetId);
  return (
    <>
      <MediaStage
        className={`editor-hotspot-panel-media ${hotspot.type}`}
        type={hotspot.type}
        asset={asset}
        title={title}
        playback={{ autoplay: hotspot.autoplay, loop: hotspot.loop, muted: hotspot.muted }}
        missingText="Media file is not available."
        startPage={hotspot.startPage}
      />
      {hotspot.type === "image" && items.length > 1 && (
        <div className="editor-hotspot-panel-steps">
          <button type="button" className="icon-button" aria-label="Previous picture" title="Previous picture" onClick={() => setIndex(stepIndex(at, -1, items.length))}>
            <ChevronLeft size={16} aria-hidden="true" />
          </button>
          <span className="editor-hotspot-panel-count">
            {at + 1} / {items.length}
          </span>
          <button type="button" className="icon-button" aria-label="Next picture" title="Next picture" onClick={() => setIndex(stepIndex(at, 1, items.length))}>
            <ChevronRight size={16} aria-hidden="true" />
          </button>
        </div>
      )}
      {hotspot.type === "image" && item.caption && <p className="editor-hotspot-panel-caption">{item.caption}</p>}
      <Description text={hotspot.description} empty="Add a short description so visitors know why this media matters." />
      {main && <small className="editor-hotspot-panel-asset">{main.name}</small>}
    </>
  );
}
