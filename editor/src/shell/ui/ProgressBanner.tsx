import { LoaderCircle } from "lucide-react";
import { useEditor } from "../EditorContext";
import { progressText } from "../store";

export function ProgressBanner() {
  const progress = useEditor((state) => state.progress);
  if (!progress) return null;
  const fraction = progress.total ? Math.min(1, (progress.done ?? 0) / progress.total) : null;
  return (
    <div className="progress-banner" role="status" aria-live="polite">
      <LoaderCircle size={16} className="spin" aria-hidden="true" />
      <span>{progressText(progress)}</span>
      {fraction !== null && (
        <span className="progress-track" aria-hidden="true">
          <span className="progress-fill" style={{ width: `${Math.round(fraction * 100)}%` }} />
        </span>
      )}
    </div>
  );
}
