import { useEffect, useRef, useState } from "react";
import { Check, ChevronRight, Rocket, X } from "lucide-react";
import { useEditor, useObservable, useServices } from "../EditorContext";
import { guideSteps, type GuideStep } from "../onboarding";

export function GettingStarted() {
  const { desktop, hooks, notifier, onboarding, store } = useServices();
  const project = useEditor((state) => state.project);
  useObservable(onboarding);
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const flags = onboarding.flagsFor(project.id);
  const steps = guideSteps(project, flags, desktop);
  const done = steps.filter((step) => step.done).length;

  useEffect(() => {
    if (!open) return;
    const close = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", close);
    document.addEventListener("keydown", escape, true);
    return () => {
      document.removeEventListener("mousedown", close);
      document.removeEventListener("keydown", escape, true);
    };
  }, [open]);

  if (flags.dismissed || done === steps.length) return null;
  const next = steps.find((step) => !step.done);

  // What a step does; null when the part of the editor it needs is not there.
  const actionFor = (step: GuideStep): (() => void) | null => {
    switch (step.id) {
      case "export":
        return () => store.showWorkspace("export");
      case "preview":
        return hooks.preview ?? null;
      case "photos":
        return hooks.openPanoramaInput ?? null;
      case "info":
        return hooks.startPlacement ? () => hooks.startPlacement?.("info") : null;
      case "connect":
        if (project.scenes.length < 2) {
          const openInput = hooks.openPanoramaInput;
          return openInput
            ? () => {
                notifier.notify("Import at least two 360 photos first - then connect them with a navigation point", "default");
                openInput();
              }
            : null;
        }
        return hooks.startPlacement ? () => hooks.startPlacement?.("navigation") : null;
    }
  };

  return (
    <div className="guide" ref={root}>
      <button
        type="button"
        className="guide-pill"
        aria-expanded={open}
        aria-label={`Getting started, ${done} of ${steps.length} done`}
        title="Getting started"
        onClick={() => setOpen((value) => !value)}
      >
        <Rocket size={14} aria-hidden="true" />
        <span className="guide-label">Getting started</span>
        <span className="guide-count">
          {done}/{steps.length}
        </span>
      </button>
      {open && (
        <div className="guide-panel" role="dialog" aria-label="Getting started">
          <div className="guide-progress" aria-hidden="true">
            <span style={{ width: `${(done / steps.length) * 100}%` }} />
          </div>
          <ol className="guide-steps">
            {steps.map((step) => {
              const action = actionFor(step);
              return (
                <li key={step.id}>
                  <button
                    type="button"
                    className={`guide-step${step.done ? " done" : ""}${step === next ? " next" : ""}`}
                    disabled={step.done || !action}
                    onClick={() => {
                      setOpen(false);
                      action?.();
                    }}
                  >
                    <span className="guide-mark" aria-hidden="true">
                      {step.done ? <Check size={13} /> : null}
                    </span>
                    <span className="guide-text">
                      <span className="guide-title">{step.title}</span>
                      <span className="guide-hint">{step.hint}</span>
                    </span>
                    {step === next && <span className="pill">Next</span>}
                    {!step.done && action && <ChevronRight size={15} className="guide-go" aria-hidden="true" />}
                  </button>
                </li>
              );
            })}
          </ol>
          <button
            type="button"
            className="guide-hide"
            onClick={() => {
              setOpen(false);
              onboarding.set(project.id, "dismissed");
            }}
          >
            <X size={13} aria-hidden="true" />
            Hide this guide
          </button>
        </div>
      )}
    </div>
  );
}
