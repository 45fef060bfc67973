// The shape of a workspace registry entry and of a feature's plug-ins (see ../registry.ts).
import type { ComponentType } from "react";
import type { LucideIcon } from "lucide-react";
import type { EditorAction, SelectionRepair } from "./actions";

export interface WorkspaceEntry {
  id: string;
  label: string;
  icon: LucideIcon;
  component: ComponentType;
  // Where the sidebar lists it: the main navigation (also the narrow-window bar) or its foot.
  place?: "navigation" | "footer";
}

// What a feature adds to the editor beside (or without) a workspace of its own.
export interface FeatureEntry {
  id: string;
  repairSelection?: SelectionRepair;
  // Actions that run on a key press of their own (their key test), with no arguments.
  keyActions?: readonly EditorAction[];
}
