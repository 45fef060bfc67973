import type { CSSProperties } from "react";
import { PropertiesPane } from "../hotspots/PropertiesPane";
import { ViewerColumn } from "../panorama/ViewerColumn";
import { useObservable, useServices } from "../shell/EditorContext";
import { ResizeHandle } from "../shell/ui/ResizeHandle";
import { ExplorerPane } from "./ExplorerPane";
import "./scenes.css";

// The Scenes workspace: explorer, viewer column and properties side by side, the outer two
// resizable and collapsible.
export function ScenesWorkspace() {
  const { layout } = useServices();
  const { collapsed, widths } = useObservable(layout);
  const className = [
    "scenes-grid",
    collapsed.explorer ? "explorer-collapsed" : "",
    collapsed.properties ? "properties-collapsed" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const style = {
    "--explorer-width": `${widths.explorer}px`,
    "--properties-width": `${widths.properties}px`,
  } as CSSProperties;
  return (
    <div className={className} style={style}>
      <ExplorerPane collapsed={collapsed.explorer} />
      {collapsed.explorer ? <span className="resize-placeholder" /> : <ResizeHandle panel="explorer" label="Resize explorer" />}
      <ViewerColumn />
      {collapsed.properties ? <span className="resize-placeholder" /> : <ResizeHandle panel="properties" label="Resize properties" />}
      <PropertiesPane collapsed={collapsed.properties} />
    </div>
  );
}
