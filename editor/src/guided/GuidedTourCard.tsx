import { ArrowDown, ArrowUp, ListOrdered, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { useEditor, useServices } from "../shell/EditorContext";
import { RadioRow } from "../settings/ui/controls";
import { KIOSK_CHOICES } from "../settings/tables";
import { fillOneStopPerScene, moveGuidedStop, removeGuidedStop, setGuidedTourOptions, updateGuidedStop } from "./actions";
import { guidedTourOf, stopSeconds, stopsSummary } from "./operations";
import type { GuidedTourStop } from "../../../model";

// The seconds field keeps what is being typed; only a number is written, clamped on leaving.
function SecondsField({ stop, number }: { stop: GuidedTourStop; number: number }) {
  const { store } = useServices();
  const [text, setText] = useState(String(stop.durationSeconds));
  useEffect(() => setText(String(stop.durationSeconds)), [stop.durationSeconds]);
  const write = (value: string) => {
    if (stopSeconds(value) === null) return;
    store.run(updateGuidedStop, { stopId: stop.id, fields: { durationSeconds: Number(value) }, merge: "seconds" });
  };
  return (
    <label className="stop-seconds" title="How long this stop lasts (a longer voice-over keeps it going until it ends)">
      <input
        type="number"
        min={3}
        max={60}
        step={1}
        aria-label={`Seconds for stop ${number}`}
        value={text}
        onChange={(event) => {
          const value = event.currentTarget.value;
          setText(value);
          // A number already in range is written as typed; anything else waits for the field to be left.
          if (stopSeconds(value) === Number(value)) write(value);
        }}
        onBlur={(event) => {
          write(event.currentTarget.value);
          setText(String(store.getState().project.guidedTour?.stops.find((s) => s.id === stop.id)?.durationSeconds ?? stop.durationSeconds));
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
        }}
      />
      <span aria-hidden="true">sec</span>
    </label>
  );
}

export function GuidedTourCard() {
  const { store, dialogs } = useServices();
  const project = useEditor((state) => state.project);
  const tour = guidedTourOf(project);
  const audio = project.assets.filter((asset) => asset.kind === "audio");
  const scenes = new Set(project.scenes.map((scene) => scene.id));

  const onePerScene = async () => {
    if (tour.stops.length > 0) {
      const yes = await dialogs.confirm({
        title: "Replace the guided tour?",
        message: `This replaces your ${tour.stops.length} ${tour.stops.length === 1 ? "stop" : "stops"}, with their captions, views and voice-overs, by one stop per scene.`,
        confirmLabel: "Replace stops",
        tone: "danger",
      });
      if (!yes) return;
    }
    store.run(fillOneStopPerScene, undefined);
  };

  return (
    <section className="settings-card guided-card" aria-label="Guided tour">
      <h3>Guided tour</h3>
      <p className="setting-description">
        A “Play tour” button that presents the tour hands-free: it visits each stop in order, turns to the view you chose, shows your caption
        and plays your voice-over. Visitors can pause or take over at any moment — great for kiosks, trade-show screens and sales demos.
      </p>
      <label className="check-line">
        <input type="checkbox" checked={tour.enabled} onChange={(event) => store.run(setGuidedTourOptions, { enabled: event.currentTarget.checked })} />
        Show the “Play tour” button in the exported tour
      </label>
      {tour.enabled && (
        <>
          <div className="guided-header">
            <strong className="guided-summary">{stopsSummary(tour)}</strong>
            <button type="button" className="button" disabled={project.scenes.length === 0} onClick={() => void onePerScene()}>
              <ListOrdered size={15} aria-hidden="true" /> One stop per scene
            </button>
          </div>
          <p className="guided-tip">
            To add a stop that looks at something specific, turn the scene viewer toward it and press <strong>Add this view to the guided tour</strong>.
          </p>
          <ol className="stop-list">
            {tour.stops.map((stop, index) => {
              const number = index + 1;
              const missing = !scenes.has(stop.sceneId);
              return (
                <li key={stop.id} className="stop-item">
                  <span className="stop-number" aria-hidden="true">
                    {number}
                  </span>
                  <div className="stop-body">
                    <div className="stop-line">
                      <select
                        className="settings-select"
                        aria-label={`Scene for stop ${number}`}
                        value={missing ? "" : stop.sceneId}
                        onChange={(event) => store.run(updateGuidedStop, { stopId: stop.id, fields: { sceneId: event.currentTarget.value } })}
                      >
                        {missing && <option value="">Missing scene</option>}
                        {project.scenes.map((scene) => (
                          <option key={scene.id} value={scene.id}>
                            {scene.name}
                          </option>
                        ))}
                      </select>
                      <SecondsField stop={stop} number={number} />
                      <span className="stop-buttons">
                        <button type="button" className="icon-button" aria-label={`Move stop ${number} up`} title="Move up" disabled={index === 0} onClick={() => store.run(moveGuidedStop, { stopId: stop.id, step: -1 })}>
                          <ArrowUp size={16} aria-hidden="true" />
                        </button>
                        <button
                          type="button"
                          className="icon-button"
                          aria-label={`Move stop ${number} down`}
                          title="Move down"
                          disabled={index === tour.stops.length - 1}
                          onClick={() => store.run(moveGuidedStop, { stopId: stop.id, step: 1 })}
                        >
                          <ArrowDown size={16} aria-hidden="true" />
                        </button>
                        <button type="button" className="icon-button danger" aria-label={`Remove stop ${number}`} title="Remove stop" onClick={() => store.run(removeGuidedStop, { stopId: stop.id, number })}>
                          <Trash2 size={16} aria-hidden="true" />
                        </button>
                      </span>
                    </div>
                    <textarea
                      className="settings-input"
                      rows={2}
                      aria-label={`Caption for stop ${number}`}
                      placeholder="Caption shown while this stop plays (optional)"
                      value={stop.caption ?? ""}
                      onChange={(event) => store.run(updateGuidedStop, { stopId: stop.id, fields: { caption: event.currentTarget.value }, merge: "caption" })}
                    />
                    <div className="stop-line">
                      <span className="stop-view">
                        {stop.view ? (
                          <>
                            Looks at {Math.round(stop.view.yaw)}°{" "}
                            <button type="button" className="link-button" onClick={() => store.run(updateGuidedStop, { stopId: stop.id, fields: { view: undefined } })}>
                              Use starting view
                            </button>
                          </>
                        ) : (
                          "Scene's starting view"
                        )}
                      </span>
                      <select
                        className="settings-select"
                        aria-label={`Voice-over for stop ${number}`}
                        value={stop.narrationAssetId ?? ""}
                        onChange={(event) => store.run(updateGuidedStop, { stopId: stop.id, fields: { narrationAssetId: event.currentTarget.value || undefined } })}
                      >
                        <option value="">No voice-over</option>
                        {audio.map((asset) => (
                          <option key={asset.id} value={asset.id}>
                            {asset.name}
                          </option>
                        ))}
                      </select>
                    </div>
                  </div>
                </li>
              );
            })}
          </ol>
          {tour.stops.length > 0 && audio.length === 0 && (
            <p className="setting-description">Add voice-over recordings on the Assets page (Add media) to choose them for a stop.</p>
          )}
          <label className="check-line">
            <input type="checkbox" checked={tour.autoStart} onChange={(event) => store.run(setGuidedTourOptions, { autoStart: event.currentTarget.checked })} />
            Start playing as soon as a visitor enters the tour
          </label>
          <label className="check-line">
            <input type="checkbox" checked={tour.loop} onChange={(event) => store.run(setGuidedTourOptions, { loop: event.currentTarget.checked })} />
            Loop — start again from the first stop after the last one
          </label>
          <div className="kiosk-line">
            <span id="kiosk-label">Kiosk mode — restart the guided tour when nobody has touched the screen for</span>
            <RadioRow
              label="Kiosk restart"
              value={tour.idleRestartSeconds}
              choices={KIOSK_CHOICES.map((choice) => ({ value: choice.seconds, label: choice.label }))}
              onChange={(seconds) => store.run(setGuidedTourOptions, { idleRestartSeconds: seconds })}
            />
          </div>
        </>
      )}
    </section>
  );
}
