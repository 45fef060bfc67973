import { PackageOpen } from "lucide-react";
import { placeholderWorkspace } from "../shell/ui/WorkspacePlaceholder";

export const ExportWorkspace = placeholderWorkspace({
  title: "Export",
  description: "The finished tour as a website folder you can upload anywhere.",
  icon: PackageOpen,
});
