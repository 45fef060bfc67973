// The shared context menu: opened at the pointer with a list of items, kept inside the window,
// closed by a press outside, Escape, scrolling or the window losing focus.
import { useEffect, useLayoutEffect, useRef, useSyncExternalStore, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";

export interface MenuItem {
  label: string;
  icon?: ReactNode;
  action: () => void;
  tone?: "danger";
  disabled?: boolean;
}

interface OpenMenu {
  x: number;
  y: number;
  items: readonly MenuItem[];
}

let current: OpenMenu | null = null;
const listeners = new Set<() => void>();
const emit = () => listeners.forEach((listener) => listener());

export function openContextMenu(event: ReactMouseEvent | MouseEvent, items: readonly MenuItem[]): void {
  event.preventDefault();
  event.stopPropagation();
  current = { x: event.clientX, y: event.clientY, items };
  emit();
}

export function closeContextMenu(): void {
  if (!current) return;
  current = null;
  emit();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

const EDGE = 8;

export function ContextMenuHost() {
  const menu = useSyncExternalStore(subscribe, () => current);
  const element = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const node = element.current;
    if (!node || !menu) return;
    const { width, height } = node.getBoundingClientRect();
    const left = Math.max(EDGE, Math.min(menu.x, window.innerWidth - width - EDGE));
    const top = Math.max(EDGE, Math.min(menu.y, window.innerHeight - height - EDGE));
    node.style.left = `${left}px`;
    node.style.top = `${top}px`;
    node.style.visibility = "visible";
    node.querySelector<HTMLButtonElement>("button:not(:disabled)")?.focus();
  }, [menu]);

  useEffect(() => {
    if (!menu) return;
    const outside = (event: Event) => {
      if (!element.current?.contains(event.target as Node)) closeContextMenu();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        closeContextMenu();
      }
    };
    window.addEventListener("mousedown", outside, true);
    window.addEventListener("keydown", key, true);
    window.addEventListener("scroll", closeContextMenu, true);
    window.addEventListener("blur", closeContextMenu);
    return () => {
      window.removeEventListener("mousedown", outside, true);
      window.removeEventListener("keydown", key, true);
      window.removeEventListener("scroll", closeContextMenu, true);
      window.removeEventListener("blur", closeContextMenu);
    };
  }, [menu]);

  if (!menu) return null;
  return (
    <div ref={element} className="context-menu" role="menu" style={{ left: menu.x, top: menu.y, visibility: "hidden" }}>
      {menu.items.map((item) => (
        <button
          key={item.label}
          type="button"
          role="menuitem"
          className={`context-menu-item${item.tone === "danger" ? " danger" : ""}`}
          disabled={item.disabled}
          onClick={() => {
            closeContextMenu();
            item.action();
          }}
        >
          {item.icon}
          <span>{item.label}</span>
        </button>
      ))}
    </div>
  );
}
