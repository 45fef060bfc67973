// The place a 3D view takes before and around its three.js part: the spinner while the viewer
// code loads, the "not available" text for a missing or broken model, and an error boundary that
// keeps whatever goes wrong inside one view from reaching the rest of the editor.
import { Component, lazy, Suspense, type ReactNode } from "react";
import { Box, LoaderCircle } from "lucide-react";
import "./model-viewer.css";

export interface ModelViewProps {
  source: string;
  label: string;
  compact: boolean;
  className?: string;
  onOpenFullscreen?: (label: string, source: string) => void;
}

const ModelView = lazy(() => import("./view/ModelView"));

export function ModelUnavailable({ className, compact }: { className?: string; compact?: boolean }) {
  return (
    <div className={`editor-media-empty model-viewer-empty${compact ? " compact" : ""}${className ? ` ${className}` : ""}`}>
      <Box size={compact ? 20 : 26} aria-hidden="true" />
      <span>3D model is not available.</span>
    </div>
  );
}

export function ModelLoading({ className, compact }: { className?: string; compact?: boolean }) {
  return (
    <div className={`model-viewer model-viewer-pending${compact ? " compact" : ""}${className ? ` ${className}` : ""}`} role="status">
      <span className="model-viewer-spinner">
        <LoaderCircle className="spin" size={20} aria-hidden="true" />
        Loading 3D model
      </span>
    </div>
  );
}

class ModelErrorBoundary extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

/** One 3D view of `source`, loaded on demand; anything that fails inside it stays inside it. */
export function ModelViewSlot(props: ModelViewProps) {
  return (
    // Keyed by source: a new model starts from a clean view (assembled, nothing hovered, no old failure).
    <ModelErrorBoundary key={props.source} fallback={<ModelUnavailable className={props.className} compact={props.compact} />}>
      <Suspense fallback={<ModelLoading className={props.className} compact={props.compact} />}>
        <ModelView {...props} />
      </Suspense>
    </ModelErrorBoundary>
  );
}
