// The Destination tab: where a navigation hotspot goes, how it looks and how the move feels.
import { useEffect, useRef, useState } from "react";
import { ArrowRight, ArrowUp, Check, ChevronsRight, ChevronsUp, Footprints, Map as MapIcon } from "lucide-react";
import { effectiveAreas, type Hotspot, type NavigationStyle, type TourProject, type TransitionEffect } from "../../../model";
import { assetSource, thumbnailAsset } from "../explorer/queries";
import { startArrivalPick } from "../hotspots/actions";
import { optionUpdate } from "../hotspots/operations";
import { useServices } from "../shell/EditorContext";
import {
  arrivalTexts,
  arrowDirectionUpdate,
  MESSAGES,
  navigationStyleUpdate,
  navigationTargetUpdate,
  pickerAreas,
  showsLooksLike,
  speedWord,
  transitionSpeed,
  transitionUpdate,
} from "./operations";
import { FieldRow, Step, Switch, useContentEdit } from "./parts";

type Scene = TourProject["scenes"][number];

const STYLES: readonly { value: NavigationStyle; label: string; hint: string; icon: typeof ArrowRight }[] = [
  { value: "jump", label: "Icon", hint: "A round marker - jump to the scene", icon: ArrowRight },
  { value: "move", label: "Floor ring", hint: "A ring on the floor - step to a nearby spot", icon: Footprints },
  { value: "arrow", label: "Floor arrow", hint: "Chevrons on the floor pointing the way", icon: ChevronsUp },
  { value: "pointer", label: "Arrow", hint: "Chevrons at eye level pointing the way - left, right, up, any direction", icon: ChevronsRight },
];

const TRANSITIONS: readonly { value: TransitionEffect; label: string; hint: string }[] = [
  { value: "none", label: "Instant", hint: "Cut straight to the next scene" },
  { value: "fade", label: "Fade", hint: "Dips to black and back - calm" },
  { value: "crossfade", label: "Cross-fade", hint: "The next scene melts in over this one" },
  { value: "zoom", label: "Zoom", hint: "Zooms in like walking forward" },
];

// The pad's eight outer buttons, row by row; null is the centre.
const PAD: readonly ({ degrees: number; label: string } | null)[] = [
  { degrees: 315, label: "Up-left" },
  { degrees: 0, label: "Up" },
  { degrees: 45, label: "Up-right" },
  { degrees: 270, label: "Left" },
  null,
  { degrees: 90, label: "Right" },
  { degrees: 225, label: "Down-left" },
  { degrees: 180, label: "Down" },
  { degrees: 135, label: "Down-right" },
];

