// The Assets workspace: every asset record as a card, filtered by kind, with its usage, and the
// bulk import of media.
import { dragCarriesFiles, readDrop } from "../../media-import/mediaImport";
import { memo, useMemo, useRef, useState } from "react";
import { Box, FileText, ImageIcon, Music, Package, Trash2, Upload } from "lucide-react";
import { isVideoPanorama, usedAssetIds, type Asset, type AssetKind } from "../../../../model";
import { useEditor, useServices } from "../../shell/EditorContext";
import { HiddenFileInput } from "../../shell/ui/HiddenFileInput";
import { explorerActions } from "../../explorer/actions";
import { ContextMenuHost, openContextMenu } from "../../explorer/ui/ContextMenu";
import { EmptyState } from "../../explorer/ui/EmptyState";
import { useCardPicture } from "../../explorer/thumbnails";
import { ModelAssetViewer } from "../../model-viewer";
import { assetActions } from "../actions";
import { assetUsage, effectiveFilter, kindFilters, MEDIA_ACCEPT, sizeText, usageText, usageTotal, type AssetUsage } from "../operations";
import "../assets.css";

export function AssetLibrary() {
  const services = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const [chosen, setChosen] = useState<AssetKind | "all">("all");
  const [dropping, setDropping] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const assets = project.assets;
  const filters = kindFilters(assets);
  const filter = effectiveFilter(assets, chosen);
  const shown = filter === "all" ? assets : assets.filter((asset) => asset.kind === filter);
  const used = useMemo(() => usedAssetIds(project), [project]);
  const activeScene = project.scenes.find((scene) => scene.id === activeSceneId);

  return (
    <section
      className={`asset-library${dropping ? " drag-over" : ""}`}
      aria-label="Asset library"
      onDragOver={(event) => {
        if (!dragCarriesFiles(Array.from(event.dataTransfer.types))) return;
        event.preventDefault();
        setDropping(true);
      }}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDropping(false);
      }}
      onDrop={(event) => {
        setDropping(false);
        const drop = readDrop(event.dataTransfer);
        if (!dragCarriesFiles(drop.types) && drop.files.length === 0) return;
        event.preventDefault();
        void assetActions.importDropped(services, drop);
      }}
    >
      <header className="asset-header">
        <div>
          <p className="eyebrow">Assets</p>
          <h1>Asset library</h1>
          <p className="asset-count">
            {assets.length} {assets.length === 1 ? "file" : "files"} in this project
          </p>
        </div>
        <div className="asset-header-actions">
          <button
            type="button"
            className="button"
            title="Images, video, audio, documents and 3D models for hotspots"
            onClick={() => void assetActions.chooseMedia(services, () => input.current?.click())}
          >
            <Package size={16} aria-hidden="true" />
            Add media
          </button>
          <button type="button" className="button primary" onClick={() => void explorerActions.choosePanoramas(services)}>
            <Upload size={16} aria-hidden="true" />
            Import 360° panoramas
          </button>
        </div>
      </header>
      {filters.length > 0 && (
        <div className="asset-filters" role="radiogroup" aria-label="Show">
          {filters.map((entry) => (
            <button
              key={entry.kind}
              type="button"
              role="radio"
              aria-checked={filter === entry.kind}
              className={`filter-chip${filter === entry.kind ? " active" : ""}`}
              onClick={() => setChosen(entry.kind)}
            >
              {entry.label} <span className="filter-count">{entry.count}</span>
            </button>
          ))}
        </div>
      )}
      {assets.length === 0 ? (
        <EmptyState
          icon={<Box size={26} />}
          title="No assets yet"
          description="Import 360° panoramas to create scenes, or add images, video, audio, documents and 3D models to use in hotspots."
          actions={
            <button type="button" className="button primary" onClick={() => void explorerActions.choosePanoramas(services)}>
              <Upload size={16} aria-hidden="true" />
              Import panorama
            </button>
          }
        />
      ) : (
        <ul className="asset-grid">
          {shown.map((asset) => (
            <AssetCard
              key={asset.id}
              asset={asset}
              usage={assetUsage(project, asset.id, used)}
              activeSceneName={activeScene?.name}
              current={activeScene?.panoramaAssetId === asset.id}
            />
          ))}
        </ul>
      )}
      <HiddenFileInput ref={input} multiple accept={MEDIA_ACCEPT} input="media" onFiles={(files) => void assetActions.importFiles(services, files)} />
      <ContextMenuHost />
    </section>
  );
}

