import { Settings } from "lucide-react";
import { placeholderWorkspace } from "../shell/ui/WorkspacePlaceholder";

export const SettingsWorkspace = placeholderWorkspace({
  title: "Settings",
  description: "Branding, welcome page, visitor controls and the guided tour.",
  icon: Settings,
});
