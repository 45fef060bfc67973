// Every area with its scenes as chips in the order their links lead, joined by connectors.
import { Fragment, useMemo, useState } from "react";
import { effectiveAreas, sceneAreaId, type TourProject } from "../../../../model";
import { assetSource, initials, overviewChain, thumbnailAsset } from "../queries";
import { useCardPicture } from "../thumbnails";

type Scene = TourProject["scenes"][number];

export function OverviewMap({ project, activeSceneId, onSelect }: { project: TourProject; activeSceneId: string; onSelect: (id: string) => void }) {
  const rows = useMemo(
    () =>
      effectiveAreas(project).map((area) => ({
        area,
        chain: overviewChain(project.scenes.filter((scene) => sceneAreaId(project, scene) === area.id)),
      })),
    [project],
  );
  return (
    <section className="project-overview" aria-label="Areas and scenes overview">
      {rows.map(({ area, chain }) => (
        <div key={area.id} className="overview-area">
          <span className="overview-area-name">{area.name}</span>
          <div className="overview-row">
            {chain.length === 0 ? (
              <span className="overview-empty-dot" title="No scenes in this area" />
            ) : (
              chain.map(({ scene, linked }, index) => (
                <Fragment key={scene.id}>
                  {index > 0 && (
                    <span
                      className={`overview-connector${linked ? " linked" : ""}`}
                      title={linked ? "Connected by a navigation hotspot" : "Not directly linked"}
                    />
                  )}
                  <OverviewChip project={project} scene={scene} active={scene.id === activeSceneId} onSelect={onSelect} />
                </Fragment>
              ))
            )}
          </div>
        </div>
      ))}
    </section>
  );
}

function OverviewChip({ project, scene, active, onSelect }: { project: TourProject; scene: Scene; active: boolean; onSelect: (id: string) => void }) {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const asset = thumbnailAsset(project, scene);
  const picture = useCardPicture(asset && assetSource(asset), element);
  return (
    <button
      ref={setElement}
      type="button"
      className={`overview-scene-chip${active ? " active" : ""}`}
      title={scene.name}
      aria-current={active ? "true" : undefined}
      onClick={() => onSelect(scene.id)}
    >
      {picture ? <img src={picture} alt="" /> : <span aria-hidden="true">{initials(scene.name)}</span>}
      <span className="visually-hidden">{scene.name}</span>
    </button>
  );
}
