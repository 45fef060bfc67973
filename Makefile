# Orbisk Studio: make run | make test | make build | make bench
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: setup build web host run test test-host test-unit test-e2e bench clean

setup:
	@bash scripts/bootstrap.sh

build: setup
	@$(MAKE) --no-print-directory web host

web:
	@node player/build.mjs
	@npx vite build --logLevel warn
	@node scripts/build-tools.mjs

host:
	@mkdir -p $(BUILD)
	@cmake -S host -B $(BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD)/cmake-configure.log || (cat $(BUILD)/cmake-configure.log; exit 1)
	@cmake --build $(BUILD)/host -j $(JOBS) -- --no-print-directory | { grep -v -E '^\[ *[0-9]+%\]|^Consolidate|Dependee|^$$' || true; }
	@test -x $(BUILD)/orbisk-studio

run: build
	@bash scripts/run.sh

test: build
	@bash scripts/test.sh

test-host:
	@cd $(BUILD)/host && ctest --output-on-failure -j $(JOBS)

test-unit:
	@npx vitest run

test-e2e:
	@bash scripts/test.sh e2e

bench: build
	@bash scripts/bench.sh

clean:
	rm -rf $(BUILD)
