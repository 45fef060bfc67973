import { Map } from "lucide-react";
import { placeholderWorkspace } from "../shell/ui/WorkspacePlaceholder";

export const MapsWorkspace = placeholderWorkspace({
  title: "Maps",
  description: "Floor plans and site maps with a pin for each scene.",
  icon: Map,
});
