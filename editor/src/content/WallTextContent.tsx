// The Text tab of a wall text: the words, their size, colour, alignment, weight, box and tilt.
import { AlignCenter, AlignLeft, AlignRight } from "lucide-react";
import { clamp, type Hotspot, type TextAlign } from "../../../model";
import { optionUpdate } from "../hotspots/operations";
import { MESSAGES, tiltCaption, wallTextUpdate } from "./operations";
import { FieldRow, Group, Segmented, Switch, useContentEdit } from "./parts";

const ALIGNMENTS: readonly { value: TextAlign; icon: typeof AlignLeft }[] = [
  { value: "left", icon: AlignLeft },
  { value: "center", icon: AlignCenter },
  { value: "right", icon: AlignRight },
];

export const BOX_COLOUR = "#0f172a";

export function wallTextColour(hotspot: Hotspot): string {
  return hotspot.textColor ?? hotspot.iconColor ?? "#60a5fa";
}

export function WallTextContent({ hotspot }: { hotspot: Hotspot }) {
  const edit = useContentEdit(hotspot);
  const words = (fields: Parameters<typeof wallTextUpdate>[1], merge?: string) => edit((h) => wallTextUpdate(h, fields), MESSAGES.wallText, merge);
  const options = (fields: Record<string, unknown>, merge?: string) => edit((h) => optionUpdate(h, fields), MESSAGES.options, merge);
  const size = clamp(hotspot.textSize ?? 56, 24, 96);
  const colour = wallTextColour(hotspot);
  const align = hotspot.textAlign ?? "center";
  const tilt = hotspot.tilt ?? 0;
  const boxOpacity = hotspot.textBackgroundOpacity ?? 0.7;
  return (
    <div className="content-editor wall-text-content">
      <div
        className="text-hotspot-preview"
        style={{
          color: colour,
          textAlign: align,
          // The panel shows the size to scale, within the panel's width.
          fontSize: `${Math.round(size * 0.42)}px`,
          fontWeight: (hotspot.textWeight ?? "bold") === "bold" ? 700 : 400,
          background: hotspot.textBackground ? `color-mix(in srgb, ${hotspot.textBackground} ${Math.round(boxOpacity * 100)}%, transparent)` : undefined,
        }}
      >
        <span className="text-hotspot-preview-main">{hotspot.text?.trim() ? hotspot.text : "Wall text"}</span>
        {hotspot.subtitle && <span className="text-hotspot-preview-subtitle">{hotspot.subtitle}</span>}
      </div>
      <FieldRow label="Main text">
        <input type="text" value={hotspot.text ?? ""} onChange={(event) => words({ text: event.target.value }, "text")} />
      </FieldRow>
      <FieldRow label="Subtitle">
        <input type="text" value={hotspot.subtitle ?? ""} onChange={(event) => words({ subtitle: event.target.value }, "subtitle")} />
      </FieldRow>
      <FieldRow label="Size" slider output={`${size}px`}>
        <input type="range" min={24} max={96} step={2} value={size} onChange={(event) => words({ textSize: Number(event.target.value) }, "text-size")} />
      </FieldRow>
      <FieldRow label="Text color" slider>
        <input type="color" value={colour} onChange={(event) => words({ textColor: event.target.value }, "text-color")} />
      </FieldRow>
      <div className="segmented" role="group" aria-label="Text alignment">
        {ALIGNMENTS.map(({ value, icon: Icon }) => (
          <button
            key={value}
            type="button"
            className={value === align ? "active" : ""}
            aria-pressed={value === align}
            onClick={() => value !== align && words({ textAlign: value })}
          >
            <Icon size={14} aria-hidden="true" />
            {value}
          </button>
        ))}
      </div>
      <Group title="Readability & angle">
        <Segmented
          label="Text weight"
          value={hotspot.textWeight ?? "bold"}
          options={[
            { value: "regular", label: "Regular" },
            { value: "bold", label: "Bold" },
          ]}
          onChoose={(value) => options({ textWeight: value })}
        />
        <Switch
          label="Background box"
          hint="Keeps the text readable on a busy wall"
          checked={!!hotspot.textBackground}
          onChange={(on) => options({ textBackground: on ? BOX_COLOUR : undefined })}
        />
        {hotspot.textBackground && (
          <>
            <FieldRow label="Box colour" slider>
              <input type="color" value={hotspot.textBackground} onChange={(event) => options({ textBackground: event.target.value }, "box-colour")} />
            </FieldRow>
            <FieldRow label="See-through" slider output={`${Math.round(boxOpacity * 100)}%`}>
              <input
                type="range"
                aria-label="Box opacity"
                min={0.2}
                max={1}
                step={0.05}
                value={boxOpacity}
                onChange={(event) => options({ textBackgroundOpacity: Number(event.target.value) }, "box-opacity")}
              />
            </FieldRow>
          </>
        )}
        <FieldRow label="Tilt to the wall" slider output={tiltCaption(tilt)}>
          <input type="range" aria-label="Tilt" min={-60} max={60} step={5} value={tilt} onChange={(event) => options({ tilt: Number(event.target.value) }, "tilt")} />
        </FieldRow>
      </Group>
    </div>
  );
}
