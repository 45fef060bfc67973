// The Content (or Sign) tab of an info hotspot or landmark: text, 3D view, picture, link, popup size.
import { ImagePlus, TriangleAlert } from "lucide-react";
import { hotspotShape, type Hotspot, type TourProject } from "../../../model";
import { assetSource } from "../explorer/queries";
import { IMAGE_ACCEPT } from "../hotspots/imageUpload";
import { optionUpdate } from "../hotspots/operations";
import { useServices } from "../shell/EditorContext";
import { calloutUpdate, checkLinkAddress, infoUpdate, MESSAGES } from "./operations";
import { FieldRow, Group, PopupSize, UploadButton, useContentEdit } from "./parts";
import { RichTextField } from "./RichTextField";
import { attachModelFile, OBJECT_ACCEPT, uploadPicture } from "./uploads";

export const TEMPLATES: readonly { label: string; text: string }[] = [
  { label: "Safety", text: "Visitors must follow posted safety instructions before entering this area." },
  { label: "Equipment", text: "This point highlights key equipment, its purpose, and what visitors should notice." },
  { label: "Process", text: "This step shows how the workflow moves through this part of the facility." },
  { label: "Access", text: "Access is limited to authorized personnel. Check in before proceeding." },
];

export const INFO_PLACEHOLDER = "What should visitors know here?\nUse **bold**, - bullet lists and [links](https://example.com)";

export function InfoContent({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const services = useServices();
  const edit = useContentEdit(hotspot);
  const landmark = hotspotShape(hotspot) === "landmark";
  const objects = project.assets.filter((asset) => asset.kind === "object");
  const info = (fields: Parameters<typeof infoUpdate>[1], merge?: string) => edit((h) => infoUpdate(h, fields), MESSAGES.info, merge);
  const link = checkLinkAddress(hotspot.linkUrl);
  const objectMissing = !!hotspot.objectAssetId && !objects.some((asset) => asset.id === hotspot.objectAssetId);
  return (
    <div className="content-editor info-content">
      {landmark && (
        <>
          <FieldRow label="Second line">
            <input
              aria-label="Landmark second line"
              maxLength={80}
              placeholder="e.g. 15 min drive"
              value={hotspot.callout?.subtitle ?? ""}
              onChange={(event) => {
                const result = calloutUpdate(hotspot, { subtitle: event.target.value });
                edit((h) => calloutUpdate(h, { subtitle: event.target.value }).hotspot, result.message, "callout-subtitle");
              }}
            />
          </FieldRow>
          <div className="content-heading">
            <h3>When clicked</h3>
            <p className="prop-hint">optional - leave empty for a sign with no action</p>
          </div>
        </>
      )}
      <Group title="Text">
        <RichTextField
          id={`description-${hotspot.id}`}
          value={hotspot.description ?? ""}
          placeholder={INFO_PLACEHOLDER}
          onType={(text) => info({ description: text }, "description")}
          onFormat={(text) => info({ description: text })}
        />
      </Group>
      <div className="content-row">
        <FieldRow label="Optional 3D view" className="grow">
          <select value={objectMissing ? "__missing" : (hotspot.objectAssetId ?? "")} onChange={(event) => info({ objectAssetId: event.target.value || undefined })}>
            <option value="">No 3D view</option>
            {objectMissing && (
              <option value="__missing" disabled>
                3D model unavailable
              </option>
            )}
            {objects.map((asset) => (
              <option key={asset.id} value={asset.id}>
                {asset.name}
              </option>
            ))}
          </select>
        </FieldRow>
        <UploadButton label="Upload 3D model" accept={OBJECT_ACCEPT} input="attach-model" onFile={(file) => void attachModelFile(services, hotspot.id, file)} />
      </div>
      <div className="template-row" role="group" aria-label="Description templates">
        {TEMPLATES.map((template) => (
          <button key={template.label} type="button" className="button small" title={template.text} onClick={() => info({ description: template.text })}>
            {template.label}
          </button>
        ))}
      </div>
      <Group title="Picture" note="optional - shown above the text">
        <PictureField project={project} hotspot={hotspot} />
      </Group>
      <Group title="Website link" note="optional">
        <FieldRow label="Address">
          <input
            type="text"
            inputMode="url"
            placeholder="example.com"
            value={hotspot.linkUrl ?? ""}
            aria-describedby={link.state !== "empty" ? `link-check-${hotspot.id}` : undefined}
            onChange={(event) => info({ linkUrl: event.target.value }, "link-url")}
          />
        </FieldRow>
        {link.state === "invalid" && (
          <p className="content-warning" id={`link-check-${hotspot.id}`} role="status">
            <TriangleAlert size={14} aria-hidden="true" />
            Use a web address (example.com), an email (mailto:...) or a phone number (tel:...)
          </p>
        )}
        {link.state === "ok" && link.hint && (
          <p className="prop-hint" id={`link-check-${hotspot.id}`}>
            {link.hint}
          </p>
        )}
        <FieldRow label="Button text">
          <input type="text" value={hotspot.linkLabel ?? ""} onChange={(event) => info({ linkLabel: event.target.value }, "link-label")} />
        </FieldRow>
        <label className="check-row">
          <input type="checkbox" checked={!!hotspot.linkOpensDirectly} onChange={(event) => info({ linkOpensDirectly: event.target.checked })} />
          Open the website straight away when visitors click (no popup)
        </label>
      </Group>
      {!hotspot.linkOpensDirectly && <PopupSize value={hotspot.popupSize} onChoose={(size) => edit((h) => optionUpdate(h, { popupSize: size }), MESSAGES.options)} />}
    </div>
  );
}

function PictureField({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const services = useServices();
  const edit = useContentEdit(hotspot);
  const images = project.assets.filter((asset) => asset.kind === "image");
  const chosen = images.find((asset) => asset.id === hotspot.imageAssetId);
  const source = chosen ? assetSource(chosen) : undefined;
  return (
    <div className="picture-field">
      <span className="picture-thumb" aria-hidden="true">
        {source ? <img src={source} alt="" /> : <ImagePlus size={18} />}
      </span>
      <select
        aria-label="Picture"
        value={chosen ? chosen.id : ""}
        onChange={(event) => edit((h) => optionUpdate(h, { imageAssetId: event.target.value || undefined }), MESSAGES.options)}
      >
        <option value="">No picture</option>
        {images.map((asset) => (
          <option key={asset.id} value={asset.id}>
            {asset.name}
          </option>
        ))}
      </select>
      <UploadButton label="Upload" accept={IMAGE_ACCEPT} input="popup-picture" onFile={(file) => void uploadPicture(services, hotspot.id, "picture", file)} />
    </div>
  );
}
