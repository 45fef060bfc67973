// The first tab of the hotspot panel: the editor of what the hotspot does, by type.
import { isMediaHotspotType, type Hotspot, type TourProject } from "../../../model";
import { InfoContent } from "./InfoContent";
import { MediaContent } from "./MediaContent";
import { NavigationContent } from "./NavigationContent";
import { WallTextContent } from "./WallTextContent";
import "./content.css";

type Scene = TourProject["scenes"][number];

export function ContentTab({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  if (hotspot.type === "navigation") return <NavigationContent project={project} scene={scene} hotspot={hotspot} />;
  if (hotspot.type === "info") return <InfoContent project={project} hotspot={hotspot} />;
  if (hotspot.type === "text") return <WallTextContent hotspot={hotspot} />;
  if (isMediaHotspotType(hotspot.type)) return <MediaContent project={project} hotspot={hotspot} />;
  return null;
}
