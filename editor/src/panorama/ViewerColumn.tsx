// The Scenes workspace's centre column for the active scene: the panorama view with its
// banners and overlay buttons, the "Add hotspot" palette and the validation list.
import { lazy, memo, Suspense, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  Box,
  ChevronsUp,
  CircleAlert,
  Crosshair,
  FileText,
  Globe,
  Image as ImageIcon,
  Info,
  Landmark,
  LoaderCircle,
  Map as MapIcon,
  Maximize,
  Minimize,
  MonitorPlay,
  MousePointerClick,
  Music,
  Route,
  Type,
  Video,
  X,
} from "lucide-react";
import { roundedView, validateProject, type MediaHotspotType, type TourProject } from "../../../model";
import { useEditor, useObservable, useServices } from "../shell/EditorContext";
import { isTypingTarget } from "../shell/keyboard";
import { exportControllerFor } from "../export/controller";
import { OverviewMap } from "../explorer/ui/OverviewMap";
import { addCurrentViewStop } from "../guided/actions";
import { changeQuiz } from "../training/actions";
import { applyQuizPick, PICK_BANNERS, pickedQuestion, pickHotspot, pickMarks, pickMessage, quizPickFor, type QuizPick } from "../training/quizPick";
import { plural } from "../shell/words";
import { isPendingPlacement, type PlainPlacementKind } from "../hotspots/operations";
import {
  abandonedObjectUrl,
  keepUnplacedMedia,
  moveHotspot,
  placementCancelled,
  placePendingHotspot,
  setStartingView,
  startPlacement,
  unplacedCopiedAsset,
  updatePolygon,
} from "./actions";
import { MEDIA_ACCEPT, startMediaPlacementWithFile } from "./mediaPlacement";
import { validationTarget } from "./validationTargets";
import { setArrivalView } from "../hotspots/actions";
import { ContentPreview } from "../content/ContentPreview";
import "./panorama.css";

const PanoramaViewer = lazy(() => import("./view/PanoramaViewer"));

type Scene = TourProject["scenes"][number];

interface PaletteEntry {
  label: string;
  hint: string;
  icon: ReactNode;
  className: string;
  kind: PlainPlacementKind | MediaHotspotType;
  media: boolean;
}

const PALETTE: readonly PaletteEntry[] = [
  { label: "Navigate", hint: "A way to another scene", icon: <ChevronsUp size={16} />, className: "navigation", kind: "navigation", media: false },
  { label: "Info", hint: "A popup with text (and an optional 3D view)", icon: <Info size={16} />, className: "info", kind: "info", media: false },
  { label: "Image", hint: "Shows a photo or picture", icon: <ImageIcon size={16} />, className: "image", kind: "image", media: true },
  { label: "Video", hint: "Plays a video", icon: <Video size={16} />, className: "video", kind: "video", media: true },
  {
    label: "Landmark",
    hint: "A name on a pole marking a place - a building, a road, a view. No click needed",
    icon: <Landmark size={16} />,
    className: "landmark",
    kind: "landmark",
    media: false,
  },
  { label: "Link", hint: "Opens a website", icon: <Globe size={16} />, className: "link", kind: "link", media: false },
  { label: "Text", hint: "Words written on the scene, like a sign", icon: <Type size={16} />, className: "text", kind: "text", media: false },
  { label: "Audio", hint: "Plays a sound or voice clip", icon: <Music size={16} />, className: "audio", kind: "audio", media: true },
  { label: "3D Object", hint: "A 3D model visitors can turn around", icon: <Box size={16} />, className: "object", kind: "object", media: true },
  { label: "Document", hint: "Shows a PDF", icon: <FileText size={16} />, className: "document", kind: "document", media: true },
];

const BANNERS: Record<PlainPlacementKind, string> = {
  navigation: "Click panorama to place navigation point",
  text: "Click panorama to place wall text point",
  link: "Click panorama to place website link point",
  landmark: "Click panorama to place landmark point",
  info: "Click panorama to place info point",
};

