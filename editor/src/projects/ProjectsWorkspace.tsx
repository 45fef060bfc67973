import { useCallback, useEffect, useState } from "react";
import { FolderOpen, Plus, Trash2 } from "lucide-react";
import { errorText, hostCommands, type ProjectSummary } from "../shell/host";
import { formatUpdatedAt, scenesLabel } from "./projectListFormat";

interface Props {
  desktop: boolean;
}

// The managed projects on disk: newest first, created and deleted through the host.
export function ProjectsWorkspace({ desktop }: Props) {
  const [projects, setProjects] = useState<ProjectSummary[] | null>(null);
  const [newName, setNewName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [pendingDelete, setPendingDelete] = useState<ProjectSummary | null>(null);

  const refresh = useCallback(async () => {
    try {
      setProjects(await hostCommands.listProjects());
    } catch (e) {
      setError(errorText(e));
    }
  }, []);

  useEffect(() => {
    if (desktop) void refresh();
  }, [desktop, refresh]);

  async function createProject() {
    setError(null);
    try {
      const path = await hostCommands.createProjectFolder(newName.trim() || "Untitled VR Tour");
      setNewName("");
      await refresh();
      return path;
    } catch (e) {
      setError(errorText(e));
    }
  }

  async function confirmDelete() {
    if (!pendingDelete) return;
    const target = pendingDelete;
    setPendingDelete(null);
    try {
      await hostCommands.deleteProjectFolder(target.path);
      await refresh();
    } catch (e) {
      setError(errorText(e));
    }
  }

  if (!desktop) {
    return (
      <section className="projects-workspace">
        <h1>Projects</h1>
        <p className="muted">In browser mode one project is kept in this browser's storage.</p>
      </section>
    );
  }

  return (
    <section className="projects-workspace">
      <div className="projects-header">
        <h1>Projects</h1>
        <form
          className="new-project-form"
          onSubmit={(event) => {
            event.preventDefault();
            void createProject();
          }}
        >
          <input
            aria-label="Project name"
            placeholder="New project name"
            value={newName}
            onChange={(event) => setNewName(event.target.value)}
          />
          <button type="submit" className="button primary">
            <Plus size={16} /> New project
          </button>
        </form>
      </div>
      {error && (
        <div className="notice error" role="alert">
          {error}
        </div>
      )}
      {projects === null ? (
        <p className="muted">Loading projects…</p>
      ) : projects.length === 0 ? (
        <div className="empty-state">
          <FolderOpen size={40} />
          <p>No projects yet. Create one to start building a tour.</p>
        </div>
      ) : (
        <ul className="project-list" aria-label="Projects">
          {projects.map((project) => (
            <li key={project.path} className="project-row" data-path={project.path}>
              <div className="project-main">
                <span className="project-name">{project.name}</span>
                <span className="project-meta">
                  {scenesLabel(project.sceneCount)} · {formatUpdatedAt(project.updatedAt)}
                </span>
              </div>
              <button
                type="button"
                className="button ghost danger"
                aria-label={`Delete ${project.name}`}
                onClick={() => setPendingDelete(project)}
              >
                <Trash2 size={16} />
              </button>
            </li>
          ))}
        </ul>
      )}
      {pendingDelete && (
        <div className="dialog-backdrop" role="presentation">
          <div className="dialog" role="alertdialog" aria-modal="true" aria-labelledby="delete-title">
            <h2 id="delete-title">Delete project?</h2>
            <p>
              “{pendingDelete.name}” and all its files will be removed from disk. This cannot be undone.
            </p>
            <div className="dialog-actions">
              <button type="button" className="button" onClick={() => setPendingDelete(null)}>
                Cancel
              </button>
              <button type="button" className="button danger-solid" onClick={() => void confirmDelete()}>
                Delete
              </button>
            </div>
          </div>
        </div>
      )}
    </section>
  );
}
