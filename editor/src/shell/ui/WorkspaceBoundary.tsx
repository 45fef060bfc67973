import { Component, type ErrorInfo, type ReactNode } from "react";
import { FolderOpen, RotateCcw, TriangleAlert } from "lucide-react";

interface Props {
  label: string;
  // A new value (the document after an undo, another project) tries the workspace again.
  resetKey: unknown;
  // Absent on the project list itself, which has nowhere further back to go.
  onBackToProjects?: () => void;
  children: ReactNode;
}

interface State {
  error: unknown;
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

// One workspace that fails to draw (a document with a value of an unexpected kind, a fault in a
// feature) must not empty the whole window: it shows what failed and the way back to the
// project list, and the rest of the editor keeps working. Keyed by workspace, so showing
// another workspace starts afresh; a changed document (an undo) tries again by itself.
export class WorkspaceBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error ?? new Error("Unknown error") };
  }

  componentDidUpdate(previous: Props): void {
    if (this.state.error !== null && previous.resetKey !== this.props.resetKey) this.setState({ error: null });
  }

  componentDidCatch(_error: unknown, _info: ErrorInfo): void {
    // React reports the error on the console itself; the boundary only changes what is shown.
  }

  render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    const { label, onBackToProjects } = this.props;
    return (
      <section className="workspace-frame workspace-failed" role="alert" aria-label={`${label} could not be shown`}>
        <div className="empty-state workspace-failed-body">
          <span className="empty-icon" aria-hidden="true">
            <TriangleAlert size={28} />
          </span>
          <h1>{label} could not be shown</h1>
          <p className="workspace-failed-reason">{errorText(error)}</p>
          <p>Your project is still open. Go back to the project list to open another project, or try again.</p>
          <div className="card-actions">
            {onBackToProjects && (
              <button type="button" className="button primary" onClick={onBackToProjects}>
                <FolderOpen size={16} aria-hidden="true" />
                Back to Projects
              </button>
            )}
            <button type="button" className="button" onClick={() => this.setState({ error: null })}>
              <RotateCcw size={16} aria-hidden="true" />
              Try again
            </button>
          </div>
        </div>
      </section>
    );
  }
}
