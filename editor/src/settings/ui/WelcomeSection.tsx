import { useEffect, useState } from "react";
import { WELCOME_THEMES, isVideoPanorama, type TourProject } from "../../../../model";
import { assetSource } from "../../explorer/queries";
import { guidedTourPlayable, isPlanetStyle, welcomePreviewValues } from "../operations";
import { planetPicture } from "../planet";
import { WELCOME_LAYOUTS, welcomeStyle } from "../tables";
import { RadioRow, Select, SettingRow, SwitchRow, TextField } from "./controls";
import { useSettings } from "./useSettings";

function usePlanet(url: string | undefined, zoom: number, wanted: boolean): string | null {
  const [picture, setPicture] = useState<{ key: string; url: string } | null>(null);
  const key = `${zoom}|${url}`;
  useEffect(() => {
    if (!wanted || !url) return;
    let live = true;
    planetPicture(url, zoom).then(
      (result) => live && setPicture({ key, url: result }),
      () => live && setPicture(null),
    );
    return () => {
      live = false;
    };
  }, [url, zoom, wanted, key]);
  return wanted && picture?.key === key ? picture.url : null;
}

export function WelcomePreview({ project }: { project: TourProject }) {
  const values = welcomePreviewValues(project);
  const background = assetSource(project.assets.find((asset) => asset.id === values.backgroundAssetId));
  const logo = assetSource(project.assets.find((asset) => asset.id === values.logoAssetId));
  const planet = usePlanet(background, values.zoom, values.planet);
  return (
    <figure
      className={values.classes.join(" ")}
      aria-label="Welcome page preview"
      role="img"
      style={{
        ["--welcome-accent" as string]: values.accent,
        ["--welcome-accent-text" as string]: values.accentText,
        ["--welcome-primary" as string]: values.primary,
        ["--welcome-darkness" as string]: String(values.darkness),
        ["--welcome-blur" as string]: `${values.blurPx}px`,
      }}
    >
      {!values.planet && background && <span className="welcome-backdrop" style={{ backgroundImage: `url("${background}")` }} />}
      {values.planet && planet && <img className="welcome-planet" src={planet} alt="" />}
      <span className="welcome-scrim" />
      {values.softEdge && <span className="welcome-soft-edge" />}
      <div className="welcome-content">
        {logo && <img className="welcome-logo" src={logo} alt="" />}
        {values.eyebrow && <span className="welcome-eyebrow">{values.eyebrow}</span>}
        {values.highlight && <span className="welcome-highlight">{values.highlight}</span>}
        <span className="welcome-title">{values.title}</span>
        {values.subtitle && <span className="welcome-subtitle">{values.subtitle}</span>}
        <span className="welcome-buttons">
          <span className={`welcome-enter${project.welcomePage.themeId === "showcase" ? " ring" : ""}`}>
            {project.welcomePage.themeId === "showcase" && <span className="welcome-ring">▶</span>}
            {values.buttonText}
          </span>
          {values.guidedButton && <span className="welcome-guided">▶ Watch the guided tour</span>}
        </span>
      </div>
    </figure>
  );
}

