import { defaultViewer, effectiveStartScene, fontStackFor, type TourProject } from "../../../../model";
import { assetSource } from "../../explorer/queries";
import { previewButtonDots } from "../operations";
import { DEFAULT_ACCENT, FONT_STYLES } from "../tables";
import { RadioRow, Select, SettingRow, SwitchRow } from "./controls";
import { useSettings } from "./useSettings";

export function previewBackground(project: TourProject): string | undefined {
  const scene = effectiveStartScene(project);
  return assetSource(project.assets.find((asset) => asset.id === scene?.panoramaAssetId));
}

export function LookPreview({ project }: { project: TourProject }) {
  const viewer = { ...defaultViewer(), ...project.viewer };
  const accent = project.theme.accentColor || DEFAULT_ACCENT;
  const scene = effectiveStartScene(project);
  const logo = assetSource(project.assets.find((asset) => asset.id === project.theme.logoAssetId));
  const background = previewBackground(project);
  const bottomTitle = viewer.sceneTitle === "bottom";
  const dots = previewButtonDots(project);
  return (
    <figure
      className={`tour-look-preview tone-${viewer.defaultTheme}`}
      aria-label="Tour preview"
      role="img"
      style={{ ["--preview-accent" as string]: accent, fontFamily: fontStackFor(viewer.fontStyle), backgroundImage: background ? `url("${background}")` : undefined }}
    >
      <div className="look-header">
        {logo && viewer.logoPosition === "header" && <img className="look-logo" src={logo} alt="" />}
        {viewer.showTitle && (
          <div className="look-titles">
            <span className="look-title">{project.name || "Tour title"}</span>
            {!bottomTitle && <span className="look-scene">{scene?.name || "Scene name"}</span>}
          </div>
        )}
        <span className="look-dots">
          {Array.from({ length: dots }, (_, index) => (
            <span key={index} className="look-dot" />
          ))}
        </span>
      </div>
      <span className="look-hotspot" />
      {bottomTitle && <span className="look-bottom-title">{scene?.name || "Scene name"}</span>}
      {viewer.sceneMenu && project.scenes.length >= 2 && (
        <div className="look-strip">
          {project.scenes.slice(0, 3).map((item, index) => (
            <span key={item.id} className={`look-chip${index === 0 ? " active" : ""}`}>
              {item.name}
            </span>
          ))}
        </div>
      )}
      {logo && viewer.logoPosition === "bottom-right" && <img className="look-logo corner" src={logo} alt="" />}
    </figure>
  );
}

export function LookSection() {
  const { project, set } = useSettings();
  const viewer = { ...defaultViewer(), ...project.viewer };
  const images = project.assets.filter((asset) => asset.kind === "image");
  const colors = [
    { key: "accentColor", label: "Accent color", caption: "Accent" },
    { key: "primaryColor", label: "Primary color", caption: "Primary" },
    { key: "secondaryColor", label: "Secondary color", caption: "Secondary" },
  ] as const;
  return (
    <>
      <SettingRow
        title="Logo"
        description={images.length === 0 ? "Add your logo on the Assets page (Add media) to choose it here." : "Shown in the tour, and on the welcome page unless you pick another there."}
      >
        <Select
          label="Logo"
          disabled={images.length === 0}
          value={project.theme.logoAssetId ?? ""}
          options={[{ value: "", label: "No logo" }, ...images.map((asset) => ({ value: asset.id, label: asset.name }))]}
          onChange={(value) => set("theme", "logoAssetId", value || undefined)}
        />
      </SettingRow>
      {project.theme.logoAssetId && (
        <SettingRow title="Logo position">
          <Select
            label="Logo position"
            value={viewer.logoPosition}
            options={[
              { value: "header", label: "Next to the tour title" },
              { value: "bottom-right", label: "Bottom-right corner" },
            ]}
            onChange={(value) => set("viewer", "logoPosition", value)}
          />
        </SettingRow>
      )}
      <SettingRow title="Colors" description="The accent color is used for highlights, the active scene and buttons." stacked>
        <div className="color-row">
          {colors.map((color) => (
            <label key={color.key} className="color-field">
              <input
                type="color"
                aria-label={color.label}
                value={project.theme[color.key]}
                onChange={(event) => set("theme", color.key, event.currentTarget.value, true)}
              />
              <span>{color.caption}</span>
            </label>
          ))}
        </div>
      </SettingRow>
      <SettingRow title="Font" stacked>
        <RadioRow
          label="Font style"
          value={viewer.fontStyle}
          choices={FONT_STYLES.map((font) => ({ value: font.id, label: font.label, style: { fontFamily: font.stack } }))}
          onChange={(value) => set("viewer", "fontStyle", value)}
        />
      </SettingRow>
      <SettingRow title="Light or dark" description="How the tour looks on a first visit - visitors can still switch.">
        <RadioRow
          label="Look on first visit"
          value={viewer.defaultTheme}
          choices={[
            { value: "dark", label: "Dark" },
            { value: "light", label: "Light" },
          ]}
          onChange={(value) => set("viewer", "defaultTheme", value)}
        />
      </SettingRow>
      <SettingRow title="Scene name" description="Small under the title, or large at the bottom centre of the view.">
        <Select
          label="Scene name position"
          value={viewer.sceneTitle ?? "header"}
          options={[
            { value: "header", label: "Under the tour title" },
            { value: "bottom", label: "Large at the bottom" },
          ]}
          onChange={(value) => set("viewer", "sceneTitle", value)}
        />
      </SettingRow>
      <SwitchRow title="Title bar" description="Tour title and the current scene name at the top." checked={viewer.showTitle} onChange={(on) => set("viewer", "showTitle", on)} />
    </>
  );
}
