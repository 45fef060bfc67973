// The Content tab of a media hotspot: what it shows, its words, its gallery and playback options.
import { ArrowDown, ArrowUp, Trash2 } from "lucide-react";
import { isMediaHotspotType, type Asset, type GalleryItem, type Hotspot, type TourProject } from "../../../model";
import { assetSource } from "../explorer/queries";
import { IMAGE_ACCEPT } from "../hotspots/imageUpload";
import { optionUpdate } from "../hotspots/operations";
import { useServices } from "../shell/EditorContext";
import { MediaStage } from "./MediaStage";
import {
  addableGalleryAssets,
  appendGalleryItem,
  captionGalleryItem,
  galleryHint,
  MESSAGES,
  mediaUpdate,
  moveGalleryItem,
  removeGalleryItem,
} from "./operations";
import { FieldRow, Group, PopupSize, Switch, UploadButton, useContentEdit } from "./parts";
import { RichTextField } from "./RichTextField";
import { uploadPicture } from "./uploads";

export function MediaContent({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const edit = useContentEdit(hotspot);
  const type = hotspot.type;
  if (!isMediaHotspotType(type)) return null;
  const assets = project.assets.filter((asset) => asset.kind === type);
  const asset = assets.find((candidate) => candidate.id === hotspot.assetId);
  const media = (fields: Parameters<typeof mediaUpdate>[1], merge?: string) => edit((h) => mediaUpdate(h, fields), MESSAGES.media, merge);
  const options = (fields: Record<string, unknown>, merge?: string) => edit((h) => optionUpdate(h, fields), MESSAGES.options, merge);
  const onWallVideo = type === "video" && !!hotspot.onWall;
  return (
    <div className="content-editor media-content">
      <MediaStage className={`media-preview ${type}`} type={type} asset={asset} title={hotspot.title || hotspot.label} compact />
      <FieldRow label="Title">
        <input type="text" value={hotspot.title ?? hotspot.label} onChange={(event) => media({ title: event.target.value }, "title")} />
      </FieldRow>
      <Group title="Description">
        <RichTextField
          id={`description-${hotspot.id}`}
          value={hotspot.description ?? ""}
          placeholder="Why this matters to visitors"
          onType={(text) => media({ description: text }, "description")}
          onFormat={(text) => media({ description: text })}
        />
      </Group>
      <FieldRow label="Asset">
        <select value={asset ? asset.id : ""} onChange={(event) => event.target.value && media({ assetId: event.target.value })}>
          {!asset && (
            <option value="" disabled>
              Media unavailable
            </option>
          )}
          {assets.map((candidate) => (
            <option key={candidate.id} value={candidate.id}>
              {candidate.name}
            </option>
          ))}
        </select>
      </FieldRow>
      {type === "image" && <Gallery project={project} hotspot={hotspot} main={asset} />}
      {type === "video" && (
        <Group title="Playback">
          <Switch label="Show on the wall" hint="Plays flat in the scene at the hotspot - like on a TV in the photo" checked={!!hotspot.onWall} onChange={(on) => options({ onWall: on || undefined })} />
          <Switch
            label="Play automatically"
            hint={hotspot.onWall ? "Starts when the scene opens" : "Starts when the popup opens"}
            checked={!!hotspot.autoplay}
            onChange={(on) => options({ autoplay: on || undefined })}
          />
          <Switch label="Loop" checked={!!hotspot.loop} onChange={(on) => options({ loop: on || undefined })} />
          <Switch label="Start muted" hint="Visitors can turn the sound on" checked={!!hotspot.muted} onChange={(on) => options({ muted: on || undefined })} />
        </Group>
      )}
      {type === "audio" && (
        <Group title="Playback">
          <Switch label="Play when the scene opens" hint="Like a guide's voice - starts when visitors arrive" checked={!!hotspot.autoplay} onChange={(on) => options({ autoplay: on || undefined })} />
          <Switch label="Loop" hint="Good for ambience: water, machines, birds" checked={!!hotspot.loop} onChange={(on) => options({ loop: on || undefined })} />
          <Switch label="Directional sound" hint="Louder when visitors face the hotspot - great in VR" checked={!!hotspot.directional} onChange={(on) => options({ directional: on || undefined })} />
        </Group>
      )}
      {type === "document" && (
        <Group title="Document">
          <FieldRow label="Open at page" slider>
            <input
              type="number"
              min={1}
              step={1}
              value={hotspot.startPage ?? 1}
              onChange={(event) => event.target.value !== "" && options({ startPage: Number(event.target.value) }, "start-page")}
            />
          </FieldRow>
        </Group>
      )}
      {type === "object" && (
        <Group title="3D view">
          <Switch
            label="Turn slowly"
            hint="Until the visitor turns it themselves"
            checked={hotspot.autoRotate !== false}
            onChange={(on) => options({ autoRotate: on ? undefined : false })}
          />
        </Group>
      )}
      {!onWallVideo && <PopupSize value={hotspot.popupSize} onChoose={(size) => options({ popupSize: size })} />}
    </div>
  );
}

function Gallery({ project, hotspot, main }: { project: TourProject; hotspot: Hotspot; main: Asset | undefined }) {
  const services = useServices();
  const edit = useContentEdit(hotspot);
  const gallery = hotspot.gallery ?? [];
  const write = (next: GalleryItem[], merge?: string) => edit((h) => optionUpdate(h, { gallery: next }), MESSAGES.options, merge);
  const byId = (id: string) => project.assets.find((asset) => asset.id === id);
  const addable = addableGalleryAssets(project.assets, hotspot);
  return (
    <Group title="Gallery" note="more pictures, with captions">
      <ol className="gallery-list">
        <li className="gallery-item">
          <GalleryThumb asset={main} number={1} />
          <input
            type="text"
            aria-label="Caption for picture 1"
            maxLength={160}
            placeholder="Caption (optional)"
            value={hotspot.caption ?? ""}
            onChange={(event) => edit((h) => optionUpdate(h, { caption: event.target.value }), MESSAGES.options, "caption")}
          />
        </li>
        {gallery.map((item, index) => (
          <li key={`${item.assetId}-${index}`} className="gallery-item">
            <GalleryThumb asset={byId(item.assetId)} number={index + 2} />
            <input
              type="text"
              aria-label={`Caption for picture ${index + 2}`}
              maxLength={160}
              placeholder="Caption (optional)"
              value={item.caption ?? ""}
              onChange={(event) => write(captionGalleryItem(gallery, index, event.target.value), `gallery-caption-${index}`)}
            />
            <span className="gallery-actions">
              <button type="button" className="icon-button" aria-label="Move up" title="Move up" disabled={index === 0} onClick={() => write(moveGalleryItem(gallery, index, -1))}>
                <ArrowUp size={14} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="icon-button"
                aria-label="Move down"
                title="Move down"
                disabled={index === gallery.length - 1}
                onClick={() => write(moveGalleryItem(gallery, index, 1))}
              >
                <ArrowDown size={14} aria-hidden="true" />
              </button>
              <button type="button" className="icon-button danger" aria-label="Remove picture" title="Remove" onClick={() => write(removeGalleryItem(gallery, index))}>
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </span>
          </li>
        ))}
      </ol>
      <div className="content-row">
        <select
          aria-label="Add a picture"
          className="grow"
          value=""
          onChange={(event) => event.target.value && write(appendGalleryItem(gallery, event.target.value))}
        >
          <option value="">+ Add a picture from Assets</option>
          {addable.map((asset) => (
            <option key={asset.id} value={asset.id}>
              {asset.name}
            </option>
          ))}
        </select>
        <UploadButton label="Upload" accept={IMAGE_ACCEPT} input="gallery-picture" onFile={(file) => void uploadPicture(services, hotspot.id, "gallery", file)} />
      </div>
      <p className="prop-hint">{galleryHint(gallery)}</p>
    </Group>
  );
}

function GalleryThumb({ asset, number }: { asset: Asset | undefined; number: number }) {
  const source = asset ? assetSource(asset) : undefined;
  return (
    <span className="gallery-thumb" aria-hidden="true">
      {source ? <img src={source} alt="" /> : null}
      <span className="gallery-number">{number}</span>
    </span>
  );
}
