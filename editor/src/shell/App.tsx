import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { FEATURES, WORKSPACES } from "../registry";
import { actionForKey } from "./actions";
import { EditorProvider, useEditor, useObservable, useServices } from "./EditorContext";
import { isTypingTarget, keyAction } from "./keyboard";
import type { EditorServices } from "./services";
import { DialogHost } from "./ui/DialogHost";
import { ProgressBanner } from "./ui/ProgressBanner";
import { ShortcutsPanel } from "./ui/ShortcutsPanel";
import { MobileNav, Sidebar } from "./ui/Sidebar";
import { Toasts } from "./ui/Toasts";
import { TopBar } from "./ui/TopBar";
import { projectDisplayName } from "./store";
import { windowTitle } from "./words";
import { WorkspaceBoundary } from "./ui/WorkspaceBoundary";
import type { WorkspaceEntry } from "./workspace";

// The workspaces are the registry's unless a caller passes its own (a page that shows the shell
// with a workspace of its choosing).
export function App({ services, workspaces = WORKSPACES }: { services: EditorServices; workspaces?: readonly WorkspaceEntry[] }) {
  return (
    <EditorProvider value={services}>
      <EditorShell workspaces={workspaces} />
    </EditorProvider>
  );
}

const started = new WeakSet<EditorServices>();

// The shown workspace inside its error boundary, which the document's changes reset.
function ShownWorkspace({ entry }: { entry: WorkspaceEntry }) {
  const { store } = useServices();
  const project = useEditor((state) => state.project);
  const Workspace = entry.component;
  // The workspace subscribes to what it shows itself: a commit does not draw all of it again.
  const content = useMemo(() => <Workspace />, [Workspace]);
  return (
    <WorkspaceBoundary
      label={entry.label}
      resetKey={project}
      onBackToProjects={entry.id === "projects" ? undefined : () => store.showWorkspace("projects")}
    >
      {content}
    </WorkspaceBoundary>
  );
}

const KEY_ACTIONS = FEATURES.flatMap((feature) => feature.keyActions ?? []);

function EditorShell({ workspaces }: { workspaces: readonly WorkspaceEntry[] }) {
  const services = useServices();
  const { layout, lifecycle, store, dialogs, snapshots, updates, desktop, bridge, hooks } = services;
  const { theme, collapsed } = useObservable(layout);
  const workspace = useEditor((state) => state.workspace);
  const primaryColor = useEditor((state) => state.project.theme?.primaryColor);
  const unsaved = useEditor((state) => state.unsaved);
  const projectName = useEditor((state) => projectDisplayName(state.project));
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const shortcutsRef = useRef(shortcutsOpen);
  shortcutsRef.current = shortcutsOpen;
  const fileInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    document.documentElement.dataset.theme = theme;
  }, [theme]);

  // The desktop window takes its title from the page's.
  useEffect(() => {
    document.title = windowTitle(projectName, unsaved);
  }, [projectName, unsaved]);

  // Start-up runs once per set of services, even when React mounts the shell twice in development.
  useEffect(() => {
    snapshots.start();
    if (started.has(services)) return;
    started.add(services);
    void lifecycle.startUp();
    void updates.check();
  }, [services, lifecycle, snapshots, updates]);

  useEffect(() => {
    lifecycle.chooseBrowserFile = () => fileInput.current?.click();
    return () => {
      lifecycle.chooseBrowserFile = null;
    };
  }, [lifecycle]);

  useEffect(() => bridge?.onCloseRequested?.(() => lifecycle.closeRequested()), [bridge, lifecycle]);

  // The browser's own prompt guards reloading or leaving the page with unsaved changes. The
  // desktop window asks with its close dialog instead.
  useEffect(() => {
    if (desktop || !unsaved) return;
    const warn = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [desktop, unsaved]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || dialogs.current || shortcutsRef.current) return;
      if (isTypingTarget(event.target as Element | null) || isTypingTarget(document.activeElement)) return;
      const state = store.getState();
      const action = keyAction(event, {
        hotspotSelected: !!state.selectedHotspotId,
        placementPending: state.pendingPlacement !== null,
      });
      if (!action) {
        const feature = actionForKey(KEY_ACTIONS, event, state);
        if (!feature) return;
        event.preventDefault();
        store.run(feature, undefined);
        return;
      }
      event.preventDefault();
      switch (action) {
        case "save":
          void lifecycle.save();
          break;
        case "undo":
          store.undo();
          break;
        case "redo":
          store.redo();
          break;
        case "toggleShortcuts":
          setShortcutsOpen((open) => !open);
          break;
        case "deleteHotspot":
          hooks.deleteSelectedHotspot?.();
          break;
        case "cancelPlacement":
          store.setPendingPlacement(null);
          break;
        case "clearSelection":
          store.selectHotspot(null);
          break;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dialogs, hooks, lifecycle, store]);

  const shown = workspaces.find((entry) => entry.id === workspace);
  const style = { "--project-primary": primaryColor || "#18181b" } as CSSProperties;
  return (
    <div className={`app-shell${collapsed.nav ? " nav-collapsed" : ""}`} style={style} data-mode={desktop ? "desktop" : "browser"}>
      <Sidebar onShowShortcuts={() => setShortcutsOpen(true)} />
      <div className="main-column">
        <TopBar />
        <MobileNav />
        <main className={`workspace workspace-${workspace}`}>
          {shown && <ShownWorkspace key={shown.id} entry={shown} />}
        </main>
      </div>
      <ProgressBanner />
      <DialogHost />
      {shortcutsOpen && <ShortcutsPanel onClose={() => setShortcutsOpen(false)} />}
      <Toasts />
      <input
        ref={fileInput}
        type="file"
        className="visually-hidden"
        tabIndex={-1}
        aria-hidden="true"
        data-input="project-file"
        accept=".json,application/json"
        onChange={(event) => {
          const input = event.currentTarget;
          const file = input.files?.[0];
          input.value = "";
          if (file) void lifecycle.openBrowserFile(file);
        }}
      />
    </div>
  );
}
