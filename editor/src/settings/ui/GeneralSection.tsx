import { BookOpen, Keyboard, ShieldAlert } from "lucide-react";
import { useEffect, useState } from "react";
import { effectiveStartSceneId } from "../../../../model";
import { hostCommands } from "../../shell/host";
import { renameProjectAction, setStartScene } from "../actions";
import { Select, SettingRow, TextField } from "./controls";
import { useSettings } from "./useSettings";

export function CredentialNote() {
  return (
    <p className="credential-note" role="note">
      <ShieldAlert size={15} aria-hidden="true" />
      <span>Kept in the project file, so share that file only with people you trust. Exports, previews and uploads never carry it.</span>
    </p>
  );
}

function AboutPanel() {
  const { services } = useSettings();
  const [info, setInfo] = useState<{ name: string; version: string; platform: string } | null>(null);
  useEffect(() => {
    if (!services.desktop) return;
    let live = true;
    hostCommands.getAppInfo().then((answer) => live && setInfo(answer), () => undefined);
    return () => {
      live = false;
    };
  }, [services.desktop]);
  return (
    <div className="settings-card about-panel" aria-label="About Orbisk Studio" role="group">
      <h3>About Orbisk Studio</h3>
      <p className="setting-description">Offline-first virtual tour and VR experience builder.</p>
      <dl className="about-list">
        {info?.version && (
          <>
            <dt>Version</dt>
            <dd>{info.version}</dd>
          </>
        )}
        <dt>Runs in</dt>
        <dd>{services.desktop ? `Desktop app${info?.platform ? ` (${info.platform})` : ""}` : "Web browser"}</dd>
      </dl>
    </div>
  );
}

export function GeneralSection({ onOpenHelp, onOpenShortcuts }: { onOpenHelp: () => void; onOpenShortcuts: () => void }) {
  const { store, project } = useSettings();
  const startId = effectiveStartSceneId(project) ?? "";
  const publish = project.publish;
  return (
    <>
      <SettingRow title="Tour title" description="Shown at the top of the tour and on the welcome page.">
        <TextField label="Tour title" value={project.name} onChange={(text) => store.run(renameProjectAction, { text })} />
      </SettingRow>
      <SettingRow title="Start scene" description="Where every visitor begins.">
        <Select
          label="Start scene"
          value={startId}
          disabled={project.scenes.length === 0}
          options={project.scenes.length ? project.scenes.map((scene) => ({ value: scene.id, label: scene.name })) : [{ value: "", label: "No scenes available" }]}
          onChange={(sceneId) => store.run(setStartScene, { sceneId })}
        />
      </SettingRow>
      <SettingRow title="Help" description="How everything works, and the keyboard shortcuts.">
        <div className="button-row">
          <button type="button" className="button" onClick={onOpenHelp}>
            <BookOpen size={15} aria-hidden="true" /> Documentation
          </button>
          <button type="button" className="button" onClick={onOpenShortcuts}>
            <Keyboard size={15} aria-hidden="true" /> Shortcuts
          </button>
        </div>
      </SettingRow>
      {publish && (
        <SettingRow
          title="Published online"
          stacked
          description={
            <>
              {publish.url ? <span className="mono-text">{publish.url}</span> : "This tour has been published."} Its owner key lets this project update the published tour.
            </>
          }
        >
          <CredentialNote />
        </SettingRow>
      )}
      <AboutPanel />
    </>
  );
}
