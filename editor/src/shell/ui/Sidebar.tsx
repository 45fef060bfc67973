import { Keyboard, Moon, PanelLeftClose, PanelLeftOpen, Sun } from "lucide-react";
import { WORKSPACES } from "../../registry";
import { useEditor, useObservable, useServices } from "../EditorContext";

const placeOf = (entry: (typeof WORKSPACES)[number]) => ("place" in entry ? entry.place : "navigation");
const NAVIGATION = WORKSPACES.filter((entry) => placeOf(entry) === "navigation");
const FOOTER = WORKSPACES.filter((entry) => placeOf(entry) === "footer");

export function Sidebar({ onShowShortcuts }: { onShowShortcuts: () => void }) {
  const { desktop, layout, store } = useServices();
  const { theme, collapsed } = useObservable(layout);
  const workspace = useEditor((state) => state.workspace);
  const navCollapsed = collapsed.nav;
  const dark = theme === "dark";
  return (
    <aside className="sidebar" aria-label="Navigation">
      <div className="sidebar-top">
        <div className="brand">
          <span className="brand-mark" aria-hidden="true" />
          <span className="brand-text">
            <span className="brand-name">Orbisk Studio</span>
            <span className="brand-runtime">{desktop ? "Desktop" : "Browser"} runtime</span>
          </span>
        </div>
        <button
          type="button"
          className="icon-button sidebar-collapse"
          aria-label={navCollapsed ? "Expand navigation" : "Collapse navigation"}
          title={navCollapsed ? "Expand navigation" : "Collapse navigation"}
          onClick={() => layout.toggleCollapsed("nav")}
        >
          {navCollapsed ? <PanelLeftOpen size={18} aria-hidden="true" /> : <PanelLeftClose size={18} aria-hidden="true" />}
        </button>
      </div>
      <nav className="nav-list">
        {NAVIGATION.map(({ id, label, icon: Icon }) => (
          <button
            key={id}
            type="button"
            className={`nav-item${workspace === id ? " active" : ""}`}
            aria-current={workspace === id ? "page" : undefined}
            title={navCollapsed ? label : undefined}
            onClick={() => store.showWorkspace(id)}
          >
            <Icon size={18} aria-hidden="true" />
            <span className="nav-label">{label}</span>
          </button>
        ))}
      </nav>
      <div className="sidebar-bottom">
        {FOOTER.map(({ id, label, icon: Icon }) => (
          <button
            key={id}
            type="button"
            className={`nav-item subtle${workspace === id ? " active" : ""}`}
            title={navCollapsed ? label : undefined}
            onClick={() => store.showWorkspace(id)}
          >
            <Icon size={18} aria-hidden="true" />
            <span className="nav-label">{label}</span>
          </button>
        ))}
        <button type="button" className="nav-item subtle" title={navCollapsed ? "Keyboard shortcuts" : undefined} onClick={onShowShortcuts}>
          <Keyboard size={18} aria-hidden="true" />
          <span className="nav-label">Shortcuts</span>
        </button>
        <button
          type="button"
          className="nav-item subtle theme-switch"
          aria-label={dark ? "Switch to light theme" : "Switch to dark theme"}
          title={dark ? "Switch to light theme" : "Switch to dark theme"}
          onClick={() => layout.toggleTheme()}
        >
          {dark ? <Sun size={18} aria-hidden="true" /> : <Moon size={18} aria-hidden="true" />}
          <span className="nav-label">{dark ? "Light mode" : "Dark mode"}</span>
        </button>
        <p className="credit">Orbisk Studio</p>
      </div>
    </aside>
  );
}

// The same list as a bar along the top for narrow windows.
export function MobileNav() {
  const { store } = useServices();
  const workspace = useEditor((state) => state.workspace);
  return (
    <nav className="mobile-nav" aria-label="Workspaces">
      {NAVIGATION.map(({ id, label, icon: Icon }) => (
        <button
          key={id}
          type="button"
          className={`nav-item${workspace === id ? " active" : ""}`}
          aria-current={workspace === id ? "page" : undefined}
          onClick={() => store.showWorkspace(id)}
        >
          <Icon size={16} aria-hidden="true" />
          <span className="nav-label">{label}</span>
        </button>
      ))}
    </nav>
  );
}
