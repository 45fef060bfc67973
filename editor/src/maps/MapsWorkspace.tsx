// The Maps workspace: a generated site map of areas, scenes and links, or custom floor plans with
// a pin per scene, its view cone and a compass.
import { ImagePlus, Map as MapIcon, Trash2, Upload } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { defaultSiteMap, defaultViewer, effectiveAreas, type Floorplan, type TourProject } from "../../../model";
import { SceneInspector } from "../explorer/ui/SceneInspector";
import { useEditor, useServices } from "../shell/EditorContext";
import { failureMessage } from "../shell/host";
import { HiddenFileInput } from "../shell/ui/HiddenFileInput";
import { importFileAsAsset } from "../settings/importFile";
import { changeMaps } from "./actions";
import { FloorplanCanvas } from "./FloorplanCanvas";
import { GeneratedMap } from "./GeneratedMap";
import * as maps from "./operations";
import "../settings/settings.css";
import "./maps.css";

const FLOORPLAN_TYPES = ["image/jpeg", "image/png", "image/webp"];

function Segmented<T extends string>({ label, value, choices, onChange }: { label: string; value: T; choices: readonly { value: T; label: string; name?: string }[]; onChange: (value: T) => void }) {
  return (
    <div role="radiogroup" aria-label={label} className="radio-row">
      {choices.map((choice) => (
        <button key={choice.value} type="button" role="radio" aria-checked={choice.value === value} aria-label={choice.name} className={`radio-chip${choice.value === value ? " selected" : ""}`} onClick={() => onChange(choice.value)}>
          {choice.label}
        </button>
      ))}
    </div>
  );
}

