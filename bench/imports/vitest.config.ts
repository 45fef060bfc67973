import { defineConfig } from "vitest/config";

// The window benchmarks drive the real desktop window like the end-to-end tests do.
export default defineConfig({
  test: {
    include: ["bench/imports/*.window.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 180_000,
  },
});
