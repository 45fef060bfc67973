import { AlertTriangle, ChevronDown, Eye, LoaderCircle, PackageOpen } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import { validateProject } from "../../../model";
import { useEditor, useServices } from "../shell/EditorContext";
import type { ExportOptions } from "../shell/store";
import { WorkspaceFrame } from "../shell/ui/WorkspaceFrame";
import { PublishPanel } from "../publish/PublishPanel";
import { exportControllerFor } from "./controller";
import { diskScriptBytes, exportSummary, missingPhotoNote, sizeText } from "./summary";
import "./export.css";

function OptionRow({
  id,
  checked,
  onChange,
  title,
  tag,
  children,
}: {
  id: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  title: string;
  tag?: string;
  children: ReactNode;
}) {
  return (
    <div className="export-option">
      <input id={id} type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} aria-describedby={`${id}-hint`} />
      <div>
        <label htmlFor={id} className="export-option-title">
          {title}
          {tag && <span className="pill">{tag}</span>}
        </label>
        <p id={`${id}-hint`} className="export-option-hint">
          {children}
        </p>
      </div>
    </div>
  );
}

export function ExportWorkspace() {
  const services = useServices();
  const { desktop, store } = services;
  const project = useEditor((state) => state.project);
  const busy = useEditor((state) => state.busy);
  const options = useEditor((state) => state.exportOptions);
  const controller = exportControllerFor(services);
  const messages = useMemo(() => validateProject(project), [project]);
  const summary = useMemo(() => exportSummary(project), [project]);
  const note = useMemo(() => missingPhotoNote(project), [project]);
  const diskBytes = useMemo(() => diskScriptBytes(project), [project]);
  const noScenes = project.scenes.length === 0;
  const ready = !noScenes && messages.length === 0;
  const set = (changes: Partial<ExportOptions>) => store.setExportOptions(changes);
  const name = project.name || "Untitled VR Tour";

  const actions = (
    <>
      {desktop && (
        <button
          type="button"
          className="button"
          disabled={busy || !ready}
          title="Build the tour and open it in your web browser, exactly as visitors will see it"
          onClick={() => void controller.preview()}
        >
          <Eye size={16} aria-hidden="true" />
          Preview in browser
        </button>
      )}
      <button type="button" className="button primary" disabled={busy || !ready} onClick={() => void controller.buildExport()}>
        {busy ? <LoaderCircle size={16} className="spin" aria-hidden="true" /> : <PackageOpen size={16} aria-hidden="true" />}
        {busy ? "Building..." : "Build export"}
      </button>
    </>
  );

  return (
    <WorkspaceFrame
      label="Export tour"
      eyebrow="Export"
      title="Export"
      description={`Package ${name} into a self-contained static tour.`}
      icon={PackageOpen}
      actions={actions}
    >
      <div className="export-layout">
        {!ready && (
          <div className="export-alert" role="alert">
            <AlertTriangle size={18} aria-hidden="true" />
            {noScenes ? (
              <p>Add at least one scene before exporting</p>
            ) : (
              <div>
                <p>This project needs attention before it can export</p>
                <ul>
                  {messages.map((message, index) => (
                    <li key={index}>{message}</li>
                  ))}
                </ul>
              </div>
            )}
          </div>
        )}

        <PublishPanel />

        <section className="card export-card" aria-labelledby="export-include-title">
          <h2 className="card-title" id="export-include-title">
            Include in this export
          </h2>
          <p className="export-note">Welcome page follows your Settings.</p>
          <div className="export-option export-option-static">
            <div>
              <p className="export-option-title">Welcome page</p>
              <p className="export-option-hint">Branded intro before the tour loads.</p>
            </div>
            <span className="pill">{project.welcomePage?.enabled ? "On" : "Off"}</span>
          </div>
          <OptionRow id="export-remove-badge" checked={options.removeBadge} onChange={(removeBadge) => set({ removeBadge })} title="Remove the Orbisk Studio badge">
            Hides the small "Powered by Orbisk Studio" credit in the corner of the tour.
          </OptionRow>
          <OptionRow
            id="export-optimise"
            checked={options.optimiseImages}
            onChange={(optimiseImages) => set({ optimiseImages })}
            title="Optimize panoramas for fast loading"
            tag="Recommended"
          >
            Smaller files, a sharp-enough version for phones, and a quick preview shown while each scene loads.
          </OptionRow>
          <OptionRow
            id="export-open-from-disk"
            checked={options.openFromDisk}
            onChange={(openFromDisk) => set({ openFromDisk })}
            title="Open from disk (double-click index.html)"
          >
            Adds a script copy of each panorama, picture, 3D model and PDF document (a third larger than the file), so the tour plays straight from the folder without a web server.
          </OptionRow>
          {desktop && (
            <OptionRow id="export-zip" checked={options.createZip} onChange={(createZip) => set({ createZip })} title="Also create a .zip">
              One file next to the export folder, ready to upload to your web host.
            </OptionRow>
          )}
        </section>

        <section className="card export-card" aria-labelledby="export-summary-title">
          <h2 className="card-title" id="export-summary-title">
            Export summary
          </h2>
          <dl className="export-summary">
            <div>
              <dt>Scenes</dt>
              <dd>{summary.scenes}</dd>
            </div>
            <div>
              <dt>Assets</dt>
              <dd>{summary.assets}</dd>
            </div>
            <div>
              <dt>Estimated size</dt>
              <dd>{sizeText(summary.estimatedBytes)}</dd>
            </div>
            <div>
              <dt>Format</dt>
              <dd>Static HTML/JS/media</dd>
            </div>
            {options.openFromDisk && (
              <div>
                <dt>Open from disk</dt>
                <dd>+ {sizeText(diskBytes)}</dd>
              </div>
            )}
          </dl>
          {note && <p className="export-missing">{note}</p>}
        </section>

        {options.openFromDisk ? (
          <details className="export-serving">
            <summary>
              <span>This folder opens by double-click: index.html plays straight from disk.</span>
              <ChevronDown size={16} aria-hidden="true" className="export-serving-chevron" />
            </summary>
            <div className="export-serving-body">
              <p>
                Each panorama, picture, 3D model and PDF document also travels as a small script beside its file, which a browser lets a page opened from disk read. Double-click{" "}
                <code>index.html</code> in the exported folder, or copy the folder to a USB stick and open it there.
              </p>
              {desktop && <p>To check the finished tour as a web visitor sees it, use "Preview in browser".</p>}
              <p>The same folder also works on any static web host; there the scripts are simply not used.</p>
            </div>
          </details>
        ) : (
          <details className="export-serving">
            <summary>
              <span>This must be served over http(s) — it can't just be double-clicked.</span>
              <ChevronDown size={16} aria-hidden="true" className="export-serving-chevron" />
            </summary>
            <div className="export-serving-body">
              <p>
                Browsers do not let a tour opened straight from disk load its pictures and scripts, so open the folder through a web address
                rather than by double-clicking <code>index.html</code>.
              </p>
              {desktop && <p>To check the finished tour, use "Preview in browser": it serves the tour for you and opens it.</p>}
              <p>To serve the folder on this computer:</p>
              <ol>
                <li>
                  Open a terminal in the folder that holds <code>index.html</code>.
                </li>
                <li>
                  Run a static file server, such as <code>python -m http.server 8000</code> or <code>npx serve</code>.
                </li>
                <li>Wait until it reports that it is serving on port 8000.</li>
                <li>
                  Open <code>http://localhost:8000</code> in your browser.
                </li>
              </ol>
              <p>For other visitors, upload the whole folder to any static web host.</p>
            </div>
          </details>
        )}
      </div>
    </WorkspaceFrame>
  );
}
