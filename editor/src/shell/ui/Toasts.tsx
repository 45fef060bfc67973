import { CircleAlert, CircleCheck, Info, X } from "lucide-react";
import { useObservable, useServices } from "../EditorContext";

export function Toasts() {
  const { notifier } = useServices();
  const toasts = useObservable(notifier);
  return (
    <div className="toast-region" role="status" aria-live="polite" aria-label="Notifications">
      {toasts.map((toast) => (
        <div key={toast.id} id={toast.id} className={`toast toast-${toast.tone}${toast.tone === "danger" ? " toast-danger" : ""}`}>
          <span className="toast-icon" aria-hidden="true">
            {toast.tone === "danger" ? <CircleAlert size={18} /> : toast.tone === "success" ? <CircleCheck size={18} /> : <Info size={18} />}
          </span>
          {/* Two lines at most; the whole text stays in the element (read aloud) and in its tooltip. */}
          <span className="toast-message" title={toast.message}>
            {toast.message}
          </span>
          <button type="button" className="toast-dismiss" aria-label="Dismiss" title="Dismiss" onClick={() => notifier.dismiss(toast.id)}>
            <X size={14} aria-hidden="true" />
            <span className="visually-hidden">×</span>
          </button>
        </div>
      ))}
    </div>
  );
}
