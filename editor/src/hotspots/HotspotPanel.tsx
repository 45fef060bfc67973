// The properties panel for a selected hotspot: header card, then the content, Style and Place tabs.
import { useEffect, useRef, useState, type ReactNode } from "react";
import {
  ArrowRight,
  ChevronDown,
  Copy,
  Crosshair,
  Eye,
  Glasses,
  Globe,
  Lock,
  LockOpen,
  Monitor,
  Move,
  Palette,
  Pin,
  Scan,
  Trash2,
  Landmark as LandmarkIcon,
} from "lucide-react";
import {
  COLOR_SWATCHES,
  hotspotShape,
  hotspotTypeInfo,
  ICON_OPTIONS,
  type Hotspot,
  type HotspotAppearance,
  type TourProject,
} from "../../../model";
import { useEditor, useServices } from "../shell/EditorContext";
import { contrastInk, hotspotColor, markerSize, shortTypeLabel } from "../panorama/view/markers";
import { deleteSelectedHotspot, deleteStyle, duplicateHotspotInto, editHotspot, saveStyle } from "./actions";
import { ContentTab } from "../content/ContentTab";
import { moveHotspot } from "../panorama/actions";
import { MiniMap } from "../panorama/MiniMap";
import { IMAGE_ACCEPT, uploadMarkerImage } from "./imageUpload";
import { glyph, hotspotGlyph, typeGlyph } from "./icons";
import {
  appearanceOf,
  appearanceUpdate,
  applyStyle,
  chooseIcon,
  highlightRectangle,
  highlightUpdate,
  hotspotSummary,
  nudgedPosition,
  optionUpdate,
  positionUpdate,
  renameHotspot,
} from "./operations";
import "./hotspots.css";

type Scene = TourProject["scenes"][number];
type Tab = "action" | "look" | "position";
const TAB_KEY = "lumora-editor-hotspot-tab";

function storedTab(): Tab {
  try {
    const value = localStorage.getItem(TAB_KEY);
    return value === "look" || value === "position" ? value : "action";
  } catch {
    return "action";
  }
}

export function useHotspotEdit(hotspot: Hotspot) {
  const { store } = useServices();
  return (change: (current: Hotspot) => Hotspot, message: string, merge?: string) =>
    store.run(editHotspot, { id: hotspot.id, change, message, merge });
}

export function HotspotPanel({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  const [tab, setTab] = useState<Tab>(storedTab);
  const choose = (next: Tab) => {
    setTab(next);
    try {
      localStorage.setItem(TAB_KEY, next);
    } catch {
      // The choice lasts this session only.
    }
  };
  const shape = hotspotShape(hotspot);
  const first = hotspot.type === "navigation" ? "Destination" : hotspot.type === "text" ? "Text" : shape === "landmark" ? "Sign" : "Content";
  const tabs: { id: Tab; label: string; panel: string; icon: ReactNode }[] = [
    { id: "action", label: first, panel: "What it does", icon: <ArrowRight size={15} aria-hidden="true" /> },
    { id: "look", label: "Style", panel: "Look", icon: <Palette size={15} aria-hidden="true" /> },
    { id: "position", label: "Place", panel: "Position", icon: <Move size={15} aria-hidden="true" /> },
  ];
  const current = tabs.find((entry) => entry.id === tab)!;
  return (
    <div className="hotspot-panel">
      <HeaderCard project={project} scene={scene} hotspot={hotspot} />
      <div className="hotspot-tabs" role="tablist" aria-label="Hotspot settings">
        {tabs.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            id={`hotspot-tab-${entry.id}`}
            aria-selected={entry.id === tab}
            aria-controls={`hotspot-panel-${entry.id}`}
            tabIndex={entry.id === tab ? 0 : -1}
            className={`hotspot-tab${entry.id === tab ? " active" : ""}`}
            onClick={() => choose(entry.id)}
            onKeyDown={(event) => {
              if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
              const index = tabs.findIndex((candidate) => candidate.id === tab);
              const next = tabs[(index + (event.key === "ArrowRight" ? 1 : tabs.length - 1)) % tabs.length];
              choose(next.id);
              document.getElementById(`hotspot-tab-${next.id}`)?.focus();
            }}
          >
            {entry.icon}
            {entry.label}
          </button>
        ))}
      </div>
      <div className="hotspot-tab-panel" role="tabpanel" id={`hotspot-panel-${tab}`} aria-labelledby={`hotspot-tab-${tab}`} aria-label={current.panel}>
        {tab === "action" && <ContentTab project={project} scene={scene} hotspot={hotspot} />}
        {tab === "look" && <StyleTab project={project} hotspot={hotspot} />}
        {tab === "position" && <PlaceTab project={project} scene={scene} hotspot={hotspot} />}
      </div>
    </div>
  );
}