export function NavigationContent({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  const looksLike = showsLooksLike(hotspot);
  return (
    <div className="content-editor navigation-content">
      <Step number={1} title="Goes to">
        <ScenePicker project={project} scene={scene} hotspot={hotspot} />
        <ArrivalBox project={project} scene={scene} hotspot={hotspot} />
      </Step>
      {looksLike && (
        <Step number={2} title="Looks like">
          <StylePicker hotspot={hotspot} />
        </Step>
      )}
      <Step number={looksLike ? 3 : 2} title="Transition">
        <TransitionPicker hotspot={hotspot} />
      </Step>
    </div>
  );
}

function ScenePicker({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  const edit = useContentEdit(hotspot);
  const [query, setQuery] = useState("");
  const chosen = useRef<HTMLLabelElement>(null);
  const areas = pickerAreas(project, query);
  const manyAreas = effectiveAreas(project).length > 1;
  const target = project.scenes.find((candidate) => candidate.id === hotspot.targetSceneId);
  // The chosen scene comes into view whenever another hotspot is shown here.
  useEffect(() => {
    chosen.current?.scrollIntoView?.({ block: "nearest" });
  }, [hotspot.id]);
  return (
    <div className="scene-picker">
      {project.scenes.length > 6 && (
        <FieldRow label="Find a scene">
          <input type="search" placeholder="Find a scene..." value={query} onChange={(event) => setQuery(event.target.value)} />
        </FieldRow>
      )}
      {!target && <p className="content-warning">Choose the scene it goes to</p>}
      <div className="scene-picker-list" role="radiogroup" aria-label="Target scene">
        {areas.length === 0 && <p className="prop-hint">No scenes match "{query.trim()}"</p>}
        {areas.map((area) => (
          <div key={area.id} className="scene-picker-area" role="group" aria-label={manyAreas ? area.name : undefined}>
            {manyAreas && <p className="scene-picker-area-name">{area.name}</p>}
            {area.scenes.map((candidate) => {
              const here = candidate.id === scene.id;
              const selected = candidate.id === hotspot.targetSceneId;
              const thumb = thumbnailAsset(project, candidate);
              return (
                <label key={candidate.id} ref={selected ? chosen : undefined} className={`scene-choice${selected ? " selected" : ""}${here ? " here" : ""}`} title={candidate.name}>
                  <input
                    type="radio"
                    name={`target-${hotspot.id}`}
                    checked={selected}
                    disabled={here}
                    onChange={() => edit((h) => navigationTargetUpdate(project, scene, h, candidate.id), MESSAGES.target)}
                  />
                  <span className="scene-choice-thumb" aria-hidden="true">
                    {thumb ? <img src={assetSource(thumb)} alt="" /> : <MapIcon size={16} />}
                  </span>
                  <span className="scene-choice-name">
                    {candidate.name}
                    {here && <small>You are here</small>}
                  </span>
                  {selected && <Check size={16} className="scene-choice-check" aria-hidden="true" />}
                </label>
              );
            })}
          </div>
        ))}
      </div>
    </div>
  );
}

function ArrivalBox({ project, scene, hotspot }: { project: TourProject; scene: Scene; hotspot: Hotspot }) {
  const { store } = useServices();
  const edit = useContentEdit(hotspot);
  const texts = arrivalTexts(project, hotspot);
  const yaw = hotspot.targetView?.yaw ?? 0;
  const target = project.scenes.some((candidate) => candidate.id === hotspot.targetSceneId);
  return (
    <div className="arrival-box">
      <svg className="arrival-compass" viewBox="-20 -20 40 40" width="40" height="40" aria-hidden="true">
        <circle r="18" className="arrival-compass-ring" />
        <path d="M0 0 L-7 -16 A17 17 0 0 1 7 -16 Z" className="arrival-compass-cone" transform={`rotate(${yaw})`} />
        <circle r="2.5" className="arrival-compass-dot" />
      </svg>
      <div className="arrival-text">
        <strong>{texts.heading}</strong>
        <span>{texts.line}</span>
      </div>
      <div className="arrival-actions">
        <button
          type="button"
          className="button small"
          disabled={!target}
          onClick={() => store.run(startArrivalPick, { sceneId: scene.id, hotspotId: hotspot.id })}
        >
          {texts.button}
        </button>
        {hotspot.targetView && (
          <button type="button" className="button small" onClick={() => edit((h) => optionUpdate(h, { targetView: undefined }), MESSAGES.options)}>
            Reset
          </button>
        )}
      </div>
    </div>
  );
}

function StylePicker({ hotspot }: { hotspot: Hotspot }) {
  const edit = useContentEdit(hotspot);
  const style = hotspot.navigationStyle ?? "jump";
  const direction = hotspot.arrowDirection ?? 0;
  const setDirection = (degrees: number, merge?: string) => edit((h) => arrowDirectionUpdate(h, degrees), MESSAGES.arrow, merge);
  return (
    <>
      <div className="style-choices" role="radiogroup" aria-label="Navigation style">
        {STYLES.map(({ value, label, hint, icon: Icon }) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={value === style}
            className={`style-choice${value === style ? " selected" : ""}`}
            title={hint}
            onClick={() => value !== style && edit((h) => navigationStyleUpdate(h, value), MESSAGES.style)}
          >
            <Icon size={18} aria-hidden="true" />
            {label}
          </button>
        ))}
      </div>
      {(style === "arrow" || style === "pointer") && (
        <div className="arrow-direction">
          <div className="direction-pad" role="group" aria-label="Arrow direction">
            {PAD.map((entry, index) =>
              entry ? (
                <button
                  key={entry.degrees}
                  type="button"
                  className={`direction-button${entry.degrees === direction ? " selected" : ""}`}
                  aria-label={entry.degrees === 0 && style === "arrow" ? "Straight ahead" : entry.label}
                  aria-pressed={entry.degrees === direction}
                  title={entry.degrees === 0 && style === "arrow" ? "Straight ahead" : entry.label}
                  onClick={() => setDirection(entry.degrees)}
                >
                  <ArrowUp size={14} style={{ transform: `rotate(${entry.degrees}deg)` }} aria-hidden="true" />
                </button>
              ) : (
                <span key={`centre-${index}`} className="direction-centre" aria-hidden="true">
                  <ArrowUp size={20} style={{ transform: `rotate(${direction}deg)` }} />
                </span>
              ),
            )}
          </div>
          <FieldRow label={style === "arrow" ? "Turn on the floor" : "Fine turn"} slider className="direction-slider" output={`${direction}°`}>
            <input
              type="range"
              aria-label="Arrow direction in degrees"
              min={0}
              max={355}
              step={5}
              value={direction}
              onChange={(event) => setDirection(Number(event.target.value), "arrow-direction")}
            />
          </FieldRow>
        </div>
      )}
    </>
  );
}

function TransitionPicker({ hotspot }: { hotspot: Hotspot }) {
  const edit = useContentEdit(hotspot);
  const effect = hotspot.transitionEffect ?? "none";
  const speed = transitionSpeed(hotspot);
  return (
    <>
      <div className="transition-grid" role="radiogroup" aria-label="Transition">
        {TRANSITIONS.map(({ value, label, hint }) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={value === effect}
            className={`transition-card ${value}${value === effect ? " selected" : ""}`}
            title={hint}
            onClick={() => value !== effect && edit((h) => transitionUpdate(h, { transitionEffect: value }), MESSAGES.transition)}
          >
            <span className="transition-demo" aria-hidden="true">
              <span className="transition-demo-from" />
              <span className="transition-demo-to" />
            </span>
            {label}
          </button>
        ))}
      </div>
      {effect !== "none" && (
        <FieldRow label="Speed" slider className="transition-speed" output={`${speed} ms · ${speedWord(speed)}`}>
          <input
            type="range"
            aria-label="Transition speed"
            min={200}
            max={1000}
            step={50}
            value={speed}
            onChange={(event) => edit((h) => transitionUpdate(h, { transitionSpeedMs: Number(event.target.value) }), MESSAGES.transition, "transition-speed")}
          />
        </FieldRow>
      )}
      <Switch
        label="Preview on hover"
        hint="Hovering shows the next scene's picture"
        checked={hotspot.previewOnHover !== false}
        onChange={(on) => edit((h) => optionUpdate(h, { previewOnHover: on ? undefined : false }), MESSAGES.options)}
      />
    </>
  );
}
