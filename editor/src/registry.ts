// The editor's registry: every workspace and every feature plug-in, each one line.
//
// Adding a workspace: make a folder `editor/src/<unit>/` whose component renders the workspace
// (usually inside WorkspaceFrame) and add one line to WORKSPACES below. The list order is the
// navigation order; `place: "footer"` lists it at the foot of the sidebar instead. The id is the
// value of `state.workspace` and of `store.showWorkspace(id)`; keep ids stable.
//
// A feature's parts plug in here too, without edits to the shell:
// - styles: the folder's own CSS file, imported by its component (`import "./explorer.css";`);
//   use the tokens of styles/tokens.css so both themes follow.
// - actions: `EditorAction` objects (shell/actions.ts) kept in the folder and run from its
//   components with `store.run(action, args)`; an action with a key test and no arguments goes
//   into its feature's `keyActions` so the window's key handler runs it.
// - selection repair after undo and redo: a `SelectionRepair` in the folder, named in its
//   FEATURES line (the store runs them in this order after the shell fixed the active scene).
// Each workspace is shown inside its own error boundary: a workspace that throws shows what
// failed and a way back to Projects, and the rest of the window keeps working.
import { AssetLibrary } from "./assets/ui/AssetLibrary";
import { ScenesWorkspace } from "./explorer/ui/ScenesWorkspace";
import { FolderKanban, Images, Library, Map, PackageOpen, Settings, BookOpen } from "lucide-react";
import { ExportWorkspace } from "./export/ExportWorkspace";
import { HelpWorkspace } from "./help/HelpWorkspace";
import { repairHotspotSelection } from "./hotspots/selectionRepair";
import { MapsWorkspace } from "./maps/MapsWorkspace";
import { repairFloorplanSelection } from "./maps/selectionRepair";
import { repairPendingPlacement } from "./panorama/selectionRepair";
import { ProjectBrowser } from "./projects/ProjectBrowser";
import { SettingsWorkspace } from "./settings/SettingsWorkspace";
import type { FeatureEntry, WorkspaceEntry } from "./shell/workspace";

export const WORKSPACES = [
  { id: "projects", label: "Projects", icon: FolderKanban, component: ProjectBrowser },
  { id: "scenes", label: "Scenes", icon: Images, component: ScenesWorkspace },
  { id: "assets", label: "Assets", icon: Library, component: AssetLibrary },
  { id: "floorplans", label: "Maps", icon: Map, component: MapsWorkspace },
  { id: "export", label: "Export", icon: PackageOpen, component: ExportWorkspace },
  { id: "settings", label: "Settings", icon: Settings, component: SettingsWorkspace },
  { id: "help", label: "Help", icon: BookOpen, component: HelpWorkspace, place: "footer" },
] as const satisfies readonly WorkspaceEntry[];

export type WorkspaceId = (typeof WORKSPACES)[number]["id"];

export const FEATURES: readonly FeatureEntry[] = [
  { id: "hotspots", repairSelection: repairHotspotSelection },
  { id: "panorama", repairSelection: repairPendingPlacement },
  { id: "maps", repairSelection: repairFloorplanSelection },
];

export const SELECTION_REPAIRS = FEATURES.flatMap((feature) => (feature.repairSelection ? [feature.repairSelection] : []));