function HeaderCard({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  const { store, dialogs, hooks } = useServices();
  const edit = useHotspotEdit(hotspot);
  const [menuOpen, setMenuOpen] = useState(false);
  const shape = hotspotShape(hotspot);
  const landmark = hotspot.type === "info" && shape === "landmark";
  const TypeIcon = typeGlyph(hotspot);
  const typeLabel = landmark ? "Landmark" : (hotspotTypeInfo(hotspot.type)?.name ?? hotspot.type);
  const color = hotspotColor(hotspot);
  const remove = async () => {
    const yes = await dialogs.confirm({ title: "Delete hotspot?", message: `Delete hotspot "${hotspot.label}"?`, confirmLabel: "Delete", tone: "danger" });
    if (yes) store.run(deleteSelectedHotspot, { id: hotspot.id });
  };
  // The Delete and Backspace keys ask the same question.
  const removeRef = useRef(remove);
  removeRef.current = remove;
  useEffect(() => {
    hooks.deleteSelectedHotspot = () => void removeRef.current();
    return () => {
      delete hooks.deleteSelectedHotspot;
    };
  }, [hooks]);
  return (
    <div className="hotspot-header-card" style={{ "--hotspot-color": color } as React.CSSProperties}>
      <div className="hotspot-header-row">
        <span className="hotspot-type-badge" style={{ color: contrastInk(color) }} title={hotspotSummary(project, hotspot, shortTypeLabel(hotspot.type))}>
          <TypeIcon size={15} aria-hidden="true" />
          <strong>{typeLabel}</strong>
        </span>
        <span className="hotspot-header-actions">
          <button
            type="button"
            className="icon-button"
            aria-label={hotspot.locked ? "Unlock position" : "Lock position"}
            aria-pressed={!!hotspot.locked}
            title={hotspot.locked ? "Locked - can't be dragged. Click to unlock" : "Lock position"}
            onClick={() => edit((h) => optionUpdate(h, { locked: !h.locked }), "Updated hotspot options")}
          >
            {hotspot.locked ? <Lock size={16} aria-hidden="true" /> : <LockOpen size={16} aria-hidden="true" />}
          </button>
          <span className="hotspot-menu-anchor">
            <button
              type="button"
              className="icon-button"
              aria-label="Duplicate or copy"
              aria-expanded={menuOpen}
              title="Duplicate, or copy to another scene"
              onClick={() => setMenuOpen((open) => !open)}
            >
              <Copy size={16} aria-hidden="true" />
            </button>
            {menuOpen && (
              <span className="hotspot-menu" role="menu">
                {[scene, ...project.scenes.filter((candidate) => candidate.id !== scene.id)].map((destination) => (
                  <button
                    key={destination.id}
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      setMenuOpen(false);
                      store.run(duplicateHotspotInto, { id: hotspot.id, destinationId: destination.id });
                    }}
                  >
                    {destination.id === scene.id ? "Duplicate here" : `Copy to ${destination.name}`}
                  </button>
                ))}
              </span>
            )}
          </span>
          <button type="button" className="icon-button danger" aria-label="Delete hotspot" title="Delete hotspot (Delete key)" onClick={() => void remove()}>
            <Trash2 size={16} aria-hidden="true" />
          </button>
        </span>
      </div>
      <label className="hotspot-field">
        <span>Label</span>
        <input
          aria-label="Hotspot label"
          placeholder="Shown to visitors"
          value={hotspot.label}
          onChange={(event) => edit((h) => renameHotspot(h, event.target.value), "Updated hotspot", "label")}
        />
      </label>
    </div>
  );
}

