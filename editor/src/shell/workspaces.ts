// The workspaces in navigation order, with their icons.
import { FolderKanban, Images, Library, Map, PackageOpen, Settings, type LucideIcon } from "lucide-react";
import type { WorkspaceId } from "./constants";

export interface WorkspaceEntry {
  id: WorkspaceId;
  label: string;
  icon: LucideIcon;
}

export const NAVIGATION: readonly WorkspaceEntry[] = [
  { id: "projects", label: "Projects", icon: FolderKanban },
  { id: "scenes", label: "Scenes", icon: Images },
  { id: "assets", label: "Assets", icon: Library },
  { id: "floorplans", label: "Maps", icon: Map },
  { id: "export", label: "Export", icon: PackageOpen },
  { id: "settings", label: "Settings", icon: Settings },
];
