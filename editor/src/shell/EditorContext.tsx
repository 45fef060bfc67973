import { createContext, useContext, useSyncExternalStore } from "react";
import type { EditorServices } from "./services";
import type { EditorState } from "./store";
import type { Observable } from "./observable";

const ServicesContext = createContext<EditorServices | null>(null);

export const EditorProvider = ServicesContext.Provider;

export function useServices(): EditorServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error("Editor services are missing");
  return services;
}

// Re-renders when the selected part of the editor state changes.
export function useEditor<T>(select: (state: EditorState) => T): T {
  const { store } = useServices();
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}

export function useObservable<T>(source: Observable<T>): T {
  return useSyncExternalStore(source.subscribe, source.getState);
}
