import { BookOpen, Library, Map, PackageOpen, Settings } from "lucide-react";
import type { WorkspaceId } from "../constants";
import { WorkspaceFrame } from "./WorkspaceFrame";

const FRAMES: Record<Exclude<WorkspaceId, "projects" | "scenes">, { title: string; description: string; icon: typeof Library }> = {
  assets: { title: "Assets", description: "The media of this project: panoramas, pictures, video, audio, documents and 3D models.", icon: Library },
  floorplans: { title: "Maps", description: "Floor plans and site maps with a pin for each scene.", icon: Map },
  export: { title: "Export", description: "The finished tour as a website folder you can upload anywhere.", icon: PackageOpen },
  settings: { title: "Settings", description: "Branding, welcome page, visitor controls and the guided tour.", icon: Settings },
  help: { title: "Help", description: "How to build, preview and publish a tour.", icon: BookOpen },
};

// The frame of a workspace whose content lives in its own part of the editor.
export function WorkspacePlaceholder({ id }: { id: keyof typeof FRAMES }) {
  const frame = FRAMES[id];
  return <WorkspaceFrame title={frame.title} description={frame.description} icon={frame.icon} />;
}