export function PanoramaColumn({ scene }: { scene: Scene }) {
  const services = useServices();
  const { store } = services;
  const project = useEditor((state) => state.project);
  const selectedHotspotId = useEditor((state) => state.selectedHotspotId);
  const focusRequest = useEditor((state) => state.focusRequest);
  const pending = useEditor((state) => state.pendingPlacement);
  const arrivalPick = useEditor((state) => state.arrivalPick);
  const mediaInput = useRef<HTMLInputElement>(null);
  const [mediaType, setMediaType] = useState<MediaHotspotType>("image");
  const stageShell = useRef<HTMLDivElement>(null);
  const fullscreen = useFullscreen(stageShell);
  // The list follows the document a moment behind, so checking a large project never holds up
  // the frame that shows an edit.
  const checked = useDeferredValue(project);
  const messages = useMemo(() => validateProject(checked), [checked]);
  const panorama = project.assets.find((asset) => asset.id === scene.panoramaAssetId);
  const placement = isPendingPlacement(pending) ? pending : null;
  const busy = useEditor((state) => state.busy);
  const [mapOpen, setMapOpen] = useState(false);
  const picks = quizPickFor(store);
  const quizPick = useObservable(picks);
  const picking = quizPick && quizPick.sceneId === scene.id && !placement ? quizPick : null;
  const existingSteps = picking?.role === "sequence" ? (pickedQuestion(project, picking)?.sequenceHotspotIds?.length ?? 0) : 0;
  const marks = useMemo(() => (picking ? pickMarks(picking, existingSteps) : undefined), [picking, existingSteps]);

  // However a media placement ends unplaced (Cancel, Escape, another scene, undo), its object
  // URL is released.
  useEffect(() => {
    let before = store.getState();
    return store.subscribe(() => {
      const state = store.getState();
      const url = abandonedObjectUrl(before.pendingPlacement, state.pendingPlacement, state.project);
      const cancelled = placementCancelled(before, state);
      const kept = unplacedCopiedAsset(before, state);
      before = state;
      if (url) URL.revokeObjectURL(url);
      // A file already in the project folder joins the library (its message says so), never an orphan.
      if (kept) queueMicrotask(() => store.run(keepUnplacedMedia, kept));
      else if (cancelled) services.notifier.notify("Placement cancelled", "default");
    });
  }, [store, services]);

  const banner = placement ? (placement.kind === "media" ? `Click panorama to place ${placement.label}` : BANNERS[placement.kind]) : null;

  return (
    <section className="viewer-column" aria-label="Scene view">
      <div className="viewer-stage-shell" ref={stageShell}>
        <Suspense
          fallback={
            <div className="panorama-stage viewer-loading" role="status">
              <LoaderCircle className="spin" size={22} aria-hidden="true" />
              Loading viewer
            </div>
          }
        >
          <PanoramaViewer
            scene={scene}
            panorama={panorama}
            assets={project.assets}
            selectedHotspotId={selectedHotspotId}
            focusRequest={focusRequest}
            onSelect={(id) => store.selectHotspot(id)}
            onActivate={(hotspot) => {
              if (hotspot.type !== "navigation" || !hotspot.targetSceneId || hotspot.targetSceneId === scene.id) return;
              if (project.scenes.some((candidate) => candidate.id === hotspot.targetSceneId)) store.selectScene(hotspot.targetSceneId);
            }}
            onPose={(pose) => store.setCameraPose(pose)}
            onMove={(id, yaw, pitch) => store.run(moveHotspot, { id, yaw, pitch })}
            onPolygon={(id, corners) => store.run(updatePolygon, { id, corners })}
            onPlace={placement ? (yaw, pitch) => store.run(placePendingHotspot, { yaw, pitch }) : undefined}
            onPick={
              picking
                ? (hotspot) => {
                    const next = pickHotspot(picking, hotspot.id);
                    if (next.role === "read") finishQuizPick(services, next);
                    else picks.set(next);
                  }
                : undefined
            }
            pickMarks={marks}
          />
        </Suspense>
        <ContentPreview />
        {arrivalPick && <ArrivalPickBanner />}
        {picking && <QuizPickBanner pick={picking} />}
        {banner && (
          <div className="hotspot-placement-banner" role="status">
            <Crosshair size={16} aria-hidden="true" />
            <span>{banner}</span>
            <button type="button" className="button small" onClick={() => store.setPendingPlacement(null)}>
              Cancel
            </button>
          </div>
        )}
        <div className="viewer-overlay-actions">
          {services.desktop && (
            <button
              type="button"
              className="icon-button overlay-button"
              title="Preview the tour in your browser - including its VR mode"
              aria-label="Preview the tour in your browser"
              disabled={busy}
              onClick={() => void exportControllerFor(services).preview()}
            >
              <MonitorPlay size={17} aria-hidden="true" />
            </button>
          )}
          <button
            type="button"
            className="icon-button overlay-button"
            title="Add this view to the guided tour - a stop that turns to exactly this view"
            aria-label="Add this view to the guided tour"
            onClick={() => store.run(addCurrentViewStop, { sceneId: scene.id, pose: roundedView(store.getState().cameraPose) })}
          >
            <Route size={17} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="icon-button overlay-button"
            title="Set as starting view - visitors entering this scene will face this way"
            aria-label="Set as starting view"
            onClick={() => store.run(setStartingView, undefined)}
          >
            <Crosshair size={17} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="icon-button overlay-button"
            title={fullscreen.active ? "Exit fullscreen" : "Fullscreen editor viewer"}
            aria-label={fullscreen.active ? "Exit fullscreen" : "Fullscreen editor viewer"}
            onClick={() => void fullscreen.toggle((message) => services.notifier.notify(message, "danger"))}
          >
            {fullscreen.active ? <Minimize size={17} aria-hidden="true" /> : <Maximize size={17} aria-hidden="true" />}
          </button>
          <button
            type="button"
            className="icon-button overlay-button"
            title={mapOpen ? "Hide tour map" : "Show tour map"}
            aria-label={mapOpen ? "Hide tour map" : "Show tour map"}
            aria-expanded={mapOpen}
            onClick={() => setMapOpen(!mapOpen)}
          >
            {mapOpen ? <X size={17} aria-hidden="true" /> : <MapIcon size={17} aria-hidden="true" />}
          </button>
        </div>
        {mapOpen && (
          <div className="viewer-map-panel" role="dialog" aria-label="Tour map">
            <h3>Tour map</h3>
            <OverviewMap
              project={project}
              activeSceneId={scene.id}
              onSelect={(id) => {
                store.selectScene(id);
                setMapOpen(false);
              }}
            />
          </div>
        )}
      </div>
      <section className="hotspot-palette" aria-label="Add hotspot">
        <h3>Add hotspot</h3>
        <div className="hotspot-palette-group">
          {PALETTE.map((entry) => (
            <button
              key={entry.label}
              type="button"
              className={`hotspot-palette-item ${entry.className}`}
              title={`${entry.label}: ${entry.hint}`}
              onClick={() => {
                if (entry.media) {
                  setMediaType(entry.kind as MediaHotspotType);
                  if (mediaInput.current) {
                    mediaInput.current.accept = MEDIA_ACCEPT[entry.kind as MediaHotspotType];
                    mediaInput.current.click();
                  }
                } else store.run(startPlacement, entry.kind as PlainPlacementKind);
              }}
            >
              <span aria-hidden="true">{entry.icon}</span>
              {entry.label}
            </button>
          ))}
        </div>
        <input
          ref={mediaInput}
          type="file"
          className="visually-hidden"
          tabIndex={-1}
          aria-hidden="true"
          data-input="hotspot-media"
          onChange={(event) => {
            const file = event.currentTarget.files?.[0];
            event.currentTarget.value = "";
            if (file) void startMediaPlacementWithFile(services, mediaType, file);
          }}
        />
      </section>
      {messages.length > 0 && <ValidationPanel project={checked} messages={messages} />}
    </section>
  );
}

