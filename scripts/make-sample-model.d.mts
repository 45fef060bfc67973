/** Builds the sample tour's layered television model and returns the .glb bytes. */
export function buildSampleModel(): Uint8Array;
/** The TypeScript module text that carries the model's bytes as base64. */
export function sampleModelModuleText(glb?: Uint8Array): string;
