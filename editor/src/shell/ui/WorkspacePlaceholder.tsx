import type { LucideIcon } from "lucide-react";
import { WorkspaceFrame } from "./WorkspaceFrame";

// The frame of a workspace whose content is still to come: its title and what it is for.
export function placeholderWorkspace(frame: { title: string; description: string; icon: LucideIcon }) {
  function Placeholder() {
    return <WorkspaceFrame title={frame.title} description={frame.description} icon={frame.icon} />;
  }
  Placeholder.displayName = `${frame.title}Placeholder`;
  return Placeholder;
}
