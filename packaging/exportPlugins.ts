// The export-plug-in provider: the files of the two separately supplied plug-ins that an export writes
// beside the page. This build ships neither plug-in, so it supplies no files and an empty configuration;
// the package format still carries whatever a provider supplies.
import type { AiBot } from "../model";

export interface ExportPluginFile {
  relativePath: string;
  contents: string;
}

export interface ExportPluginProvider {
  readonly vrSyncPluginFiles: readonly ExportPluginFile[];
  readonly aiBotPluginFiles: readonly ExportPluginFile[];
  /** Text of `ai-bot-plugin/src/config.js` for the project's assistant settings (never its key). */
  buildAiBotConfigFileContents(aiBot: AiBot): string;
}

export const exportPluginProvider: ExportPluginProvider = {
  vrSyncPluginFiles: [],
  aiBotPluginFiles: [],
  buildAiBotConfigFileContents: () => "",
};
