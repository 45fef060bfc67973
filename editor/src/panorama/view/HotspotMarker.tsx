// One point hotspot as drawn in the view, in the form its type and style give it.
import { memo, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";
import type { Asset, Hotspot } from "../../../../model";
import { hotspotGlyph } from "../../hotspots/icons";
import { contrastInk, hotspotColor, markerForm, markerSize, shortTypeLabel } from "./markers";

export interface MarkerHandlers {
  onPointerDown: (event: ReactPointerEvent) => void;
  onClick: () => void;
  onHover?: (inside: boolean) => void;
}

interface MarkerProps {
  hotspot: Hotspot;
  assets: readonly Asset[];
  selected: boolean;
  anchorRef: (element: HTMLElement | null) => void;
  onPointerDown: (event: ReactPointerEvent) => void;
  onClick: () => void;
  onHover?: (inside: boolean) => void;
  /** Shown on the hotspot while hotspots are being picked (a step number or a word). */
  pickMark?: string;
}

function classes(...names: (string | false | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}

// Drawn again only when what it shows changes; its handlers stay the same from render to render.
export const HotspotMarker = memo(HotspotMarkerFace);

function HotspotMarkerFace({ hotspot, assets, selected, anchorRef, onPointerDown, onClick, onHover, pickMark }: MarkerProps) {
  const form = markerForm(hotspot);
  const color = hotspotColor(hotspot);
  const size = markerSize(hotspot);
  const mode = hotspot.labelMode ?? "hover";
  const image = hotspot.iconAssetId ? assets.find((asset) => asset.id === hotspot.iconAssetId) : undefined;
  const imageSource = image?.objectUrl || image?.dataUrl;
  const Glyph = hotspotGlyph(hotspot);
  const face = (glyphSize: number) =>
    imageSource ? <img src={imageSource} alt="" className="viewer-hotspot-image" /> : <Glyph size={glyphSize} strokeWidth={2.4} aria-hidden="true" />;
  const common = {
    ref: anchorRef as (element: HTMLButtonElement | null) => void,
    type: "button" as const,
    onPointerDown,
    onClick: (event: React.MouseEvent) => {
      event.stopPropagation();
      onClick();
    },
    onPointerEnter: () => onHover?.(true),
    onPointerLeave: () => onHover?.(false),
    "data-hotspot-id": hotspot.id,
  };
  const mark = pickMark ? (
    <>
      {" "}
      <span className="viewer-pick-mark">{pickMark}</span>
    </>
  ) : null;
  // A picked hotspot's mark is part of what is seen, so it is part of the name too.
  const named = (name: string) => (pickMark ? `${name} ${pickMark}` : name);
  const picked = pickMark ? "picked" : undefined;
  const opacity = hotspot.opacity !== undefined ? { opacity: hotspot.opacity } : {};

  if (form === "wall-text") {
    const background = hotspot.textBackground
      ? `color-mix(in srgb, ${hotspot.textBackground} ${Math.round((hotspot.textBackgroundOpacity ?? 0.7) * 100)}%, transparent)`
      : undefined;
    const style: CSSProperties = {
      color: hotspot.textColor || hotspot.iconColor || "#60a5fa",
      fontSize: `${hotspot.textSize ?? 56}px`,
      textAlign: hotspot.textAlign ?? "center",
      background,
      ...opacity,
    };
    return (
      <button
        {...common}
        className={classes("viewer-anchor viewer-plane viewer-wall-text", selected && "selected", picked, hotspot.textBackground && "boxed", hotspot.textWeight === "regular" && "regular")}
        style={style}
      >
        {/* Named by its own words, so what is read out matches what is seen. */}
        <span className="visually-hidden">Text: </span>
        <strong>{hotspot.text}</strong>
        {hotspot.subtitle && <small>{hotspot.subtitle}</small>}
        {mark}
      </button>
    );
  }
  if (form === "landmark") {
    const card = hotspot.callout?.cardColor || color;
    const pole = Math.min(220, Math.max(30, hotspot.callout?.poleHeight ?? 90));
    const subtitle = hotspot.callout?.subtitle?.trim();
    return (
      <button
        {...common}
        className={classes("viewer-anchor viewer-landmark", hotspot.pulse && "pulse", selected && "selected", picked)}
        style={{ ...opacity, "--pole-height": `${pole}px` } as unknown as CSSProperties}
      >
        <span className="visually-hidden">Landmark: </span>
        <span className="viewer-landmark-card" style={{ background: card, color: contrastInk(card) }}>
          {face(26)}
          <span>
            <strong>{hotspot.label}</strong>
            {subtitle && <small>{subtitle}</small>}
          </span>
        </span>
        <span className="viewer-landmark-pole" />
        <span className="viewer-landmark-pin" />
        {mark}
      </button>
    );
  }
  if (form === "floor-arrow" || form === "pointer" || form === "floor-ring") {
    const word = form === "floor-ring" ? "Move to" : "Go to";
    const className =
      form === "floor-arrow"
        ? classes("viewer-anchor viewer-plane viewer-hotspot-floor-arrow", hotspot.pulse && "pulse", selected && "selected", picked)
        : form === "pointer"
          ? classes("viewer-anchor viewer-hotspot-pointer", `label-${mode}`, selected && "selected", picked)
          : classes("viewer-anchor viewer-plane viewer-hotspot-floor", selected && "selected", picked);
    const factor = form === "pointer" ? 2.1 : 1.4;
    const ink = form === "floor-ring" ? color : hotspot.iconColor || "#ffffff";
    return (
      <button {...common} className={className} style={{ ...opacity, width: Math.round(size * factor), color: ink }} aria-label={named(`${word}: ${hotspot.label}`)}>
        {form === "floor-ring" ? (
          <svg viewBox="0 0 40 40" aria-hidden="true">
            <circle cx="20" cy="20" r="16" fill="none" stroke="currentColor" strokeWidth="4" />
            <circle cx="20" cy="20" r="5" fill="currentColor" />
          </svg>
        ) : form === "pointer" ? (
          <svg viewBox="0 0 60 92" aria-hidden="true" style={{ transform: `rotate(${hotspot.arrowDirection ?? 0}deg)` }}>
            {["M12 82 30 64 48 82", "M12 56 30 38 48 56", "M12 30 30 12 48 30"].map((d) => (
              <path key={d} d={d} fill="none" stroke="currentColor" strokeWidth="8" strokeLinecap="round" strokeLinejoin="round" />
            ))}
          </svg>
        ) : (
          // Lies on the floor already turned by its arrow direction (the view lays it there).
          <svg viewBox="0 0 100 124" aria-hidden="true">
            {["M17 99 50 66 l33 33", "M17 46 50 13 l33 33"].map((d) => (
              <g key={d}>
                <path d={d} fill="none" stroke="#ffffff" strokeWidth="18" strokeLinecap="round" strokeLinejoin="round" />
                <path d={d} fill="none" stroke="currentColor" strokeWidth="11" strokeLinecap="round" strokeLinejoin="round" />
              </g>
            ))}
          </svg>
        )}
        {hotspot.label && form === "pointer" && <span className="viewer-hotspot-label">{hotspot.label}</span>}
        {mark}
      </button>
    );
  }
  const short = shortTypeLabel(hotspot.type);
  return (
    <button
      {...common}
      className={classes(
        "viewer-anchor viewer-hotspot",
        hotspot.type,
        `label-${mode}`,
        hotspot.pulse && "pulse",
        hotspot.pulse && hotspot.pulseStyle === "ripple" && "pulse-ripple",
        hotspot.markerShape && hotspot.markerShape !== "circle" && `shape-${hotspot.markerShape}`,
        selected && "selected",
        picked,
      )}
      // The pulse is drawn around the disc, so it needs the disc's size (the ripple grows 16 px past it).
      style={hotspot.pulse ? ({ ...opacity, "--marker-size": `${size}px`, "--ripple-scale": ((size + 32) / size).toFixed(3) } as unknown as CSSProperties) : opacity}
      aria-label={named(`${short}: ${hotspot.label}`)}
    >
      <span className="viewer-hotspot-disc" style={{ width: size, height: size, background: color, color: contrastInk(color) }}>
        {face(Math.round(size / 2))}
      </span>
      {mode !== "hidden" && (
        <span className="viewer-hotspot-label">
          {mode !== "tag" && <small aria-hidden="true">{short}</small>}
          {/* A space between the two words, so what is seen reads as the name that is heard. */}
          {mode !== "tag" && " "}
          {hotspot.label}
        </span>
      )}
      {mark}
    </button>
  );
}