export function MapsWorkspace() {
  const services = useServices();
  const { store, dialogs, notifier } = services;
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const selectedId = useEditor((state) => state.selectedFloorplanId);
  const [picked, setPicked] = useState<string | null>(null);
  const [folded, setFolded] = useState(false);
  const [pinScene, setPinScene] = useState(activeSceneId);
  const [selectedPin, setSelectedPin] = useState<string | null>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const switchOnImport = useRef(false);
  useEffect(() => setPinScene(activeSceneId), [activeSceneId]);

  const siteMap = { ...defaultSiteMap(), ...project.siteMap };
  const edges = maps.navigationEdges(project);
  const plan: Floorplan | undefined = project.floorplans.find((p) => p.id === selectedId) ?? project.floorplans[0];
  const run = (change: (p: TourProject) => TourProject | null, message?: string) => store.run(changeMaps, { change, message });
  const pickedScene = picked && project.scenes.some((s) => s.id === picked) ? picked : null;

  const openScene = (id: string) => {
    store.selectScene(id);
    store.selectHotspot(null);
    store.showWorkspace("scenes");
  };
  const chooseFloorplan = (switchMode: boolean) => {
    switchOnImport.current = switchMode;
    chooser.current?.click();
  };
  const importFloorplan = async (file: File) => {
    if (!FLOORPLAN_TYPES.includes(file.type)) return notifier.notify("Choose a JPG, PNG, or WEBP floorplan image", "danger");
    store.setProgress({ verb: "Importing", label: "floorplan" });
    try {
      const asset = await importFileAsAsset(file, "floorplan", file.type, { bridge: services.bridge, projectPath: store.getState().projectPath });
      let planId = "";
      const switchMode = switchOnImport.current;
      store.run(changeMaps, {
        change: (current) => {
          const added = maps.addFloorplan(current, asset, file.name);
          planId = added.planId;
          return switchMode ? maps.setSiteMap(added.project, { mode: "custom" }) : added.project;
        },
        message: `Imported floorplan ${file.name}`,
      });
      store.selectFloorplan(planId);
      store.showWorkspace("floorplans");
    } catch (error) {
      // A copy that failed adds nothing: a map must never point at a file the project does not have.
      notifier.notify(failureMessage(error, `Could not import floorplan ${file.name}`), "danger");
    } finally {
      store.setProgress(null);
    }
  };
  const deleteMap = async (target: Floorplan) => {
    const yes = await dialogs.confirm({ title: "Delete floorplan?", message: maps.deleteMapMessage(target), confirmLabel: "Delete", tone: "danger" });
    if (!yes) return;
    store.run(changeMaps, {
      change: (p) => maps.deleteMap(p, target.id),
      message: `Deleted map ${target.name}`,
      ui: store.getState().selectedFloorplanId === target.id ? { selectedFloorplanId: null } : undefined,
    });
  };
  const deletePin = async (target: Floorplan, pinId: string) => {
    const marker = target.markers.find((m) => m.id === pinId);
    if (!marker) return;
    const yes = await dialogs.confirm({ title: "Delete floorplan pin?", message: `Delete floorplan pin "${marker.label}"?`, confirmLabel: "Delete", tone: "danger" });
    if (yes) run((p) => maps.deletePin(p, target.id, pinId), `Deleted floorplan pin ${marker.label}`);
  };
  const updatePin = (pinId: string, fields: maps.PinFields) =>
    plan && run((p) => maps.updatePin(p, plan.id, pinId, fields), fields.x !== undefined || fields.y !== undefined ? "Moved floorplan pin" : undefined);

  const hidden = (
    <HiddenFileInput ref={chooser} input="floorplan" accept={FLOORPLAN_TYPES.join(",")} onFiles={([file]) => file && void importFloorplan(file)} />
  );

  if (project.scenes.length === 0) {
    return (
      <section className="maps-workspace" aria-label="Maps">
        <div className="empty-state maps-empty">
          <span className="empty-icon">
            <MapIcon size={26} aria-hidden="true" />
          </span>
          <h2>Map your tour</h2>
          <p>
            Add your 360 photos first - they appear here as a map of rooms and connections. Upload a floor plan too, and visitors get a live mini-map showing where
            they are and which way they're looking.
          </p>
          <div className="button-row">
            <button type="button" className="button primary" onClick={() => (services.hooks.openPanoramaInput ? services.hooks.openPanoramaInput() : store.showWorkspace("scenes"))}>
              <ImagePlus size={15} aria-hidden="true" /> Import 360 photos
            </button>
            <button type="button" className="button" onClick={() => chooseFloorplan(true)}>
              <Upload size={15} aria-hidden="true" /> Upload a floor plan
            </button>
          </div>
        </div>
        {hidden}
      </section>
    );
  }

  const custom = siteMap.mode === "custom";
  const unplaced = plan ? maps.unplacedScenes(project, plan) : [];
  const minimap = { ...defaultViewer(), ...project.viewer }.floorplanMinimap;
  return (
    <section className="maps-workspace" aria-label="Maps">
      <header className="maps-heading">
        <div>
          <p className="eyebrow">Maps</p>
          <h1>Scene map</h1>
          <p className="workspace-description">
            {custom ? `${project.floorplans.length} ${project.floorplans.length === 1 ? "map" : "maps"}` : "Generated automatically from your areas and scenes"}
          </p>
        </div>
        <div className="maps-tools">
          {!custom && (
            <div role="radiogroup" aria-label="Site map theme" className="site-map-themes">
              {maps.SITE_MAP_THEMES.map((theme) => (
                <button
                  key={theme.id}
                  type="button"
                  role="radio"
                  aria-checked={siteMap.themeId === theme.id}
                  aria-label={theme.label}
                  title={theme.label}
                  className={`site-map-theme-swatch-button swatch-${theme.id}${siteMap.themeId === theme.id ? " selected" : ""}`}
                  onClick={() => run((p) => maps.setSiteMap(p, { themeId: theme.id }))}
                />
              ))}
            </div>
          )}
          <Segmented
            label="Map mode"
            value={siteMap.mode}
            choices={[
              { value: "auto", label: "Generated map" },
              { value: "custom", label: "Custom image" },
            ]}
            onChange={(mode) => run((p) => maps.setSiteMap(p, { mode }))}
          />
          {custom && project.floorplans.length > 0 && (
            <label className="check-line" title="Visitors see the floor plan in a corner of the tour (and in VR's Site Map), with their position and view direction">
              <input type="checkbox" checked={minimap} onChange={(event) => run((p) => maps.setMinimap(p, event.currentTarget.checked))} />
              Live mini-map for visitors
            </label>
          )}
          {custom && (
            <button type="button" className="button primary" onClick={() => chooseFloorplan(false)}>
              <Upload size={15} aria-hidden="true" /> {project.floorplans.length ? "Add map" : "Upload a map"}
            </button>
          )}
        </div>
      </header>

      {!custom && (
        <>
          <div className="maps-figures">
            {[
              [effectiveAreas(project).length, "Area", "Areas"],
              [project.scenes.length, "Scene", "Scenes"],
              [edges.length, "Connection", "Connections"],
              [maps.unlinkedCount(project, edges), "Unlinked", "Unlinked"],
            ].map(([n, one, many]) => (
              <div key={String(one)} className="maps-figure">
                <strong>{n}</strong>
                <span>{n === 1 ? one : many}</span>
              </div>
            ))}
          </div>
          <div className={`maps-generated${pickedScene && !folded ? " with-inspector" : ""}`}>
            <GeneratedMap
              project={project}
              edges={edges}
              activeSceneId={activeSceneId}
              picked={pickedScene}
              onPick={(id) => {
                setPicked(id);
                setFolded(false);
              }}
            />
            {pickedScene && <SceneInspector sceneId={pickedScene} onPick={setPicked} folded={folded} onFoldedChange={setFolded} />}
          </div>
        </>
      )}

      {custom && !plan && (
        <div className="empty-state">
          <h2>Add a map</h2>
          <p>
            Upload a picture of the site (a golf course, a campus) or a floor plan of the building, pin your scenes on it, and visitors get a live map: where they
            are, and a cone that turns as they look around.
          </p>
          <button type="button" className="button primary" onClick={() => chooseFloorplan(false)}>
            <Upload size={15} aria-hidden="true" /> Upload a map
          </button>
        </div>
      )}

      {custom && plan && (
        <div className="maps-custom">
          <ul className="map-list" aria-label="Map list">
            {project.floorplans.map((item) => (
              <li key={item.id} className={item.id === plan.id ? "selected" : ""}>
                <button type="button" className="map-list-open" title={item.name} aria-current={item.id === plan.id ? "true" : undefined} onClick={() => store.selectFloorplan(item.id)}>
                  <strong>{item.name}</strong>
                  <small>
                    {item.kind === "site" ? "Site map" : "Floor"} · {item.markers.length} {item.markers.length === 1 ? "pin" : "pins"}
                  </small>
                </button>
                <button type="button" className="icon-button danger" aria-label={`Delete ${item.name}`} title="Delete map" onClick={() => void deleteMap(item)}>
                  <Trash2 size={15} aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
          <div className="map-editor">
            <div className="map-settings">
              <label className="quiz-field">
                <span>Map name</span>
                <input
                  key={`${plan.id}-${plan.name}`}
                  className="settings-input"
                  aria-label="Map name"
                  defaultValue={plan.name}
                  onBlur={(event) => {
                    const text = event.currentTarget.value;
                    if (!run((p) => maps.renameMap(p, plan.id, text))) event.currentTarget.value = plan.name;
                  }}
                  onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
                />
              </label>
              <div className="quiz-field">
                <span>Type</span>
                <Segmented label="Map type" value={plan.kind ?? "floor"} choices={[{ value: "site", label: "Site" }, { value: "floor", label: "Floor" }]} onChange={(kind) => run((p) => maps.updateMapSettings(p, plan.id, { kind }))} />
              </div>
              <div className="quiz-field">
                <span>Pins</span>
                <Segmented
                  label="Pin style"
                  value={plan.pinStyle ?? "dot"}
                  choices={[
                    { value: "dot", label: "Dot" },
                    { value: "number", label: "01", name: "Numbers" },
                    { value: "thumbnail", label: "Photo" },
                  ]}
                  onChange={(pinStyle) => run((p) => maps.updateMapSettings(p, plan.id, { pinStyle }))}
                />
              </div>
              <label className="quiz-field">
                <span>Pin colour</span>
                <input type="color" className="pin-colour" aria-label="Pin colour" value={plan.pinColor ?? maps.PIN_COLOR} onChange={(event) => run((p) => maps.updateMapSettings(p, plan.id, { pinColor: event.currentTarget.value }))} />
              </label>
              <label className="check-line">
                <input type="checkbox" role="switch" aria-label="Show compass" checked={plan.north !== undefined} onChange={(event) => run((p) => maps.updateMapSettings(p, plan.id, { north: event.currentTarget.checked ? 0 : null }))} />
                Compass
              </label>
              {plan.north !== undefined && <span className="setting-description">North {Math.round(plan.north)}° - drag the needle on the map</span>}
            </div>
            <div className="map-pin-scene">
              <label className="quiz-field">
                <span>Pin scene</span>
                <select className="settings-select" aria-label="Pin scene" title={project.scenes.find((s) => s.id === pinScene)?.name} value={pinScene} onChange={(event) => setPinScene(event.currentTarget.value)}>
                  {project.scenes.map((scene) => (
                    <option key={scene.id} value={scene.id}>
                      {scene.name}
                    </option>
                  ))}
                </select>
              </label>
              {unplaced.length > 0 && (
                <div className="unplaced">
                  <span className="setting-description">
                    {unplaced.length} {unplaced.length === 1 ? "scene" : "scenes"} not yet placed
                  </span>
                  {unplaced.map((scene) => (
                    <button
                      key={scene.id}
                      type="button"
                      className={`chip${scene.id === pinScene ? " selected" : ""}`}
                      title={`Select "${scene.name}" as the pin scene, then click the floorplan to place it`}
                      aria-pressed={scene.id === pinScene}
                      onClick={() => setPinScene(scene.id)}
                    >
                      {scene.name}
                    </button>
                  ))}
                </div>
              )}
            </div>
            <FloorplanCanvas
              project={project}
              plan={plan}
              edges={edges}
              selectedPin={selectedPin}
              onSelectPin={setSelectedPin}
              onAddPin={(x, y) => {
                const scene = project.scenes.find((s) => s.id === pinScene);
                if (scene) run((p) => maps.addPin(p, plan.id, scene.id, x, y), `Added ${scene.name} to floorplan`);
              }}
              onUpdatePin={updatePin}
              onNorth={(north) => run((p) => maps.updateMapSettings(p, plan.id, { north }))}
              onOpenScene={openScene}
            />
            {plan.markers.length > 0 && (
              <section className="pins-panel" aria-label="Pins">
                <h3>Pins</h3>
                <p className="setting-description">Click a pin, then drag the small dot on its cone to where that scene's starting view looks on the plan. Double-click a pin to open its scene.</p>
                <ul>
                  {plan.markers.map((marker, index) => (
                    <li key={marker.id} className={selectedPin === marker.id ? "selected" : ""} onFocus={() => setSelectedPin(marker.id)}>
                      {plan.pinStyle === "number" && (
                        <input
                          key={`${marker.id}-n-${marker.number ?? ""}`}
                          className="settings-input pin-number-field"
                          aria-label={`Pin number for ${marker.label}`}
                          maxLength={4}
                          placeholder={String(index + 1).padStart(2, "0")}
                          title="Pin number - leave empty to number pins in list order"
                          defaultValue={marker.number ?? ""}
                          onBlur={(event) => event.currentTarget.value !== (marker.number ?? "") && updatePin(marker.id, { number: event.currentTarget.value })}
                        />
                      )}
                      <input
                        key={`${marker.id}-l-${marker.label}`}
                        className="settings-input"
                        aria-label={`Pin label for ${marker.label}`}
                        defaultValue={marker.label}
                        onBlur={(event) => event.currentTarget.value !== marker.label && updatePin(marker.id, { label: event.currentTarget.value })}
                      />
                      <select className="settings-select" aria-label={`Scene for ${marker.label}`} value={marker.sceneId} onChange={(event) => updatePin(marker.id, { sceneId: event.currentTarget.value })}>
                        {!project.scenes.some((s) => s.id === marker.sceneId) && <option value={marker.sceneId}>Missing scene</option>}
                        {project.scenes.map((scene) => (
                          <option key={scene.id} value={scene.id}>
                            {scene.name}
                          </option>
                        ))}
                      </select>
                      <button type="button" className="icon-button danger" aria-label={`Delete ${marker.label}`} onClick={() => void deletePin(plan, marker.id)}>
                        <Trash2 size={15} aria-hidden="true" />
                      </button>
                    </li>
                  ))}
                </ul>
              </section>
            )}
          </div>
        </div>
      )}
      {hidden}
    </section>
  );
}
