// Small pieces every content editor uses: the edit hook, groups, steps, rows, switches, choices and uploads.
import { useRef, type ReactNode } from "react";
import { Upload } from "lucide-react";
import type { Hotspot } from "../../../model";
import { editHotspot } from "../hotspots/actions";
import { useServices } from "../shell/EditorContext";
import { HiddenFileInput } from "../shell/ui/HiddenFileInput";

/** One change to the hotspot: a commit with its message; `merge` names the field typing merges by. */
export function useContentEdit(hotspot: Hotspot) {
  const { store } = useServices();
  return (change: (current: Hotspot) => Hotspot, message: string, merge?: string) => store.run(editHotspot, { id: hotspot.id, change, message, merge });
}

export function Group({ title, note, children, className }: { title: string; note?: string; children: ReactNode; className?: string }) {
  return (
    <section className={`prop-group${className ? ` ${className}` : ""}`}>
      <h3>
        {title}
        {note && <small>{note}</small>}
      </h3>
      {children}
    </section>
  );
}

export function Step({ number, title, children }: { number: number; title: string; children: ReactNode }) {
  return (
    <section className="content-step" aria-label={title}>
      <h3 className="content-step-title">
        <strong className="content-step-number" aria-hidden="true">
          {number}
        </strong>
        {title}
      </h3>
      {children}
    </section>
  );
}

/**
 * A labelled control: its visible label, the control, and the value a slider row shows after it. A field
 * row stacks the label over the control; a slider row sets them side by side.
 */
export function FieldRow({
  label,
  slider,
  className,
  output,
  children,
}: {
  label: ReactNode;
  slider?: boolean;
  className?: string;
  output?: ReactNode;
  children: ReactNode;
}) {
  const base = slider ? "slider-row" : "hotspot-field";
  return (
    <label className={className ? `${base} ${className}` : base}>
      <span>{label}</span>
      {children}
      {output !== undefined && <output>{output}</output>}
    </label>
  );
}

/** A small upload button and the hidden file input it opens; `onFile` gets the one file chosen. */
export function UploadButton({ label, accept, input, onFile }: { label: string; accept: string; input: string; onFile: (file: File) => void }) {
  const picker = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" className="button small" onClick={() => picker.current?.click()}>
        <Upload size={14} aria-hidden="true" />
        {label}
      </button>
      <HiddenFileInput ref={picker} accept={accept} input={input} onFiles={([file]) => file && onFile(file)} />
    </>
  );
}

export function Switch({ label, hint, checked, onChange }: { label: string; hint?: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="check-row content-switch">
      <input type="checkbox" role="switch" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <strong>{label}</strong>
        {hint && <small>{hint}</small>}
      </span>
    </label>
  );
}

export function Segmented<T extends string>({
  label,
  value,
  options,
  onChoose,
}: {
  label: string;
  value: T;
  options: readonly { value: T; label: string; title?: string }[];
  onChoose: (value: T) => void;
}) {
  return (
    <div className="segmented" role="radiogroup" aria-label={label}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          className={option.value === value ? "active" : ""}
          title={option.title}
          onClick={() => option.value !== value && onChoose(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

export function PopupSize({ value, onChoose }: { value: Hotspot["popupSize"]; onChoose: (size: NonNullable<Hotspot["popupSize"]>) => void }) {
  return (
    <Group title="Popup size">
      <Segmented
        label="Popup size"
        value={value ?? "medium"}
        options={[
          { value: "small", label: "Small" },
          { value: "medium", label: "Medium" },
          { value: "large", label: "Large" },
        ]}
        onChoose={onChoose}
      />
    </Group>
  );
}
