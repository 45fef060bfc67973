import { isDesktopMode } from "./host";
import { ProjectsWorkspace } from "../projects/ProjectsWorkspace";

export function App() {
  const desktop = isDesktopMode();
  return (
    <div className="app-shell" data-mode={desktop ? "desktop" : "browser"}>
      <header className="top-bar">
        <div className="brand">
          <span className="brand-mark" aria-hidden="true" />
          <span className="brand-name">Orbisk Studio</span>
        </div>
        <span className="mode-badge">{desktop ? "Desktop" : "Browser mode"}</span>
      </header>
      <main className="workspace">
        <ProjectsWorkspace desktop={desktop} />
      </main>
    </div>
  );
}
