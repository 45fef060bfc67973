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
    // A busy machine is slow to show what a step leads to; a poll waits for it rather than one second.
    expect: { poll: { timeout: 15_000 } },
  },
});
