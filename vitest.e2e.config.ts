import { defineConfig } from "vitest/config";

// End-to-end tests drive real browsers and the real window: one file at a time, generous timeouts.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.test.ts"],
    environment: "node",
    globalSetup: ["player/vitestSetup.mjs"],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 180_000,
  },
});