const KIND_PREVIEW: Record<AssetKind, { text: string; icon?: JSX.Element }> = {
  panorama: { text: "No preview" },
  image: { text: "No preview" },
  floorplan: { text: "No preview" },
  video: { text: "Video" },
  audio: { text: "Audio", icon: <Music size={22} aria-hidden="true" /> },
  document: { text: "Document", icon: <FileText size={22} aria-hidden="true" /> },
  object: { text: "3D model", icon: <Box size={22} aria-hidden="true" /> },
};

function Preview({ asset }: { asset: Asset }) {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const source = asset.objectUrl || asset.dataUrl;
  const pictured = !!source && (asset.kind === "image" || asset.kind === "floorplan" || (asset.kind === "panorama" && !isVideoPanorama(asset)));
  const picture = useCardPicture(pictured ? source : undefined, element);
  const video = !!source && (asset.kind === "video" || isVideoPanorama(asset));
  const fixed = KIND_PREVIEW[asset.kind];
  return (
    <div className="asset-preview" ref={setElement}>
      {asset.kind === "object" && source ? (
        <ModelAssetViewer compact source={source} name={asset.name} className="asset-model-view" />
      ) : picture ? (
        <img src={picture} alt="" loading="lazy" />
      ) : video ? (
        <video src={source} muted playsInline preload="metadata" aria-hidden="true" />
      ) : source && fixed.icon ? (
        <span className="asset-preview-text">
          {fixed.icon}
          {fixed.text}
        </span>
      ) : (
        <span className="asset-preview-text">
          {pictured ? <ImageIcon size={22} aria-hidden="true" /> : <Box size={22} aria-hidden="true" />}
          {pictured ? "" : fixed.text}
        </span>
      )}
      <span className="asset-kind">{asset.kind}</span>
    </div>
  );
}

const AssetCard = memo(function AssetCard({ asset, usage, activeSceneName, current }: { asset: Asset; usage: AssetUsage; activeSceneName?: string; current: boolean }) {
  const services = useServices();
  const [draft, setDraft] = useState<string | null>(null);
  const inUse = usageTotal(usage) > 0;
  const canUse = !!activeSceneName && asset.kind === "panorama" && !current;
  const useIt = () => canUse && assetActions.useInActiveScene(services, asset.id);
  const removeIt = () => !inUse && void assetActions.remove(services, asset.id);
  return (
    <li
      className="asset-card"
      onContextMenu={(event) =>
        openContextMenu(event, [
          { label: current ? "Current scene image" : "Use in active scene", icon: <ImageIcon size={15} aria-hidden="true" />, action: useIt, disabled: !canUse },
          { label: inUse ? "In use - can't delete" : "Delete asset", icon: <Trash2 size={15} aria-hidden="true" />, action: removeIt, tone: "danger", disabled: inUse },
        ])
      }
    >
      <Preview asset={asset} />
      <div className="asset-body">
        <input
          className="asset-name"
          aria-label={`Asset name for ${asset.name}`}
          title={asset.name}
          value={draft ?? asset.name}
          onChange={(event) => setDraft(event.target.value)}
          onBlur={(event) => {
            assetActions.rename(services, asset.id, event.target.value);
            setDraft(null);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
          }}
        />
        <p className="asset-meta">
          {sizeText(asset)} · {usageText(usage)}
        </p>
        <div className="asset-actions">
          {current ? (
            <button type="button" className="button small active" aria-label={`${asset.name} is the current scene image`} title="Current scene image" aria-pressed="true">
              <ImageIcon size={15} aria-hidden="true" />
              Current scene image
            </button>
          ) : (
            <button type="button" className="icon-button" title="Use in active scene" aria-label={`Use ${asset.name} in active scene`} disabled={!canUse} onClick={useIt}>
              <ImageIcon size={16} aria-hidden="true" />
            </button>
          )}
          <button
            type="button"
            className="icon-button danger"
            aria-label={`Delete ${asset.name}`}
            title={inUse ? "This asset is in use" : "Delete unused asset"}
            disabled={inUse}
            onClick={removeIt}
          >
            <Trash2 size={15} aria-hidden="true" />
          </button>
        </div>
      </div>
    </li>
  );
});
