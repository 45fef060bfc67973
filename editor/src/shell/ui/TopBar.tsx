import { useEffect, useRef, useState } from "react";
import { Download, Eye, FilePlus2, FolderOpen, LoaderCircle, PackageOpen, Pencil, Redo2, Save, Undo2 } from "lucide-react";
import { useEditor, useObservable, useServices } from "../EditorContext";
import { isApplePlatform, modifierLabel } from "../keyboard";
import { renameProject } from "../../projects/actions";
import { projectDisplayName } from "../store";
import { GettingStarted } from "./GettingStarted";

export function TopBar() {
  const { desktop, hooks, lifecycle, store, updates } = useServices();
  const project = useEditor((state) => state.project);
  const unsaved = useEditor((state) => state.unsaved);
  const busy = useEditor((state) => state.busy);
  const canUndo = useEditor((state) => state.history.undo.length > 0);
  const canRedo = useEditor((state) => state.history.redo.length > 0);
  const update = useObservable(updates);
  const mod = modifierLabel(typeof navigator !== "undefined" && isApplePlatform(navigator.platform || navigator.userAgent));

  return (
    <header className="top-bar">
      <ProjectTitle name={projectDisplayName(project)} unsaved={unsaved} onRename={(name) => {
        store.run(renameProject, name);
      }} />
      <GettingStarted />
      <div className="toolbar" role="toolbar" aria-label="Project">
        {update.available && (
          <button
            type="button"
            className="button update-available-button"
            title={`Install version ${update.available.version} and restart`}
            disabled={update.installing}
            onClick={() => void updates.install()}
          >
            {update.installing ? <LoaderCircle size={16} className="spin" aria-hidden="true" /> : <Download size={16} aria-hidden="true" />}
            {update.installing ? "Installing..." : `Update to ${update.available.version}`}
          </button>
        )}
        <div className="toolbar-group">
          <button type="button" className="icon-button" aria-label="Undo" title={`Undo (${mod}+Z)`} disabled={!canUndo} onClick={store.undo}>
            <Undo2 size={17} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button" aria-label="Redo" title={`Redo (${mod}+Shift+Z)`} disabled={!canRedo} onClick={store.redo}>
            <Redo2 size={17} aria-hidden="true" />
          </button>
        </div>
        <span className="toolbar-divider" aria-hidden="true" />
        <button type="button" className="button ghost-button new-project-button" onClick={() => void lifecycle.newProject()}>
          <FilePlus2 size={16} aria-hidden="true" />
          New
        </button>
        <button type="button" className="button ghost-button open-project-button" onClick={() => void lifecycle.openProject()}>
          <FolderOpen size={16} aria-hidden="true" />
          Open
        </button>
        <button
          type="button"
          className="button save-button"
          aria-label={busy ? "Saving project" : "Save project"}
          disabled={busy}
          onClick={() => void lifecycle.save()}
        >
          {busy ? <LoaderCircle size={16} className="spin" aria-hidden="true" /> : <Save size={16} aria-hidden="true" />}
          {busy ? "Saving..." : "Save"}
        </button>
        {desktop && hooks.preview && (
          <button
            type="button"
            className="button ghost-button"
            disabled={busy}
            title="Build the tour and open it in your browser, exactly as visitors will see it"
            onClick={() => hooks.preview?.()}
          >
            <Eye size={16} aria-hidden="true" />
            Preview
          </button>
        )}
        <button type="button" className="button primary" onClick={() => store.showWorkspace("export")}>
          <PackageOpen size={16} aria-hidden="true" />
          Export
        </button>
      </div>
    </header>
  );
}

// The project name; a click turns it into a field to rename the project.
function ProjectTitle({ name, unsaved, onRename }: { name: string; unsaved: boolean; onRename: (name: string) => void }) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(name);
  const field = useRef<HTMLInputElement>(null);
  // Enter or Escape end the edit; the blur that follows must not end it a second time.
  const finished = useRef(false);
  useEffect(() => {
    if (editing) field.current?.select();
  }, [editing]);

  if (editing) {
    const finish = (keep: boolean) => {
      if (finished.current) return;
      finished.current = true;
      setEditing(false);
      const next = text.trim();
      if (keep && next) onRename(next);
    };
    return (
      <input
        ref={field}
        className="project-title-input"
        aria-label="Rename project"
        value={text}
        autoFocus
        onChange={(event) => setText(event.target.value)}
        onBlur={() => finish(true)}
        onKeyDown={(event) => {
          if (event.key === "Enter") finish(true);
          if (event.key === "Escape") finish(false);
        }}
      />
    );
  }
  return (
    <button
      type="button"
      className="project-title"
      title="Rename project"
      onClick={() => {
        setText(name);
        finished.current = false;
        setEditing(true);
      }}
    >
      <span className="project-title-text">
        {name}
        {unsaved ? " *" : ""}
      </span>
      <Pencil size={14} className="project-title-edit" aria-hidden="true" />
    </button>
  );
}
