import { Check, CircleAlert, FileText, Globe, Home, Images, Mail, MapPin, MessageCircle, Phone, Plus, Upload, type LucideIcon } from "lucide-react";
import { useRef } from "react";
import { defaultContact, type Contact, type TourProject } from "../../../../model";
import { assetSource } from "../../explorer/queries";
import { HiddenFileInput } from "../../shell/ui/HiddenFileInput";
import { CONTACT_FIELDS, contactFieldState, isPdfAsset, toggledGallery, visitorContactButtons, visitorsSeeText } from "../operations";
import { DEFAULT_ACCENT } from "../tables";
import { RadioRow, Select, SettingRow, SwitchRow, TextField } from "./controls";
import { previewBackground } from "./LookSection";
import { useSettings } from "./useSettings";

const ICONS: Record<string, LucideIcon> = {
  home: Home,
  phone: Phone,
  whatsapp: MessageCircle,
  email: Mail,
  location: MapPin,
  website: Globe,
  gallery: Images,
  brochure: FileText,
};

export function ContactPreview({ project }: { project: TourProject }) {
  const contact = project.viewer?.contact;
  const buttons = visitorContactButtons(project);
  const background = previewBackground(project);
  const on = !!contact?.enabled;
  return (
    <div className="contact-preview-wrap">
      <figure
        className="contact-preview"
        aria-label="Contact bar preview"
        role="img"
        style={{ ["--preview-accent" as string]: project.theme.accentColor || DEFAULT_ACCENT, backgroundImage: background ? `url("${background}")` : undefined }}
      >
        {on && buttons.length > 0 ? (
          <div className={`contact-rail side-${contact?.side ?? "right"}`}>
            {buttons.map((button, index) => {
              const Icon = ICONS[button.key];
              return (
                <span key={button.key} className={`contact-rail-button${index === 0 ? " hovered" : ""}`}>
                  <Icon size={15} aria-hidden="true" />
                  {index === 0 && <span className="contact-rail-label">{button.label}</span>}
                </span>
              );
            })}
          </div>
        ) : (
          <span className="contact-preview-empty">{on ? "Fill in a button to see it here" : "Contact bar is off"}</span>
        )}
      </figure>
      <p className="preview-caption">{visitorsSeeText(project)}</p>
    </div>
  );
}

type Purpose = "gallery" | "brochure";

