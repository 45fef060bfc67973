import { useMemo } from "react";
import { CircleAlert, Images, Sparkles } from "lucide-react";
import { validateProject, type TourProject } from "../../../model";
import { useEditor, useServices } from "../shell/EditorContext";
import { plural } from "../shell/words";
import "./panorama.css";

type Scene = TourProject["scenes"][number];

// The active scene's view, or the empty state; the validation messages below it.
export function ViewerColumn() {
  const { lifecycle } = useServices();
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const messages = useMemo(() => validateProject(project), [project]);
  const scene: Scene | undefined = project.scenes.find((candidate) => candidate.id === activeSceneId);
  return (
    <section className="viewer-column" aria-label="Scene view">
      {scene ? (
        <div className="viewer-stage">
          <div className="viewer-stage-caption">
            <span className="viewer-stage-name">{scene.name}</span>
            {scene.description && <span className="viewer-stage-description">{scene.description}</span>}
          </div>
        </div>
      ) : (
        <div className="viewer-empty empty-state">
          <span className="empty-icon" aria-hidden="true">
            <Images size={28} />
          </span>
          <h2>No scenes yet</h2>
          <p>A scene is one 360° photo or video. Start from the demo tour to see how scenes connect.</p>
          <button type="button" className="button primary" onClick={() => void lifecycle.loadDemo()}>
            <Sparkles size={16} aria-hidden="true" />
            Load demo scenes
          </button>
        </div>
      )}
      {messages.length > 0 && (
        <div className="validation-panel" role="region" aria-label="Validation">
          <h3>
            <CircleAlert size={16} aria-hidden="true" />
            {plural(messages.length, "issue")} to fix before preview or export
          </h3>
          <ul>
            {messages.map((message, index) => (
              <li key={index}>{message}</li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
