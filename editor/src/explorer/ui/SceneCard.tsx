import { memo, useState, type PointerEvent as ReactPointerEvent } from "react";
import { Copy, FolderOpen, House, Trash2 } from "lucide-react";
import type { Scene } from "../../../../model";
import { sceneMeta } from "../queries";
import { useCardPicture } from "../thumbnails";
import { openContextMenu } from "./ContextMenu";

export interface SceneCardProps {
  scene: Scene;
  pictureSource?: string;
  active: boolean;
  dragging: boolean;
  dropBefore: boolean;
  onSelect: (id: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
  onPointerDown: (event: ReactPointerEvent, id: string) => void;
  // True right after a drag ended: the click that follows it selects nothing.
  clickSuppressed: () => boolean;
}

export const SceneCard = memo(function SceneCard(props: SceneCardProps) {
  const { scene, active, dragging, dropBefore } = props;
  const [element, setElement] = useState<HTMLElement | null>(null);
  const picture = useCardPicture(props.pictureSource, element);
  const className = ["scene-card", active ? "active" : "", dragging ? "dragging" : "", dropBefore && !dragging ? "drop-before" : ""]
    .filter(Boolean)
    .join(" ");
  return (
    <li
      ref={setElement}
      className={className}
      data-scene-id={scene.id}
      draggable={false}
      onPointerDown={(event) => props.onPointerDown(event, scene.id)}
      onContextMenu={(event) =>
        openContextMenu(event, [
          { label: "Open scene", icon: <FolderOpen size={15} aria-hidden="true" />, action: () => props.onSelect(scene.id) },
          { label: "Duplicate scene", icon: <Copy size={15} aria-hidden="true" />, action: () => props.onDuplicate(scene.id) },
          { label: "Delete scene", icon: <Trash2 size={15} aria-hidden="true" />, action: () => props.onDelete(scene.id), tone: "danger" },
        ])
      }
    >
      <button
        type="button"
        className="scene-card-main"
        aria-current={active ? "true" : undefined}
        onClick={() => {
          if (!props.clickSuppressed()) props.onSelect(scene.id);
        }}
      >
        <span className="scene-thumb" aria-hidden="true">
          {picture ? <img src={picture} alt="" draggable={false} /> : <House size={18} />}
        </span>
        <span className="scene-card-text">
          <strong className="scene-card-name">{scene.name}</strong>
          <span className="scene-card-meta">{sceneMeta(scene)}</span>
        </span>
      </button>
      <span className="scene-card-actions">
        <button type="button" className="icon-button" title="Duplicate scene" aria-label={`Duplicate ${scene.name}`} onClick={() => props.onDuplicate(scene.id)}>
          <Copy size={15} aria-hidden="true" />
        </button>
        <button type="button" className="icon-button danger" title="Delete scene" aria-label={`Delete ${scene.name}`} onClick={() => props.onDelete(scene.id)}>
          <Trash2 size={15} aria-hidden="true" />
        </button>
      </span>
    </li>
  );
});