export function WelcomeSection() {
  const { project, set } = useSettings();
  const welcome = project.welcomePage;
  const style = welcomeStyle(welcome.themeId);
  const planet = isPlanetStyle(style.id);
  const w = (key: string, value: unknown, merge = false) => set("welcomePage", key, value, merge);
  const pictures = project.assets.filter((asset) => asset.kind === "image" || asset.kind === "panorama");
  const stillPanoramas = project.assets.filter((asset) => asset.kind === "panorama" && !isVideoPanorama(asset));
  const logoShows = welcome.logoAssetId !== "none" && !!(welcome.logoAssetId || project.theme.logoAssetId);
  const text = (key: "eyebrow" | "highlight" | "title" | "subtitle" | "buttonLabel", value: string) =>
    w(key, value === "" && key !== "title" && key !== "subtitle" && key !== "buttonLabel" ? undefined : value, true);
  return (
    <>
      <SwitchRow
        title="Welcome page"
        description="An intro screen with a title and an Enter button, over your opening scene."
        checked={welcome.enabled}
        onChange={(on) => w("enabled", on)}
      />
      {welcome.enabled && (
        <>
          <SettingRow title="Style" stacked>
            <RadioRow
              label="Welcome page theme"
              className="welcome-style-list"
              value={style.id}
              choices={WELCOME_THEMES.map((item) => ({
                value: item.id,
                name: item.label,
                label: (
                  <>
                    <span className={`welcome-sample sample-${item.id}`} aria-hidden="true" />
                    <strong>{item.label}</strong>
                    <span className="welcome-style-description">{item.description}</span>
                  </>
                ),
              }))}
              onChange={(value) => w("themeId", value)}
            />
          </SettingRow>
          <SettingRow title="Layout">
            <RadioRow
              label="Welcome layout"
              value={welcome.layout ?? "center"}
              choices={WELCOME_LAYOUTS.map((layout) => ({ value: layout.id, label: layout.label }))}
              onChange={(value) => w("layout", value)}
            />
          </SettingRow>
          <SettingRow title="Background blur" description="Soft focus behind the text.">
            <span className="slider">
              <input type="range" aria-label="Background blur" min={0} max={12} step={1} value={welcome.blur ?? 0} onChange={(e) => w("blur", Number(e.currentTarget.value), true)} />
              <output>{welcome.blur ?? 0}</output>
            </span>
          </SettingRow>
          <SettingRow title="Background darkness" description="How much the background is covered behind the text.">
            <span className="slider">
              <input
                type="range"
                aria-label="Background darkness"
                min={0}
                max={90}
                step={5}
                value={welcome.overlay ?? style.overlay}
                onChange={(e) => w("overlay", Number(e.currentTarget.value), true)}
              />
              <output>{welcome.overlay ?? style.overlay}%</output>
            </span>
          </SettingRow>
          {(!welcome.backgroundAssetId || planet) && (
            <SwitchRow
              title={planet ? "Turning globe" : "Turning scene"}
              description="Slowly turns behind the welcome page."
              checked={welcome.rotateBackground !== false}
              onChange={(on) => w("rotateBackground", on)}
            />
          )}
          {guidedTourPlayable(project) && (
            <SwitchRow
              title="Guided tour button"
              description="Adds a Watch the guided tour button next to Enter."
              checked={welcome.guidedTourButton !== false}
              onChange={(on) => w("guidedTourButton", on)}
            />
          )}
          <SettingRow title="Small line above" description="A brand or place name, in spaced capitals.">
            <TextField label="Welcome small line" placeholder="Optional - e.g. Orbisk Studio" value={welcome.eyebrow ?? ""} onChange={(v) => text("eyebrow", v)} />
          </SettingRow>
          <SettingRow title="Highlighted line" description="Shown in your accent colour, just above the title.">
            <TextField label="Welcome highlighted line" placeholder="Optional - e.g. Interactive 360°" value={welcome.highlight ?? ""} onChange={(v) => text("highlight", v)} />
          </SettingRow>
          <SettingRow title="Title">
            <TextField label="Welcome title" placeholder={project.name} value={welcome.title ?? ""} onChange={(v) => text("title", v)} />
          </SettingRow>
          <SettingRow title="Subtitle">
            <TextField label="Welcome subtitle" placeholder="Optional" value={welcome.subtitle ?? ""} onChange={(v) => text("subtitle", v)} />
          </SettingRow>
          <SettingRow title="Button text">
            <TextField label="Welcome button text" value={welcome.buttonLabel ?? ""} onChange={(v) => text("buttonLabel", v)} />
          </SettingRow>
          <SettingRow title="Logo">
            <Select
              label="Welcome logo"
              value={welcome.logoAssetId ?? ""}
              options={[
                { value: "", label: "Same as the tour logo" },
                { value: "none", label: "No logo" },
                ...pictures.map((asset) => ({ value: asset.id, label: asset.name })),
              ]}
              onChange={(value) => w("logoAssetId", value || undefined)}
            />
          </SettingRow>
          {logoShows && (
            <SettingRow title="Logo size">
              <RadioRow
                label="Welcome logo size"
                value={welcome.logoSize ?? "medium"}
                choices={[
                  { value: "small", label: "Small" },
                  { value: "medium", label: "Medium" },
                  { value: "large", label: "Large" },
                ]}
                onChange={(value) => w("logoSize", value)}
              />
            </SettingRow>
          )}
          <SettingRow
            title={planet ? "Globe made from" : "Background"}
            description={planet ? "Your opening scene, or any 360° photo - a drone shot from above makes the best globe." : undefined}
          >
            <Select
              label="Welcome background"
              value={welcome.backgroundAssetId ?? ""}
              options={[
                { value: "", label: planet ? "The opening scene" : "Use the style's default" },
                ...stillPanoramas.map((asset) => ({ value: asset.id, label: `360°: ${asset.name}` })),
                ...pictures.map((asset) => ({ value: asset.id, label: asset.name })),
              ]}
              onChange={(value) => w("backgroundAssetId", value || undefined)}
            />
          </SettingRow>
        </>
      )}
    </>
  );
}
