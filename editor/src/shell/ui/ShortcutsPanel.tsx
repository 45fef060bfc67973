import { useEffect, useRef } from "react";
import { X } from "lucide-react";
import { isApplePlatform, shortcutList } from "../keyboard";
import { Modal } from "./Modal";

export function ShortcutsPanel({ onClose }: { onClose: () => void }) {
  const close = useRef<HTMLButtonElement>(null);
  useEffect(() => close.current?.focus(), []);
  const apple = typeof navigator !== "undefined" && isApplePlatform(navigator.platform || navigator.userAgent);
  return (
    <Modal labelledBy="shortcuts-title" className="shortcuts-panel" onDismiss={onClose}>
      <div className="dialog-heading spread">
        <h2 id="shortcuts-title">Keyboard shortcuts</h2>
        <button ref={close} type="button" className="icon-button" aria-label="Close keyboard shortcuts" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </div>
      <ul className="shortcut-list">
        {shortcutList(apple).map((entry) => (
          <li key={entry.label}>
            <span>{entry.label}</span>
            <span className="shortcut-keys">
              {entry.keys.map((key) => (
                <kbd key={key}>{key}</kbd>
              ))}
            </span>
          </li>
        ))}
      </ul>
    </Modal>
  );
}
