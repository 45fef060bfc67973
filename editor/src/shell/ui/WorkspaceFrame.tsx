import type { ReactNode } from "react";
import type { LucideIcon } from "lucide-react";

// The frame every workspace sits in: a title, a line on what it is for, and its content.
export function WorkspaceFrame({
  title,
  eyebrow,
  description,
  icon: Icon,
  actions,
  children,
  label,
}: {
  title: string;
  eyebrow?: string;
  description?: string;
  icon?: LucideIcon;
  actions?: ReactNode;
  children?: ReactNode;
  label?: string;
}) {
  return (
    <section className="workspace-frame" aria-label={label ?? title}>
      <header className="workspace-header">
        <div className="workspace-heading">
          {Icon && (
            <span className="workspace-icon" aria-hidden="true">
              <Icon size={20} />
            </span>
          )}
          <div>
            {eyebrow && <p className="eyebrow">{eyebrow}</p>}
            <h1>{title}</h1>
            {description && <p className="workspace-description">{description}</p>}
          </div>
        </div>
        {actions && <div className="workspace-actions">{actions}</div>}
      </header>
      <div className="workspace-body">{children}</div>
    </section>
  );
}
