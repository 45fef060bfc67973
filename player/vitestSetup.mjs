// Vitest global setup: the page builder imports the bundled runtime, so build it first.
import { buildPlayerRuntime } from "./build.mjs";

export default async function setup() {
  await buildPlayerRuntime();
}
