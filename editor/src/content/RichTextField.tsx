// The description field: a text area with the formatting toolbar, a preview of the markup as
// visitors see it, and the length counter.
import { useLayoutEffect, useRef, useState } from "react";
import { Bold, Eye, Italic, Link, List, Pencil } from "lucide-react";
import { richTextToHtml } from "../../../model";
import { applyFormat, DESCRIPTION_LIMIT, withinLimit, type Format } from "./formatting";

const TOOLS: readonly { format: Format; label: string; icon: typeof Bold }[] = [
  { format: "bold", label: "Bold", icon: Bold },
  { format: "italic", label: "Italic", icon: Italic },
  { format: "link", label: "Link", icon: Link },
  { format: "bullets", label: "Bullet list", icon: List },
];

export function RichTextField({
  id,
  value,
  placeholder,
  onType,
  onFormat,
}: {
  id: string;
  value: string;
  placeholder: string;
  // Typing (merged into one undo step per field) and toolbar changes (one step each).
  onType: (text: string) => void;
  onFormat: (text: string) => void;
}) {
  const area = useRef<HTMLTextAreaElement>(null);
  const [previewing, setPreviewing] = useState(false);
  const pendingSelection = useRef<[number, number] | null>(null);

  // After a toolbar change the words between the markers are selected and the field keeps the focus.
  useLayoutEffect(() => {
    const selection = pendingSelection.current;
    const element = area.current;
    if (!selection || !element) return;
    pendingSelection.current = null;
    element.focus();
    element.setSelectionRange(selection[0], selection[1]);
  }, [value]);

  const format = (kind: Format) => {
    const element = area.current;
    if (!element) return;
    const result = applyFormat(kind, { text: value, start: element.selectionStart, end: element.selectionEnd });
    pendingSelection.current = [result.start, result.end];
    if (result.text === value) {
      element.focus();
      element.setSelectionRange(result.start, result.end);
      pendingSelection.current = null;
      return;
    }
    onFormat(result.text);
  };

  return (
    <div className="rich-text-field">
      <div className="rich-text-toolbar" role="toolbar" aria-label="Text formatting">
        {TOOLS.map(({ format: kind, label, icon: Icon }) => (
          <button
            key={kind}
            type="button"
            className="icon-button"
            aria-label={label}
            title={label}
            disabled={previewing}
            // Pressing a tool must not take the selection away from the text area.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => format(kind)}
          >
            <Icon size={15} aria-hidden="true" />
          </button>
        ))}
        <button type="button" className="button small rich-text-toggle" aria-pressed={previewing} onClick={() => setPreviewing((on) => !on)}>
          {previewing ? <Pencil size={14} aria-hidden="true" /> : <Eye size={14} aria-hidden="true" />}
          {previewing ? "Edit" : "Preview"}
        </button>
      </div>
      {previewing ? (
        value.trim() === "" ? (
          <p className="rich-text-preview empty">
            <em>Nothing written yet</em>
          </p>
        ) : (
          // The renderer escapes every character of the text; only its own tags reach the page.
          <div className="rich-text-preview rich-text" dangerouslySetInnerHTML={{ __html: richTextToHtml(value) }} />
        )
      ) : (
        <textarea
          ref={area}
          id={id}
          aria-label="Description"
          placeholder={placeholder}
          maxLength={DESCRIPTION_LIMIT}
          rows={6}
          value={value}
          onChange={(event) => onType(withinLimit({ text: event.target.value, start: 0, end: 0 }).text)}
        />
      )}
      <p className="rich-text-counter">
        {value.length}/{DESCRIPTION_LIMIT}
      </p>
    </div>
  );
}
