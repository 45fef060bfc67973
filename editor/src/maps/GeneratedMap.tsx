import { House } from "lucide-react";
import { useLayoutEffect, useRef, useState } from "react";
import { effectiveAreas, sceneAreaId, type TourProject } from "../../../model";
import { assetSource } from "../explorer/queries";
import { edgeOffset, routeEdge, type Box, type Edge } from "./operations";

// Six colours cycle over the areas; an edge takes the colour of its source scene's area.
const EDGE_COLOURS = ["#5b8cff", "#a78bfa", "#f472b6", "#f59e0b", "#34d399", "#38bdf8"];

export function GeneratedMap({
  project,
  edges,
  activeSceneId,
  picked,
  onPick,
}: {
  project: TourProject;
  edges: readonly Edge[];
  activeSceneId: string;
  picked: string | null;
  onPick: (id: string) => void;
}) {
  const map = useRef<HTMLDivElement>(null);
  const [paths, setPaths] = useState<{ d: string; colour: number; key: string }[]>([]);
  const areas = effectiveAreas(project);
  const areaIndex = new Map(areas.map((area, index) => [area.id, index]));
  const colourOf = (sceneId: string) => {
    const scene = project.scenes.find((s) => s.id === sceneId);
    return (areaIndex.get(scene ? sceneAreaId(project, scene) : "") ?? 0) % EDGE_COLOURS.length;
  };
  const themeId = project.siteMap?.themeId ?? "blueprint";

  useLayoutEffect(() => {
    const root = map.current;
    if (!root) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const origin = root.getBoundingClientRect();
      const box = (id: string): Box | null => {
        const el = root.querySelector(`[data-scene-id="${CSS.escape(id)}"]`);
        if (!el) return null;
        const r = el.getBoundingClientRect();
        return { left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height };
      };
      setPaths(
        edges.flatMap((edge) => {
          const a = box(edge.from);
          const b = box(edge.to);
          return a && b ? [{ d: routeEdge(a, b, edgeOffset(edges, edge)), colour: colourOf(edge.from), key: `${edge.from}>${edge.to}` }] : [];
        }),
      );
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    const observer = new ResizeObserver(schedule);
    observer.observe(root);
    root.querySelectorAll(".site-map-scene").forEach((el) => observer.observe(el));
    return () => {
      observer.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project, edges]);

  return (
    <div ref={map} className={`auto-site-map site-map-theme-${themeId}`} aria-label="Generated site map" role="group">
      <svg className="site-map-edges" aria-hidden="true">
        <defs>
          {EDGE_COLOURS.map((colour, index) => (
            <marker key={colour} id={`site-map-arrow-${index}`} viewBox="0 0 10 10" refX="8" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">
              <path d="M0,0 L10,5 L0,10 z" fill={colour} />
            </marker>
          ))}
        </defs>
        {paths.map((path) => (
          <path key={path.key} d={path.d} fill="none" stroke={EDGE_COLOURS[path.colour]} strokeWidth={2} markerEnd={`url(#site-map-arrow-${path.colour})`} />
        ))}
      </svg>
      {areas.map((area, index) => {
        const scenes = project.scenes.filter((scene) => sceneAreaId(project, scene) === area.id);
        return (
          <section key={area.id} className={`site-map-room${index % 2 === 1 ? " alternate" : ""}`} style={{ borderLeftColor: EDGE_COLOURS[index % EDGE_COLOURS.length] }} aria-label={area.name}>
            <h3 className="site-map-room-name">{area.name}</h3>
            {scenes.length === 0 ? (
              <p className="site-map-empty">No scenes yet</p>
            ) : (
              <div className="site-map-scenes">
                {scenes.map((scene) => {
                  const thumb = assetSource(project.assets.find((asset) => asset.id === (scene.thumbnailAssetId ?? scene.panoramaAssetId)));
                  return (
                    <button
                      key={scene.id}
                      type="button"
                      data-scene-id={scene.id}
                      title={scene.name}
                      className={`site-map-scene${scene.id === activeSceneId ? " active" : ""}${scene.id === picked ? " inspecting" : ""}`}
                      onClick={() => onPick(scene.id)}
                    >
                      <span className="site-map-thumb">{thumb ? <img src={thumb} alt="" /> : <House size={18} aria-hidden="true" />}</span>
                      <span className="site-map-scene-name">{scene.name}</span>
                    </button>
                  );
                })}
              </div>
            )}
          </section>
        );
      })}
    </div>
  );
}
