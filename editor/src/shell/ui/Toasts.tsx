import { CircleAlert, CircleCheck, X } from "lucide-react";
import { useObservable, useServices } from "../EditorContext";

export function Toasts() {
  const { notifier } = useServices();
  const toasts = useObservable(notifier);
  return (
    <div className="toast-region" role="status" aria-live="polite" aria-label="Notifications">
      {toasts.map((toast) => (
        <div key={toast.id} id={toast.id} className={`toast ${toast.tone === "danger" ? "toast-danger" : ""}`.trim()}>
          <span className="toast-icon" aria-hidden="true">
            {toast.tone === "danger" ? <CircleAlert size={18} /> : <CircleCheck size={18} />}
          </span>
          <span className="toast-message">{toast.message}</span>
          <button type="button" className="toast-dismiss" aria-label="Dismiss" title="Dismiss" onClick={() => notifier.dismiss(toast.id)}>
            <X size={14} aria-hidden="true" />
            <span className="visually-hidden">×</span>
          </button>
        </div>
      ))}
    </div>
  );
}
