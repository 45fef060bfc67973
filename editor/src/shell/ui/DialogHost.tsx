import { useEffect, useRef, useState } from "react";
import { TriangleAlert } from "lucide-react";
import { promptProblem, promptValue, type DialogRequest } from "../dialogs";
import { useObservable, useServices } from "../EditorContext";
import { Modal } from "./Modal";

export function DialogHost() {
  const { dialogs } = useServices();
  const queue = useObservable(dialogs);
  const current = queue[0];
  if (!current) return null;
  if (current.kind === "confirm") return <ConfirmDialog key={current.id} request={current} />;
  if (current.kind === "prompt") return <PromptDialog key={current.id} request={current} />;
  return <CloseDialog key={current.id} request={current} />;
}

function ConfirmDialog({ request }: { request: Extract<DialogRequest, { kind: "confirm" }> }) {
  const { title, message, confirmLabel, cancelLabel, tone } = request.options;
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  const danger = tone === "danger";
  return (
    <Modal
      role="alertdialog"
      labelledBy="confirm-title"
      describedBy="confirm-message"
      className={danger ? "dialog-danger" : undefined}
      onDismiss={() => request.answer(null)}
    >
      <div className="dialog-heading">
        {danger && (
          <span className="dialog-icon danger" aria-hidden="true">
            <TriangleAlert size={20} />
          </span>
        )}
        <h2 id="confirm-title">{title}</h2>
      </div>
      <p id="confirm-message">{message}</p>
      <div className="dialog-actions">
        <button ref={cancel} type="button" className="button" onClick={() => request.answer(false)}>
          {cancelLabel}
        </button>
        <button
          type="button"
          className={`button ${danger ? "danger-solid" : "primary"}`}
          onClick={() => request.answer(true)}
        >
          {confirmLabel}
        </button>
      </div>
    </Modal>
  );
}

function PromptDialog({ request }: { request: Extract<DialogRequest, { kind: "prompt" }> }) {
  const { options } = request;
  const [text, setText] = useState(options.defaultValue);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const problem = promptProblem(options, text);
  return (
    <Modal labelledBy="prompt-title" onDismiss={() => request.answer(null)}>
      <form
        className="prompt-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (!problem) request.answer(promptValue(text, options.defaultValue));
        }}
      >
        <h2 id="prompt-title">{options.title}</h2>
        {options.message && <p>{options.message}</p>}
        <label className="field">
          <span className="field-label">{options.label}</span>
          <input
            ref={field}
            aria-label={options.label}
            aria-invalid={problem ? true : undefined}
            aria-describedby={problem ? "prompt-problem" : undefined}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </label>
        {problem && (
          <p id="prompt-problem" className="field-problem" role="alert">
            {problem}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" className="button" onClick={() => request.answer(null)}>
            {options.cancelLabel}
          </button>
          <button type="submit" className="button primary" disabled={!!problem}>
            {options.confirmLabel}
          </button>
        </div>
      </form>
    </Modal>
  );
}

function CloseDialog({ request }: { request: Extract<DialogRequest, { kind: "close" }> }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  return (
    <Modal role="alertdialog" labelledBy="close-title" describedBy="close-message" onDismiss={() => request.answer("cancel")}>
      <div className="dialog-heading">
        <span className="dialog-icon" aria-hidden="true">
          <TriangleAlert size={20} />
        </span>
        <h2 id="close-title">Save changes before closing?</h2>
      </div>
      <p id="close-message">You have unsaved changes. If you close now without saving, they'll be lost.</p>
      <div className="dialog-actions">
        <button ref={cancel} type="button" className="button" onClick={() => request.answer("cancel")}>
          Cancel
        </button>
        <span className="dialog-actions-spacer" />
        <button type="button" className="button danger-outline" onClick={() => request.answer("discard")}>
          Don't save
        </button>
        <button type="button" className="button primary" onClick={() => request.answer("save")}>
          Save and close
        </button>
      </div>
    </Modal>
  );
}
