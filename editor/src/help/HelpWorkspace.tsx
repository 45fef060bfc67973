import { BookOpen } from "lucide-react";
import { placeholderWorkspace } from "../shell/ui/WorkspacePlaceholder";

export const HelpWorkspace = placeholderWorkspace({
  title: "Help",
  description: "How to build, preview and publish a tour.",
  icon: BookOpen,
});
