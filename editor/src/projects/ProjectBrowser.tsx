import "./projects.css";
import { FolderOpen, HardDrive, Layers, Trash2 } from "lucide-react";
import { useEditor, useServices } from "../shell/EditorContext";
import { projectDisplayName } from "../shell/store";
import { WorkspaceFrame } from "../shell/ui/WorkspaceFrame";
import { assetsLabel, formatUpdatedAt, scenesLabel } from "./projectListFormat";

// The managed projects on disk (desktop) or the project kept in this browser (browser mode).
export function ProjectBrowser() {
  const { desktop } = useServices();
  const project = useEditor((state) => state.project);
  return (
    <WorkspaceFrame title="Projects" eyebrow="Project browser" label="Project browser" icon={FolderOpen}>
      <div className="project-browser">
        <article className="card current-card">
          <h2 className="card-title">Current workspace</h2>
          <p className="current-name">{projectDisplayName(project)}</p>
          <div className="stat-row">
            <span className="stat">
              <Layers size={14} aria-hidden="true" />
              {scenesLabel(project.scenes.length)}
            </span>
            <span className="stat">
              <HardDrive size={14} aria-hidden="true" />
              {assetsLabel(project.assets.length)}
            </span>
          </div>
        </article>
        {desktop ? <RecentProjects /> : <BrowserLibrary />}
      </div>
    </WorkspaceFrame>
  );
}

function RecentProjects() {
  const { lifecycle } = useServices();
  const projects = useEditor((state) => state.managedProjects);
  const openPath = useEditor((state) => state.projectPath);
  const busy = useEditor((state) => state.busy);
  const windows = typeof navigator !== "undefined" && /win/i.test(navigator.platform);
  const location = windows ? "Documents\\Orbisk Studio\\Projects" : "Documents/Orbisk Studio/Projects";
  return (
    <article className="card recent-card">
      <h2 className="card-title">Recent projects</h2>
      {projects.length === 0 ? (
        <div className="empty-state">
          <FolderOpen size={32} aria-hidden="true" />
          <p className="empty-title">No projects yet</p>
          <p>New projects are saved automatically to {location}</p>
        </div>
      ) : (
        <ul className="project-list" aria-label="Recent projects">
          {projects.map((summary) => (
            <li key={summary.path} className={`project-row${summary.path === openPath ? " current" : ""}`} data-path={summary.path}>
              <button
                type="button"
                className="project-open"
                disabled={busy}
                onClick={() => void lifecycle.openManagedProject(summary)}
              >
                <span className="project-name">
                  {summary.name}
                  {summary.path === openPath && <span className="pill">Open</span>}
                </span>
                <span className="project-meta">
                  {scenesLabel(summary.sceneCount)} · {formatUpdatedAt(summary.updatedAt)}
                </span>
              </button>
              <button
                type="button"
                className="icon-button danger"
                title="Delete project"
                aria-label={`Delete ${summary.name}`}
                onClick={() => void lifecycle.deleteProject(summary)}
              >
                <Trash2 size={16} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </article>
  );
}

function BrowserLibrary() {
  const { lifecycle } = useServices();
  const saved = useEditor((state) => state.savedBrowserProject);
  return (
    <article className="card library-card">
      <h2 className="card-title">Browser library</h2>
      <p className="current-name">{saved ? projectDisplayName(saved) : "No saved browser project"}</p>
      <div className="stat-row">
        <span className="stat">{saved ? scenesLabel(saved.scenes.length) : "Click Save to add the current project here"}</span>
        <span className="stat">{saved ? assetsLabel(saved.assets.length) : "Stored in this browser only"}</span>
      </div>
      <div className="card-actions">
        <button type="button" className="button" disabled={!saved} onClick={() => void lifecycle.openSavedBrowserProject()}>
          <FolderOpen size={16} aria-hidden="true" />
          Open saved
        </button>
      </div>
    </article>
  );
}
