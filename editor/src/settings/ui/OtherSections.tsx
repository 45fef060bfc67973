import { Eye, EyeOff } from "lucide-react";
import { useState } from "react";
import { defaultAiBot, defaultTraining, defaultVrHud } from "../../../../model";
import { QuizEditor } from "../../training/QuizEditor";
import { Select, SettingRow, SwitchRow, TextField } from "./controls";
import { CredentialNote } from "./GeneralSection";
import { useSettings } from "./useSettings";

export function VrSection() {
  const { project, set } = useSettings();
  const hud = { ...defaultVrHud(), ...project.vrHud };
  return (
    <>
      <SettingRow title="Menu side" description="Which way the look-down menu bar leans.">
        <Select
          label="VR menu side"
          value={hud.side}
          options={[
            { value: "right", label: "Slightly right" },
            { value: "left", label: "Slightly left" },
          ]}
          onChange={(value) => set("vrHud", "side", value)}
        />
      </SettingRow>
      <SettingRow title="Menu height" description="How far below eye level it sits.">
        <Select
          label="VR menu height"
          value={hud.height}
          options={[
            { value: "upper", label: "Just below eye level" },
            { value: "center", label: "Lower (default)" },
            { value: "lower", label: "Near the floor" },
          ]}
          onChange={(value) => set("vrHud", "height", value)}
        />
      </SettingRow>
    </>
  );
}

function ApiKeyField({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  const [shown, setShown] = useState(false);
  return (
    <span className="secret-field">
      <TextField label="Speech service API key" type={shown ? "text" : "password"} value={value} placeholder="Paste your key" onChange={onChange} />
      <button type="button" className="icon-button" aria-label={shown ? "Hide the API key" : "Show the API key"} aria-pressed={shown} onClick={() => setShown(!shown)}>
        {shown ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
      </button>
    </span>
  );
}

export function TrainingSection() {
  const { project, set } = useSettings();
  const training = { ...defaultTraining(), ...project.training };
  const bot = { ...defaultAiBot(), ...project.aiBot };
  const missingKey = bot.enabled && bot.apiKey.trim() === "";
  return (
    <>
      <section className="settings-card" aria-label="Training mode">
        <h3>Training mode</h3>
        <SwitchRow
          title="Training mode"
          description="Visitors choose between exploring freely and training, where each scene with a quiz asks its questions."
          checked={training.enabled}
          onChange={(on) => set("training", "enabled", on)}
        />
        <SettingRow title="Explore button" description="The choice that opens the tour as usual.">
          <TextField label="Explore button text" value={training.tourButtonLabel} onChange={(text) => set("training", "tourButtonLabel", text, true)} />
        </SettingRow>
        <SettingRow title="Training button" description="The choice that starts training mode.">
          <TextField label="Training button text" value={training.trainingButtonLabel} onChange={(text) => set("training", "trainingButtonLabel", text, true)} />
        </SettingRow>
      </section>
      <QuizEditor />
      <section className="settings-card" aria-label="AI voice assistant">
        <h3>AI voice assistant</h3>
        <SwitchRow
          title="Voice assistant"
          description="A spoken assistant visitors can ask about the tour, through the assistant plug-in of an export."
          checked={bot.enabled}
          onChange={(on) => set("aiBot", "enabled", on)}
        />
        <SettingRow
          title="API key"
          stacked
          description={missingKey ? <span className="field-problem">AI Voice Assistant is enabled but no API key is set.</span> : "Your key for the speech model service."}
        >
          <ApiKeyField value={bot.apiKey} onChange={(text) => set("aiBot", "apiKey", text, true)} />
          <CredentialNote />
        </SettingRow>
        <SettingRow title="Instructions" description="How the assistant speaks and what it knows." stacked>
          <textarea
            className="settings-input"
            rows={3}
            aria-label="Assistant instructions"
            value={bot.systemPrompt}
            onChange={(event) => set("aiBot", "systemPrompt", event.currentTarget.value, true)}
          />
        </SettingRow>
        <SettingRow title="Model">
          <TextField label="Assistant model" value={bot.model} onChange={(text) => set("aiBot", "model", text, true)} />
        </SettingRow>
        <SettingRow title="Voice">
          <TextField label="Assistant voice" value={bot.voiceName} onChange={(text) => set("aiBot", "voiceName", text, true)} />
        </SettingRow>
      </section>
    </>
  );
}