function Choice<T extends string>({
  label,
  value,
  options,
  onChoose,
}: {
  label: string;
  value: T;
  options: readonly { value: T; label: string; hint?: string; icon?: ReactNode }[];
  onChoose: (value: T) => void;
}) {
  return (
    <div className="segmented" role="radiogroup" aria-label={label}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          className={option.value === value ? "active" : ""}
          title={option.hint}
          onClick={() => option.value !== value && onChoose(option.value)}
        >
          {option.icon}
          {option.label}
        </button>
      ))}
    </div>
  );
}

function Group({ title, children, note }: { title: string; children: ReactNode; note?: string }) {
  return (
    <section className="prop-group">
      <h4>
        {title}
        {note && <small>{note}</small>}
      </h4>
      {children}
    </section>
  );
}

function StyleTab({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const edit = useHotspotEdit(hotspot);
  const appearance = (fields: HotspotAppearance, merge?: string) => edit((h) => appearanceUpdate(h, fields), "Updated hotspot appearance", merge);
  const shape = hotspotShape(hotspot);
  const landmarkInfo = hotspot.type === "info" && shape === "landmark";
  const plainMarker = shape === "marker" && !(hotspot.type === "navigation" && (hotspot.navigationStyle === "move" || hotspot.navigationStyle === "arrow"));
  const color = hotspotColor(hotspot);
  const size = markerSize(hotspot);
  const Glyph = hotspotGlyph(hotspot);
  return (
    <div className="hotspot-style" role="group" aria-label="Hotspot appearance">
      {hotspot.type !== "text" && !landmarkInfo && (
        <Group title="Shape">
          <Choice
            label="Hotspot shape"
            value={shape}
            options={[
              { value: "marker", label: "Marker", hint: "A marker at one point", icon: <Pin size={15} aria-hidden="true" /> },
              ...(shape === "landmark" ? [{ value: "landmark" as const, label: "Landmark", hint: "A card on a pole", icon: <LandmarkIcon size={15} aria-hidden="true" /> }] : []),
              { value: "highlight", label: "Highlight", hint: "Outline part of the photo - a door, a machine, a painting", icon: <Scan size={15} aria-hidden="true" /> },
            ]}
            onChoose={(next) => {
              if (next === "highlight") {
                const result = highlightUpdate(hotspot, highlightRectangle(hotspot.position));
                edit(() => result.hotspot, result.message);
              } else if (next === "marker") {
                edit(({ callout: _c, polygon: _p, ...rest }) => rest, "Turned the hotspot back into a marker");
              }
            }}
          />
          {shape === "highlight" && <p className="prop-hint">Drag the corners in the 360 view. Drag + to add one, double-click to remove.</p>}
        </Group>
      )}
      {shape === "highlight" && (
        <Group title="Visible">
          <Choice
            label="Visible"
            value={hotspot.polygonHighlight ?? "always"}
            options={[
              { value: "always", label: "Always" },
              { value: "hover", label: "On hover" },
            ]}
            onChoose={(value) => edit((h) => ({ ...h, polygonHighlight: value }), "Updated hotspot appearance")}
          />
        </Group>
      )}
      {shape === "landmark" && (
        <Group title="Card colour">
          <input
            type="color"
            aria-label="Landmark card colour"
            value={hotspot.callout?.cardColor ?? color}
            onChange={(event) => edit((h) => ({ ...h, polygon: undefined, callout: { ...h.callout, cardColor: event.target.value } }), "Updated landmark", "card-color")}
          />
          <label className="slider-row">
            <span>Pole height</span>
            <small>Short</small>
            <input
              type="range"
              aria-label="Landmark pole height"
              min={30}
              max={220}
              step={5}
              value={hotspot.callout?.poleHeight ?? 90}
              onChange={(event) =>
                edit((h) => ({ ...h, callout: { ...h.callout, poleHeight: Math.min(220, Math.max(30, Math.round(Number(event.target.value)))) } }), "Updated landmark", "pole")
              }
            />
            <small>Tall</small>
          </label>
        </Group>
      )}
      {plainMarker && (
        <Group title="Marker shape">
          <Choice
            label="Marker shape"
            value={hotspot.markerShape ?? "circle"}
            options={(["circle", "diamond", "square", "ring"] as const).map((value) => ({
              value,
              label: value[0].toUpperCase() + value.slice(1),
              icon: <span className={`shape-swatch ${value}`} style={{ "--swatch": color } as React.CSSProperties} aria-hidden="true" />,
            }))}
            onChoose={(value) => appearance({ markerShape: value })}
          />
          <div className="size-row">
            <span className={`marker-preview${hotspot.pulse ? " pulse" : ""}`} style={{ background: color }} aria-hidden="true">
              <Glyph size={13} />
            </span>
            <input
              type="number"
              aria-label="Hotspot icon size in pixels"
              min={24}
              max={72}
              step={2}
              value={size}
              onChange={(event) => {
                const value = Number(event.target.value);
                if (event.target.value !== "" && Number.isFinite(value)) appearance({ iconSize: value }, "size");
              }}
            />
            <span>px</span>
            <small>Small</small>
            <input type="range" aria-label="Hotspot icon size" min={24} max={72} step={2} value={size} onChange={(event) => appearance({ iconSize: Number(event.target.value) }, "size")} />
            <small>Large</small>
          </div>
        </Group>
      )}
      <label className="check-row">
        <input type="checkbox" checked={!!hotspot.pulse} onChange={(event) => appearance({ pulse: event.target.checked || undefined })} />
        Pulse to draw attention
      </label>
      {plainMarker && hotspot.pulse && (
        <Choice
          label="Pulse style"
          value={hotspot.pulseStyle ?? "glow"}
          options={[
            { value: "glow", label: "Glow" },
            { value: "ripple", label: "Ripple" },
          ]}
          onChoose={(value) => appearance({ pulseStyle: value })}
        />
      )}
      {shape !== "landmark" && (
        <Group title="Label">
          <Choice
            label="Label"
            value={hotspot.labelMode ?? "hover"}
            options={[
              { value: "hidden" as const, label: shape === "highlight" ? "Hidden" : "Icon only" },
              { value: "hover" as const, label: "On hover" },
              { value: "always" as const, label: "Always" },
              ...(plainMarker ? [{ value: "tag" as const, label: "Tag" }] : []),
            ]}
            onChoose={(value) => appearance({ labelMode: value })}
          />
        </Group>
      )}
      <Group title="Color">
        <div className="swatches">
          {COLOR_SWATCHES.map((swatch) => (
            <button
              key={swatch}
              type="button"
              className={`swatch${swatch.toLowerCase() === color.toLowerCase() ? " selected" : ""}`}
              style={{ background: swatch }}
              aria-label={`Use color ${swatch}`}
              aria-pressed={swatch.toLowerCase() === color.toLowerCase()}
              title={swatch}
              onClick={() => appearance({ iconColor: swatch })}
            />
          ))}
          <label className="custom-color">
            Custom
            <input type="color" value={color} onChange={(event) => appearance({ iconColor: event.target.value }, "color")} />
          </label>
        </div>
      </Group>
      {shape !== "highlight" && plainMarker && <IconPicker project={project} hotspot={hotspot} />}
      <SavedStyles project={project} hotspot={hotspot} />
      <Group title="See-through">
        <label className="slider-row">
          <input
            type="range"
            aria-label="Hotspot opacity"
            min={0.3}
            max={1}
            step={0.05}
            value={hotspot.opacity ?? 1}
            onChange={(event) => edit((h) => optionUpdate(h, { opacity: Number(event.target.value) }), "Updated hotspot options", "opacity")}
          />
          <span>{Math.round((hotspot.opacity ?? 1) * 100)}%</span>
        </label>
      </Group>
    </div>
  );
}

function IconPicker({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const services = useServices();
  const upload = useRef<HTMLInputElement>(null);
  const edit = useHotspotEdit(hotspot);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const Glyph = hotspotGlyph(hotspot);
  const TypeGlyph = glyph(hotspotTypeInfo(hotspot.type)?.icon);
  const images = project.assets.filter((asset) => asset.kind === "image");
  const hasImage = !!hotspot.iconAssetId;
  const matches = ICON_OPTIONS.filter((icon) => icon.label.toLowerCase().includes(query.trim().toLowerCase()));
  const currentName = hotspot.iconName ?? "default";
  return (
    <Group title="Marker">
      <button type="button" className="button small icon-toggle" aria-expanded={open} onClick={() => setOpen((value) => !value)}>
        <Glyph size={15} aria-hidden="true" />
        {hasImage ? "Custom image" : "Change icon or image"}
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div className="icon-picker">
          <label className="hotspot-field">
            <span>Custom image</span>
            <select
              aria-label="Custom marker image"
              value={hotspot.iconAssetId ?? ""}
              onChange={(event) => edit((h) => appearanceUpdate(h, { iconAssetId: event.target.value || undefined }), "Updated hotspot appearance")}
            >
              <option value="">None - use an icon</option>
              {images.map((asset) => (
                <option key={asset.id} value={asset.id}>
                  {asset.name}
                </option>
              ))}
            </select>
          </label>
          <button type="button" className="button small" title="Upload an image (logo, photo...) to show in the marker" onClick={() => upload.current?.click()}>
            Upload
          </button>
          <input
            ref={upload}
            type="file"
            accept={IMAGE_ACCEPT}
            className="visually-hidden"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(event) => {
              const file = event.currentTarget.files?.[0];
              event.currentTarget.value = "";
              if (file) void uploadMarkerImage(services, hotspot.id, file);
            }}
          />
          <p className="prop-label">Icon{hasImage && " (choosing one replaces the custom image)"}</p>
          <input type="search" aria-label="Search icons" placeholder="Search icons..." value={query} onChange={(event) => setQuery(event.target.value)} />
          {matches.length === 0 ? (
            <p className="prop-hint">No icons match "{query}"</p>
          ) : (
            <div className="icon-grid">
              {matches.map((icon) => {
                const Icon = icon.name === "default" ? TypeGlyph : glyph(icon.lucide);
                const selected = !hasImage && icon.name === currentName;
                return (
                  <button
                    key={icon.name}
                    type="button"
                    className={`icon-choice${selected ? " selected" : ""}`}
                    aria-label={`Use ${icon.label} icon`}
                    aria-pressed={selected}
                    title={icon.label}
                    onClick={() => edit((h) => chooseIcon(h, icon.name), "Updated hotspot appearance")}
                  >
                    <Icon size={16} aria-hidden="true" />
                  </button>
                );
              })}
            </div>
          )}
        </div>
      )}
    </Group>
  );
}