// The same messages name the same scenes and hotspots: an edit that leaves the list as it was
// (a label typed, a hotspot dragged) does not draw it again.
const ValidationPanel = memo(ValidationList, (before, after) => before.messages.length === after.messages.length && before.messages.every((message, i) => message === after.messages[i]));

const VALIDATION_RUN = 40;
const chunksOf = <T,>(items: readonly T[], size: number): T[][] => Array.from({ length: Math.ceil(items.length / size) }, (_, i) => items.slice(i * size, (i + 1) * size));

function ValidationList({ project, messages }: { project: TourProject; messages: string[] }) {
  const { store } = useServices();
  return (
    <div className="validation-panel" role="region" aria-label="Validation">
      <h3>
        <CircleAlert size={16} aria-hidden="true" />
        {plural(messages.length, "issue")} to fix before preview or export
      </h3>
      {/* In runs of a few dozen, each drawn only while scrolled into sight (see the style sheet). */}
      {chunksOf(messages, VALIDATION_RUN).map((run, runIndex) => (
        <ul key={runIndex} className="validation-run">
          {run.map((message, offset) => {
            const index = runIndex * VALIDATION_RUN + offset;
            const target = validationTarget(project, message);
            return (
              <li key={index}>
                {target ? (
                  <button
                    type="button"
                    className="validation-link"
                    onClick={() => {
                      store.selectScene(target.sceneId);
                      if (target.hotspotId) store.selectHotspot(target.hotspotId);
                    }}
                  >
                    {message}
                  </button>
                ) : (
                  message
                )}
              </li>
            );
          })}
        </ul>
      ))}
    </div>
  );
}

