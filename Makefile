# The two commands of the README. Both install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: run test build bootstrap

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset dev >/dev/null
	@cmake --build build/dev -j $(JOBS)

run: build
	./build/dev/src/lumetra $(ARGS)

test: build
	@scripts/check-format
	@scripts/run-tests build/dev