function PlaceTab({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  const { store } = useServices();
  const edit = useHotspotEdit(hotspot);
  const move = (change: { yaw?: number; pitch?: number }, message = "Updated hotspot", merge?: string) =>
    edit((h) => positionUpdate(h, change), message, merge);
  const nudge = (direction: "up" | "down" | "left" | "right", shift: boolean) => move(nudgedPosition(hotspot.position, direction, shift ? 10 : 1), "Updated hotspot", "nudge");
  return (
    <div className="hotspot-place">
      <div className="button-row">
        <button
          type="button"
          className="button small"
          title="Look where you want it in the 360 view, then click"
          onClick={() => {
            const pose = store.getState().cameraPose;
            move({ yaw: Math.round(pose.yaw), pitch: Math.round(pose.pitch) }, "Moved the hotspot to the middle of the view");
          }}
        >
          <Crosshair size={15} aria-hidden="true" />
          Move to the middle of my view
        </button>
        <button
          type="button"
          className="button small"
          title="Turn the 360 view to this hotspot"
          onClick={() => store.requestFocus({ yaw: hotspot.position.yaw, pitch: hotspot.position.pitch, id: String(Date.now()) })}
        >
          <Eye size={15} aria-hidden="true" />
          Show in view
        </button>
      </div>
      <Group title="Drag on the map" note="whole 360 view, flattened">
        <MiniMap
          hotspots={scene.hotspots}
          panorama={project.assets.find((asset) => asset.id === scene.panoramaAssetId)}
          selectedHotspotId={hotspot.id}
          onSelect={(id) => store.selectHotspot(id)}
          onMove={(id, yaw, pitch) => store.run(moveHotspot, { id, yaw, pitch })}
        />
      </Group>
      <Group title="Who sees it">
        <Choice
          label="Show in"
          value={hotspot.showIn ?? "all"}
          options={[
            { value: "all", label: "Everywhere", icon: <Globe size={14} aria-hidden="true" /> },
            { value: "browser", label: "Browser", icon: <Monitor size={14} aria-hidden="true" /> },
            { value: "vr", label: "VR only", icon: <Glasses size={14} aria-hidden="true" /> },
          ]}
          onChoose={(value) => edit((h) => optionUpdate(h, { showIn: value }), "Updated hotspot options")}
        />
        <label className="check-row">
          <input type="checkbox" role="switch" checked={!!hotspot.locked} onChange={(event) => edit((h) => optionUpdate(h, { locked: event.target.checked }), "Updated hotspot options")} />
          <span>
            Lock position
            <small>Stops it being dragged by accident in the 360 view</small>
          </span>
        </label>
      </Group>
      <details className="prop-fold">
        <summary>Fine-tune by numbers</summary>
        <p className="prop-hint">Arrows move it 1° - hold Shift for 10°</p>
        <div className="position-control" role="group" aria-label="Hotspot position">
          <label>
            Yaw
            <input
              type="number"
              min={-180}
              max={180}
              value={hotspot.position.yaw}
              onChange={(event) => event.target.value !== "" && move({ yaw: Math.min(180, Math.max(-180, Number(event.target.value))) }, "Updated hotspot", "yaw")}
            />
          </label>
          <label>
            Pitch
            <input
              type="number"
              min={-90}
              max={90}
              value={hotspot.position.pitch}
              onChange={(event) => event.target.value !== "" && move({ pitch: Math.min(90, Math.max(-90, Number(event.target.value))) }, "Updated hotspot", "pitch")}
            />
          </label>
          <div className="nudge-pad" role="group" aria-label="Nudge hotspot position">
            {(
              [
                ["up", "Move hotspot up", "Move up", "▲"],
                ["left", "Move hotspot left", "Move left", "◀"],
                ["right", "Move hotspot right", "Move right", "▶"],
                ["down", "Move hotspot down", "Move down", "▼"],
              ] as const
            ).map(([direction, label, title, mark]) => (
              <button key={direction} type="button" className={`nudge ${direction}`} aria-label={label} title={title} onClick={(event) => nudge(direction, event.shiftKey)}>
                {mark}
              </button>
            ))}
          </div>
        </div>
      </details>
      <p className="prop-hint">Tip: you can also drag the hotspot straight in the 360 view.</p>
    </div>
  );
}

function SavedStyles({ project, hotspot }: { project: TourProject; hotspot: Hotspot }) {
  const { store, dialogs } = useServices();
  const edit = useHotspotEdit(hotspot);
  const presets = project.hotspotPresets ?? [];
  const save = async () => {
    const proposed = `Style ${presets.length + 1}`;
    const names = new Set(presets.map((preset) => preset.name));
    const name = await dialogs.prompt({
      title: "Save hotspot style",
      label: "Style name",
      defaultValue: proposed,
      confirmLabel: "Save style",
      validate: (value) => (names.has(value) ? "A style with this name already exists" : null),
    });
    if (name === null) return;
    store.run(saveStyle, { name: name || "Style", appearance: appearanceOf(hotspot) });
  };
  return (
    <details className="prop-fold">
      <summary>
        Saved styles <small className="prop-hint">reuse this look on other hotspots</small>
      </summary>
      <div className="preset-chips">
        {presets.map((preset) => (
          <span key={preset.id} className="preset-chip">
            <button
              type="button"
              title={`Apply "${preset.name}" to this hotspot`}
              onClick={() => edit((h) => applyStyle(h, preset.appearance), "Updated hotspot appearance")}
            >
              <span className="swatch small" style={{ background: preset.appearance.iconColor ?? hotspotColor(hotspot) }} aria-hidden="true" />
              {preset.name}
            </button>
            <button type="button" className="icon-button" aria-label={`Delete preset ${preset.name}`} title="Delete preset" onClick={() => store.run(deleteStyle, { id: preset.id })}>
              <Trash2 size={13} aria-hidden="true" />
            </button>
          </span>
        ))}
      </div>
      <button type="button" className="button small" title="Save this hotspot's size, label, color, icon and pulse as a reusable style" onClick={() => void save()}>
        Save this style
      </button>
    </details>
  );
}
