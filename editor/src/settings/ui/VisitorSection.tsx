import { CircleAlert, Upload } from "lucide-react";
import { useRef } from "react";
import { defaultViewer, type ViewerButtons } from "../../../../model";
import { HiddenFileInput } from "../../shell/ui/HiddenFileInput";
import { addressFieldState } from "../operations";
import { TOP_BAR_BUTTONS } from "../tables";
import { Select, SettingRow, Switch, SwitchRow, TextField } from "./controls";
import { useSettings } from "./useSettings";

const AUDIO_TYPES = "audio/mpeg,audio/wav,audio/ogg,audio/mp4,audio/webm";

export function VisitorSection() {
  const { project, set, importFiles } = useSettings();
  const viewer = { ...defaultViewer(), ...project.viewer };
  const buttons: ViewerButtons = { ...defaultViewer().buttons, ...viewer.buttons };
  const audio = project.assets.filter((asset) => asset.kind === "audio");
  const input = useRef<HTMLInputElement>(null);
  const doneLink = addressFieldState(viewer.exploreDoneUrl);
  const flag = (key: keyof typeof viewer, title: string, description: string) => (
    <SwitchRow title={title} description={description} checked={!!viewer[key]} onChange={(on) => set("viewer", key, on)} />
  );
  return (
    <>
      {flag("sceneMenu", "Scene bar", "Scene thumbnails at the bottom to browse and jump between.")}
      {flag(
        "floorplanMinimap",
        "Live map",
        project.floorplans.length === 0
          ? "Upload a site map or floor plan on the Maps page to use it."
          : "A corner map showing where visitors are and which way they look.",
      )}
      <SettingRow title="Map opens as" description="What clicking the corner map does.">
        <Select
          label="Map opens as"
          value={viewer.mapLayout ?? "dialog"}
          options={[
            { value: "side", label: "Side panel next to the view" },
            { value: "dialog", label: "Large map in the middle" },
            { value: "corner", label: "Corner map only" },
          ]}
          onChange={(value) => set("viewer", "mapLayout", value)}
        />
      </SettingRow>
      <SettingRow title="Hotspot entrance" description="How hotspots appear as they turn into view.">
        <Select
          label="Hotspot entrance"
          value={viewer.hotspotEntrance ?? "pop"}
          options={[
            { value: "pop", label: "Pop in" },
            { value: "fade", label: "Fade in" },
            { value: "off", label: "No animation" },
          ]}
          onChange={(value) => set("viewer", "hotspotEntrance", value)}
        />
      </SettingRow>
      {flag("hotspotPreview", "Scene preview on hover", "A way to another scene shows its picture and name.")}
      {flag("sceneNavButtons", "Previous / Next buttons", "Buttons in the bottom corners with the scenes' names, in your scene order.")}
      {flag("exploreProgress", "Explore progress", "Shows how much of the tour each visitor has seen, like Explored 40%.")}
      {viewer.exploreProgress && (
        <SettingRow title="When everything is seen" description="Optional button in the 'You have explored the whole tour' message." stacked>
          <div className="field-pair">
            <TextField
              label="Explore done button text"
              placeholder="Button text, e.g. Book a visit"
              value={viewer.exploreDoneLabel ?? ""}
              onChange={(text) => set("viewer", "exploreDoneLabel", text === "" ? undefined : text, true)}
            />
            <div className="field-with-note">
              <TextField
                label="Explore done link"
                placeholder="Link, e.g. example.com/book"
                value={viewer.exploreDoneUrl ?? ""}
                invalid={doneLink === "invalid"}
                describedBy={doneLink === "invalid" ? "explore-done-problem" : undefined}
                onChange={(text) => set("viewer", "exploreDoneUrl", text === "" ? undefined : text, true)}
              />
              {doneLink === "invalid" && (
                <p className="field-problem" id="explore-done-problem">
                  <CircleAlert size={14} aria-hidden="true" /> Not a web address: the button will not show. Use one like example.com.
                </p>
              )}
            </div>
          </div>
        </SettingRow>
      )}
      {flag("showHint", "Look-around hint", "Shows first-time visitors how to look around.")}
      {flag("autoRotate", "Auto-rotate", "Slowly turns the view while nobody is touching it.")}
      {flag("shareButton", "Share button", "Copies a link that opens the current scene, looking the same way.")}
      <SettingRow title="Background music" description="Loops quietly from the visitor's first click. Visitors can mute it.">
        <div className="button-row">
          <Select
            label="Background music"
            value={viewer.backgroundAudioAssetId ?? ""}
            options={[{ value: "", label: "None" }, ...audio.map((asset) => ({ value: asset.id, label: asset.name }))]}
            onChange={(value) => set("viewer", "backgroundAudioAssetId", value || undefined)}
          />
          <button type="button" className="button" onClick={() => input.current?.click()}>
            <Upload size={15} aria-hidden="true" /> Import audio
          </button>
        </div>
        <HiddenFileInput
          ref={input}
          input="background-music"
          accept={AUDIO_TYPES}
          onFiles={([file]) => {
            if (!file) return;
            void importFiles([file], "audio", "audio/mpeg", "audio", "Could not import audio file", (next, [asset]) => ({
              project: { ...next, viewer: { ...defaultViewer(), ...next.viewer, backgroundAudioAssetId: asset.id } },
              message: `Imported background music ${file.name}`,
            }));
          }}
        />
      </SettingRow>
      <SettingRow
        title="Top bar buttons"
        description="Which buttons visitors see in the top-right corner. Snapshot saves a picture of the view; Help explains how to look around."
        stacked
      >
        <div className="button-grid">
          {TOP_BAR_BUTTONS.map((button) => (
            <div key={button.key} className="button-grid-item">
              <Switch label={button.label} checked={buttons[button.key]} onChange={(on) => set("viewer", "buttons", { ...buttons, [button.key]: on })} />
              <span aria-hidden="true">{button.label}</span>
            </div>
          ))}
        </div>
      </SettingRow>
    </>
  );
}