function ArrivalPickBanner() {
  const { store, notifier } = useServices();
  const pick = useEditor((state) => state.arrivalPick);
  const sourceExists = useEditor(
    (state) => !!pick && !!state.project.scenes.find((scene) => scene.id === pick.sceneId)?.hotspots.some((hotspot) => hotspot.id === pick.hotspotId),
  );
  // The hotspot (or its scene) went away while its arrival view was being chosen: end the pick.
  useEffect(() => {
    if (pick && !sourceExists) {
      store.setArrivalPick(null);
      notifier.notify("The hotspot was deleted, so its arrival view was not set", "danger");
    }
  }, [pick, sourceExists, store, notifier]);
  const finish = (use: boolean) => {
    const { arrivalPick, project, cameraPose } = store.getState();
    if (!arrivalPick) return;
    const source = project.scenes.find((scene) => scene.id === arrivalPick.sceneId);
    const hotspot = source?.hotspots.find((candidate) => candidate.id === arrivalPick.hotspotId);
    if (!source || !hotspot) {
      // The hotspot went away while its arrival view was being chosen: nothing to write to.
      store.setArrivalPick(null);
      notifier.notify("The hotspot was deleted, so its arrival view was not set", "danger");
      return;
    }
    if (use) store.run(setArrivalView, { pick: arrivalPick, pose: cameraPose });
    store.selectScene(arrivalPick.sceneId);
    store.selectHotspot(arrivalPick.hotspotId);
    store.setArrivalPick(null);
  };
  return (
    <div className="hotspot-placement-banner arrival-pick-banner" role="status">
      <span>Look where visitors should face when they arrive here</span>
      <button type="button" className="button small primary" onClick={() => finish(true)}>
        Use this view
      </button>
      <button type="button" className="button small" onClick={() => finish(false)}>
        Cancel
      </button>
    </div>
  );
}

// Writes what was picked to the question in one step and goes back to the quiz editor.
function finishQuizPick(services: ReturnType<typeof useServices>, pick: QuizPick) {
  const { store, notifier } = services;
  quizPickFor(store).set(null);
  const project = store.getState().project;
  if (!pickedQuestion(project, pick)) {
    notifier.notify("The question was removed, so nothing was picked", "danger");
    return;
  }
  if (pick.picked.length > 0) {
    const written = applyQuizPick(project, pick);
    if (written) store.run(changeQuiz, { change: () => written, message: pickMessage(pick) });
  }
  store.showWorkspace("settings");
}

function QuizPickBanner({ pick }: { pick: QuizPick }) {
  const services = useServices();
  const { store, notifier } = services;
  const picks = quizPickFor(store);
  const questionThere = useEditor((state) => !!pickedQuestion(state.project, pick));
  const cancel = () => {
    picks.set(null);
    notifier.notify("Picking cancelled", "default");
  };
  // The question went away meanwhile (undo, another window of the same page): the pick ends.
  useEffect(() => {
    if (questionThere) return;
    picks.set(null);
    notifier.notify("The question was removed, so nothing was picked", "danger");
  }, [questionThere, picks, notifier]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (isTypingTarget(event.target as Element | null)) return;
      event.preventDefault();
      cancel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });
  const count = pick.picked.length;
  return (
    <div className="hotspot-placement-banner quiz-pick-banner" role="status">
      <MousePointerClick size={16} aria-hidden="true" />
      <span>
        {PICK_BANNERS[pick.role]} (question {pick.at + 1})
        {pick.role !== "read" && <span className="quiz-pick-count"> - {count} picked</span>}
      </span>
      {pick.role !== "read" && (
        <button type="button" className="button small primary" onClick={() => finishQuizPick(services, pick)}>
          Done
        </button>
      )}
      <button type="button" className="button small" onClick={cancel}>
        Cancel
      </button>
    </div>
  );
}

function useFullscreen(element: React.RefObject<HTMLElement>) {
  const [active, setActive] = useState(false);
  useEffect(() => {
    const update = () => setActive(!!document.fullscreenElement);
    document.addEventListener("fullscreenchange", update);
    return () => document.removeEventListener("fullscreenchange", update);
  }, []);
  const toggle = async (fail: (message: string) => void) => {
    if (document.fullscreenElement) {
      await document.exitFullscreen().catch(() => fail("Could not exit fullscreen"));
    } else if (element.current?.requestFullscreen) {
      await element.current.requestFullscreen().catch(() => fail("Fullscreen is not available in this browser"));
    } else fail("Fullscreen is not available in this browser");
  };
  return { active, toggle };
}

// The column for whatever scene is active (nothing while there is none).
export function ViewerColumn() {
  const project = useEditor((state) => state.project);
  const activeSceneId = useEditor((state) => state.activeSceneId);
  const scene = project.scenes.find((candidate) => candidate.id === activeSceneId);
  return scene ? <PanoramaColumn scene={scene} /> : null;
}
