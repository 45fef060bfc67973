# Sourced by the host benchmarks: builds the benchmark tool and sets $tool to it.
build="${ORBISK_BUILD_DIR:-build/host}"
cmake --build "$build" --target orbisk_bench > "${TMPDIR:-/tmp}/orbisk-bench-build.log" 2>&1 ||
  { cat "${TMPDIR:-/tmp}/orbisk-bench-build.log"; exit 1; }
tool="$build/orbisk_bench"
