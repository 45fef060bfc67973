import type { ReactNode } from "react";

export interface EmptyStateProps {
  icon: ReactNode;
  title: string;
  description: string;
  actions?: ReactNode;
  size?: "md" | "lg";
}

export function EmptyState({ icon, title, description, actions, size = "md" }: EmptyStateProps) {
  return (
    <div className={`empty-state${size === "lg" ? " empty-state-lg" : ""}`}>
      <span className="empty-icon" aria-hidden="true">
        {icon}
      </span>
      {size === "lg" ? <h2>{title}</h2> : <h3 className="empty-title">{title}</h3>}
      <p>{description}</p>
      {actions && <div className="empty-actions">{actions}</div>}
    </div>
  );
}
