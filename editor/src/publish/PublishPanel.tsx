// The publishing panel at the top of the Export workspace: get a link, publish and update the
// tour, share it, and take it offline.
import { AlertTriangle, Check, Code, Copy, Download, ExternalLink, Globe, LoaderCircle, MessageCircle, QrCode, RefreshCw, WifiOff } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { useEditor, useObservable, useServices } from "../shell/EditorContext";
import { publishControllerFor } from "./controller";
import { initialLinkName, linkNameProblem, normaliseLinkName } from "./linkName";
import { progressLabel } from "./progress";
import { qrFileName, displayAddress, embedCode, tourAddress, whatsAppAddress } from "./share";
import { qrMatrix, qrPngBlob, qrSvg } from "./qr";
import { panelView } from "./view";
import "./publish.css";

const COPIED_MS = 1800;
const COPY_FAILED = "Couldn't copy - select the text and copy it instead";
const OPEN_FAILED = "Couldn't open your browser - copy the link and paste it into the browser instead";

async function copyText(text: string): Promise<void> {
  if (!navigator.clipboard?.writeText) throw new Error("no clipboard");
  await navigator.clipboard.writeText(text);
}

function QrPanel({ address, slug }: { address: string; slug: string }) {
  const { notifier } = useServices();
  const matrix = useMemo(() => qrMatrix(address), [address]);
  const source = useMemo(() => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(qrSvg(matrix))}`, [matrix]);
  const download = async () => {
    try {
      const blob = await qrPngBlob(matrix);
      const url = URL.createObjectURL(blob);
      const link = document.createElement("a");
      link.href = url;
      link.download = qrFileName(slug);
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10_000);
    } catch {
      notifier.notify("Couldn't make the QR code picture", "danger");
    }
  };
  return (
    <div className="publish-qr">
      <img className="publish-qr-code" src={source} alt={`QR code for ${displayAddress(address)}`} />
      <div className="publish-qr-text">
        <p className="publish-qr-title">Scan to open the tour</p>
        <p className="publish-muted">Print it on brochures, signs or business cards.</p>
        <button type="button" className="button" onClick={() => void download()}>
          <Download size={15} aria-hidden="true" /> Download PNG
        </button>
      </div>
    </div>
  );
}

export function PublishPanel() {
  const services = useServices();
  const { notifier, bridge } = services;
  const controller = publishControllerFor(services);
  const state = useObservable(controller);
  const project = useEditor((s) => s.project);
  const record = useMemo(() => controller.record(), [controller, project]);
  const facts = controller.tourFacts(record);
  const view = panelView({
    record,
    ...facts,
    connected: state.connected,
    service: state.service,
    unreachable: state.unreachable,
    pauseMessage: state.pauseMessage,
    limits: state.limits,
    upload: state.upload,
    projectBlocked: controller.projectBlocked(project),
    projectUpdatedAt: project.updatedAt,
  });
  const [typed, setTyped] = useState(() => initialLinkName(project.name));
  const [agreed, setAgreed] = useState(false);
  const [copied, setCopied] = useState(false);
  const [showQr, setShowQr] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const ids = useId();

  useEffect(() => controller.attach(), [controller]);
  // Another project opened: its own name is the starting link name.
  const projectId = project.id;
  const projectName = project.name;
  const shownFor = useRef(projectId);
  useEffect(() => {
    if (shownFor.current === projectId) return;
    shownFor.current = projectId;
    setTyped(initialLinkName(projectName));
  }, [projectId, projectName]);
  useEffect(() => () => void (copiedTimer.current && clearTimeout(copiedTimer.current)), []);

  const name = normaliseLinkName(typed);
  const problem = linkNameProblem(name);
  const serviceHost = displayAddress(controller.service);
  const address = record ? tourAddress(record.url, controller.service) : null;
  const running = state.upload === "running";

  const open = async (url: string) => {
    try {
      if (bridge) await bridge.invoke("open_in_browser", { url });
      else window.open(url, "_blank", "noopener");
    } catch {
      notifier.notify(OPEN_FAILED, "danger");
    }
  };
  const copyLink = async () => {
    if (!address) return;
    try {
      await copyText(address);
      setCopied(true);
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
      copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      notifier.notify(COPY_FAILED, "danger");
    }
  };
  const copyEmbed = async () => {
    if (!address) return;
    try {
      await copyText(embedCode(address));
      notifier.notify("Embed code copied", "default");
    } catch {
      notifier.notify(COPY_FAILED, "danger");
    }
  };

  const headingId = `${ids}-heading`;
  const hintId = `${ids}-hint`;
  return (
    <section className={`card publish-panel publish-${view.phase}`} aria-labelledby={headingId} aria-busy={running}>
      <div className="publish-head">
        <span className="publish-icon" aria-hidden="true">
          <Globe size={20} />
        </span>
        <div className="publish-head-text">
          <h2 id={headingId} className="publish-heading">
            {view.heading}
            {view.phase === "live" && <span className="pill publish-live-pill">Live</span>}
          </h2>
          <p className={view.phase === "gone" ? "publish-warning-text" : "publish-muted"}>{view.line}</p>
        </div>
      </div>

      {view.note && (
        <div className="publish-note" role="status">
          <WifiOff size={16} aria-hidden="true" />
          <div>
            <p className="publish-note-title">{view.note.title}</p>
            <p className="publish-muted">{view.note.text}</p>
          </div>
          <button type="button" className="button" onClick={() => void controller.tryNow()}>
            <RefreshCw size={15} aria-hidden="true" /> {view.note.action}
          </button>
        </div>
      )}

      {view.blocked && view.phase !== "gone" && <p className="publish-blocked">{view.blocked}</p>}

      {state.error && (
        <div className="publish-error" role="alert">
          <AlertTriangle size={16} aria-hidden="true" />
          <p>{state.error}</p>
        </div>
      )}

      {state.progress && (
        <div className="publish-progress">
          <p className="publish-progress-label" aria-live="polite">
            <LoaderCircle size={15} className="spin" aria-hidden="true" /> {progressLabel(state.progress)}
          </p>
          <div
            className={`publish-bar${state.progress.fraction === undefined ? " indeterminate" : ""}`}
            role="progressbar"
            aria-label="Publishing progress"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={state.progress.fraction === undefined ? undefined : Math.round(state.progress.fraction * 100)}
          >
            <span style={state.progress.fraction === undefined ? undefined : { width: `${Math.round(state.progress.fraction * 100)}%` }} />
          </div>
        </div>
      )}

      {view.phase === "gone" && (
        <div className="publish-actions">
          <button type="button" className="button primary" disabled={running} onClick={() => controller.newLink()}>
            Get a new link
          </button>
        </div>
      )}

      {view.phase === "none" && (
        <div className="publish-setup">
          <label className="publish-label" htmlFor={`${ids}-name`}>
            Your link
          </label>
          <div className="publish-link-field">
            <span className="publish-link-prefix">{serviceHost}/</span>
            <input
              id={`${ids}-name`}
              type="text"
              aria-label="Link name"
              aria-describedby={hintId}
              aria-invalid={problem !== null}
              maxLength={60}
              value={typed}
              spellCheck={false}
              autoComplete="off"
              disabled={running}
              onChange={(event) => setTyped(event.target.value)}
            />
            <span className="publish-link-suffix" title="A short random code is added so your link is unique">
              -•••••
            </span>
          </div>
          <p id={hintId} className={problem ? "publish-refusal" : "publish-muted"}>
            {problem ??
              `Your link will look like ${serviceHost}/${name}-k7m2q. The short code at the end is added for you and makes the link unique. It can't be changed later.`}
          </p>
          <div className="publish-consent">
            <input id={`${ids}-consent`} type="checkbox" checked={agreed} disabled={running} onChange={(event) => setAgreed(event.target.checked)} />
            <label htmlFor={`${ids}-consent`}>These photos and files are mine, or I have permission to publish them online.</label>
          </div>
          <div className="publish-actions">
            <button type="button" className="button primary" disabled={!view.canPublishNew || !agreed || problem !== null} onClick={() => void controller.publish(typed)}>
              {running ? <LoaderCircle size={16} className="spin" aria-hidden="true" /> : <Globe size={16} aria-hidden="true" />}
              Publish tour
            </button>
          </div>
        </div>
      )}

      {view.button && (
        <div className="publish-actions">
          <button type="button" className={`button${view.button.prominent ? " primary" : ""}`} disabled={!view.button.enabled} onClick={() => void controller.publish()}>
            {running ? <LoaderCircle size={16} className="spin" aria-hidden="true" /> : <RefreshCw size={16} aria-hidden="true" />}
            {view.button.label}
          </button>
          {view.changed && <p className="publish-changed">{view.changed}</p>}
        </div>
      )}

      {view.sharing && address && record && (
        <div className="publish-share">
          <div className="publish-address-row">
            <input className="publish-address" type="text" readOnly value={address} aria-label="Tour link" onFocus={(event) => event.target.select()} />
            <button type="button" className="button" onClick={() => void copyLink()}>
              {copied ? <Check size={15} aria-hidden="true" /> : <Copy size={15} aria-hidden="true" />}
              {copied ? "Copied" : "Copy link"}
            </button>
            <button type="button" className="button" disabled={!view.canOpen} title={view.canOpen ? undefined : "Needs internet"} onClick={() => void open(address)}>
              <ExternalLink size={15} aria-hidden="true" /> Open
            </button>
          </div>
          <div className="publish-cards">
            <button type="button" className="publish-card" onClick={() => void open(whatsAppAddress(project.name, address))}>
              <MessageCircle size={18} aria-hidden="true" />
              <span className="publish-card-title">WhatsApp</span>
              <span className="publish-card-hint">Send the link</span>
            </button>
            <button type="button" className="publish-card" aria-expanded={showQr} onClick={() => setShowQr((shown) => !shown)}>
              <QrCode size={18} aria-hidden="true" />
              <span className="publish-card-title">QR code</span>
              <span className="publish-card-hint">For print and signs</span>
            </button>
            <button type="button" className="publish-card" onClick={() => void copyEmbed()}>
              <Code size={18} aria-hidden="true" />
              <span className="publish-card-title">Embed code</span>
              <span className="publish-card-hint">Put it on a website</span>
            </button>
          </div>
          {showQr && <QrPanel address={address} slug={record.slug} />}
          {view.canTakeOffline && (
            <div className="publish-offline-row">
              <button type="button" className="button danger-outline" disabled={running} onClick={() => void controller.takeOffline()}>
                Take offline
              </button>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
