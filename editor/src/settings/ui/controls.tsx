// The small controls every settings section is built from.
import type { ReactNode } from "react";

export function SettingRow({
  title,
  description,
  stacked,
  children,
  id,
}: {
  title: string;
  description?: ReactNode;
  stacked?: boolean;
  children?: ReactNode;
  id?: string;
}) {
  return (
    <div className={`setting-row${stacked ? " stacked" : ""}`} id={id}>
      <div className="setting-text">
        <strong className="setting-title">{title}</strong>
        {description && <p className="setting-description">{description}</p>}
      </div>
      <div className="setting-control">{children}</div>
    </div>
  );
}

export function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="switch">
      <input type="checkbox" role="switch" aria-label={label} checked={checked} onChange={(event) => onChange(event.currentTarget.checked)} />
      <span className="switch-track" aria-hidden="true" />
    </label>
  );
}

export function SwitchRow({
  title,
  description,
  checked,
  onChange,
}: {
  title: string;
  description?: ReactNode;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <SettingRow title={title} description={description}>
      <Switch label={title} checked={checked} onChange={onChange} />
    </SettingRow>
  );
}

export function RadioRow<T extends string | number>({
  label,
  value,
  choices,
  onChange,
  className,
}: {
  label: string;
  value: T;
  choices: readonly { value: T; label: ReactNode; style?: React.CSSProperties; name?: string }[];
  onChange: (value: T) => void;
  className?: string;
}) {
  return (
    <div role="radiogroup" aria-label={label} className={`radio-row${className ? ` ${className}` : ""}`}>
      {choices.map((choice) => (
        <button
          key={String(choice.value)}
          type="button"
          role="radio"
          aria-checked={choice.value === value}
          aria-label={choice.name}
          className={`radio-chip${choice.value === value ? " selected" : ""}`}
          style={choice.style}
          onClick={() => onChange(choice.value)}
          onKeyDown={(event) => {
            const index = choices.findIndex((c) => c.value === value);
            const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
            if (!step) return;
            event.preventDefault();
            const next = choices[(index + step + choices.length) % choices.length];
            onChange(next.value);
            const group = event.currentTarget.parentElement;
            requestAnimationFrame(() => (group?.querySelector('[aria-checked="true"]') as HTMLElement | null)?.focus());
          }}
          tabIndex={choice.value === value || (choices.every((c) => c.value !== value) && choice === choices[0]) ? 0 : -1}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}

export function Select({
  label,
  value,
  options,
  onChange,
  disabled,
  title,
}: {
  label: string;
  value: string;
  options: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
  disabled?: boolean;
  title?: string;
}) {
  return (
    <select className="settings-select" aria-label={label} title={title} value={value} disabled={disabled} onChange={(event) => onChange(event.currentTarget.value)}>
      {options.map((option, index) => (
        <option key={`${option.value}-${index}`} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export function TextField({
  label,
  value,
  onChange,
  placeholder,
  invalid,
  type = "text",
  describedBy,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  invalid?: boolean;
  type?: string;
  describedBy?: string;
}) {
  return (
    <input
      className="settings-input"
      type={type}
      aria-label={label}
      aria-invalid={invalid || undefined}
      aria-describedby={describedBy}
      value={value}
      placeholder={placeholder}
      autoComplete="off"
      spellCheck={type === "text"}
      onChange={(event) => onChange(event.currentTarget.value)}
    />
  );
}
