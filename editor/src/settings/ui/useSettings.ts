// What every settings section needs: the document, and the settings actions run through the store.
import type { Contact } from "../../../../model";
import { useEditor, useServices } from "../../shell/EditorContext";
import { failureMessage } from "../../shell/host";
import { commitImport, setContactField, setSettingsField } from "../actions";
import { importFileAsAsset } from "../importFile";
import type { SettingsGroup } from "../operations";
import type { Asset, AssetKind, TourProject } from "../../../../model";

export function useSettings() {
  const services = useServices();
  const { store } = services;
  const project = useEditor((state) => state.project);
  const set = (group: SettingsGroup, key: string, value: unknown, merge = false) =>
    store.run(setSettingsField, { group, key, value, merge });
  const setContact = (key: keyof Contact, value: unknown, merge = false) => store.run(setContactField, { key, value, merge });

  // Imports files one after another under the banner; any failure adds nothing and says why.
  const importFiles = async (
    files: readonly File[],
    kind: AssetKind,
    fallbackType: string,
    banner: string,
    failureText: string,
    apply: (project: TourProject, assets: Asset[]) => { project: TourProject; message: string },
  ): Promise<void> => {
    store.setProgress({ verb: "Importing", label: banner });
    try {
      const assets: Asset[] = [];
      for (const file of files) {
        assets.push(await importFileAsAsset(file, kind, fallbackType, { bridge: services.bridge, projectPath: store.getState().projectPath }));
      }
      const current = store.getState().project;
      const outcome = apply({ ...current, assets: [...current.assets, ...assets] }, assets);
      store.run(commitImport, outcome);
    } catch (error) {
      services.notifier.notify(failureMessage(error, failureText), "danger");
    } finally {
      store.setProgress(null);
    }
  };
  return { services, store, project, set, setContact, importFiles };
}
