// The window's view preferences (theme, collapsed panes, pane widths), kept as they change.
import { STORAGE_KEYS } from "./constants";
import { Observable } from "./observable";
import {
  COLLAPSE_KEYS,
  PANEL_WIDTHS,
  clampPanelWidth,
  readCollapsed,
  readPanelWidth,
  readTheme,
  writePreference,
  type CollapsiblePane,
  type KeyValueStorage,
  type PanelId,
  type Theme,
} from "./preferences";

export interface LayoutState {
  theme: Theme;
  collapsed: Record<CollapsiblePane, boolean>;
  widths: Record<PanelId, number>;
}

export class LayoutPreferences extends Observable<LayoutState> {
  constructor(private readonly storage: KeyValueStorage | undefined, systemPrefersDark: boolean) {
    super({
      theme: readTheme(storage, systemPrefersDark),
      collapsed: {
        nav: readCollapsed(storage, "nav"),
        explorer: readCollapsed(storage, "explorer"),
        properties: readCollapsed(storage, "properties"),
      },
      widths: { explorer: readPanelWidth(storage, "explorer"), properties: readPanelWidth(storage, "properties") },
    });
  }

  setTheme(theme: Theme): void {
    writePreference(this.storage, STORAGE_KEYS.theme, theme);
    this.setState({ ...this.state, theme });
  }

  toggleTheme(): void {
    this.setTheme(this.state.theme === "dark" ? "light" : "dark");
  }

  setCollapsed(pane: CollapsiblePane, collapsed: boolean): void {
    writePreference(this.storage, COLLAPSE_KEYS[pane], String(collapsed));
    this.setState({ ...this.state, collapsed: { ...this.state.collapsed, [pane]: collapsed } });
  }

  toggleCollapsed(pane: CollapsiblePane): void {
    this.setCollapsed(pane, !this.state.collapsed[pane]);
  }

  setWidth(panel: PanelId, width: number): void {
    const next = clampPanelWidth(panel, width);
    writePreference(this.storage, PANEL_WIDTHS[panel].key, String(next));
    if (next !== this.state.widths[panel]) this.setState({ ...this.state, widths: { ...this.state.widths, [panel]: next } });
  }

  resetWidth(panel: PanelId): void {
    this.setWidth(panel, PANEL_WIDTHS[panel].initial);
  }
}