export function ContactSection() {
  const { project, setContact, importFiles, services } = useSettings();
  const contact: Contact = { ...defaultContact(), ...project.viewer?.contact };
  const images = project.assets.filter((asset) => asset.kind === "image");
  const pdfs = project.assets.filter(isPdfAsset);
  const gallery = contact.galleryAssetIds ?? [];
  const chooser = useRef<HTMLInputElement>(null);
  const purpose = useRef<Purpose>("gallery");

  const choose = (next: Purpose) => {
    purpose.current = next;
    const input = chooser.current;
    if (!input) return;
    input.multiple = next === "gallery";
    input.accept = next === "gallery" ? "image/jpeg,image/png,image/webp,image/gif" : ".pdf,application/pdf";
    input.click();
  };

  const onFiles = (chosen: File[]) => {
    if (chosen.length === 0) return;
    if (purpose.current === "gallery") {
      const pictures = chosen.filter((file) => file.type.startsWith("image/"));
      if (pictures.length === 0) return services.notifier.notify("Choose picture files (JPG, PNG, WebP)", "danger");
      void importFiles(pictures, "image", "image/jpeg", "pictures", "Could not import the file", (next, assets) => {
        const current = { ...defaultContact(), ...next.viewer?.contact };
        const galleryAssetIds = [...(current.galleryAssetIds ?? []), ...assets.map((asset) => asset.id)];
        return {
          project: { ...next, viewer: { ...next.viewer, contact: { ...current, galleryAssetIds } } },
          message: `Added ${assets.length} ${assets.length === 1 ? "picture" : "pictures"} to the contact gallery`,
        };
      });
      return;
    }
    const pdf = chosen.find((file) => file.type.toLowerCase().includes("pdf") || /\.pdf$/i.test(file.name));
    if (!pdf) return services.notifier.notify("Choose a PDF file", "danger");
    void importFiles([pdf], "document", "application/pdf", "brochure", "Could not import the file", (next, [asset]) => ({
      project: { ...next, viewer: { ...next.viewer, contact: { ...defaultContact(), ...next.viewer?.contact, brochureAssetId: asset.id } } },
      message: `Added brochure ${pdf.name}`,
    }));
  };

  return (
    <>
      <SwitchRow
        title="Contact bar"
        description="A slim bar of buttons on the side of the tour. Buttons you leave empty don't show."
        checked={contact.enabled}
        onChange={(on) => setContact("enabled", on)}
      />
      <div className={`contact-body${contact.enabled ? "" : " is-off"}`} aria-disabled={!contact.enabled || undefined}>
        <SettingRow title="Side" description="Which edge of the screen the bar sits on.">
          <RadioRow
            label="Contact bar side"
            value={contact.side}
            choices={[
              { value: "left", label: "Left" },
              { value: "right", label: "Right" },
            ]}
            onChange={(value) => setContact("side", value)}
          />
        </SettingRow>
        <SwitchRow title="Home button" description="Takes visitors back to the start scene." checked={contact.home} onChange={(on) => setContact("home", on)} />
        <div className="contact-fields">
          {CONTACT_FIELDS.map((field) => {
            const Icon = ICONS[field.key];
            const state = contactFieldState(contact, field.key);
            const noteId = `contact-${field.key}-note`;
            return (
              <div key={field.key} className={`contact-field state-${state}`}>
                <label className="contact-field-label">
                  <Icon size={15} aria-hidden="true" />
                  <strong>{field.label}</strong>
                  {state === "ready" && (
                    <span className="ready-mark" aria-label="Ready" role="img">
                      <Check size={14} aria-hidden="true" />
                    </span>
                  )}
                </label>
                <TextField
                  label={field.label}
                  value={contact[field.key] ?? ""}
                  placeholder={field.placeholder}
                  invalid={state === "invalid"}
                  describedBy={noteId}
                  onChange={(text) => setContact(field.key, text, true)}
                />
                <p className={state === "invalid" ? "field-problem" : "field-hint"} id={noteId}>
                  {state === "invalid" && <CircleAlert size={14} aria-hidden="true" />} {state === "invalid" ? field.problem : field.hint}
                </p>
                {field.key === "whatsapp" && (contact.whatsapp ?? "") !== "" && (
                  <TextField
                    label="WhatsApp first message"
                    placeholder="First message (optional), e.g. Hi, I saw your virtual tour"
                    value={contact.whatsappMessage ?? ""}
                    onChange={(text) => setContact("whatsappMessage", text, true)}
                  />
                )}
              </div>
            );
          })}
        </div>
        <SettingRow
          title="Gallery"
          stacked
          description={
            gallery.length > 0
              ? `${gallery.length} ${gallery.length === 1 ? "picture" : "pictures"} in the slideshow, in the order you picked them.`
              : "Pick pictures to show as a slideshow."
          }
        >
          <div className="gallery-grid">
            {images.map((asset) => {
              const position = gallery.indexOf(asset.id);
              const chosen = position >= 0;
              return (
                <button
                  key={asset.id}
                  type="button"
                  className={`gallery-tile${chosen ? " chosen" : ""}`}
                  aria-pressed={chosen}
                  aria-label={`${chosen ? "Remove" : "Add"} ${asset.name}`}
                  onClick={() => setContact("galleryAssetIds", toggledGallery(contact.galleryAssetIds, asset.id))}
                >
                  {assetSource(asset) ? <img src={assetSource(asset)} alt="" /> : <Images size={20} aria-hidden="true" />}
                  {chosen && <span className="gallery-number">{position + 1}</span>}
                </button>
              );
            })}
            <button type="button" className="gallery-tile add" onClick={() => choose("gallery")}>
              <Plus size={18} aria-hidden="true" />
              <span>Add pictures</span>
            </button>
          </div>
        </SettingRow>
        <SettingRow title="Brochure" description="A PDF that opens inside the tour, with a full-screen button.">
          <div className="button-row">
            <Select
              label="Brochure"
              value={contact.brochureAssetId ?? ""}
              options={[{ value: "", label: "None" }, ...pdfs.map((asset) => ({ value: asset.id, label: asset.name }))]}
              onChange={(value) => setContact("brochureAssetId", value || undefined)}
            />
            <button type="button" className="button" onClick={() => choose("brochure")}>
              <Upload size={15} aria-hidden="true" /> Import PDF
            </button>
          </div>
        </SettingRow>
      </div>
      <HiddenFileInput ref={chooser} input="contact-files" onFiles={onFiles} />
    </>
  );
}
