BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run run-fresh test bench install clean

all: build

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-demo $(BUILD)

run-fresh: build
	bash scripts/run-demo $(BUILD) fresh

# klio, the desktop edition, on a working copy of the demo knowledge base of its own.
.PHONY: run-klio
run-klio: build
	bash scripts/run-klio $(BUILD)

# The prefix is fixed at configure time, so that kliodos finds the installed guide.
install: setup
	cmake -S . -B $(BUILD) $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The data-layer and terminal benchmarks, then the start-up of klio against kliodos.
bench: build
	$(BUILD)/bench/klio_bench
	bash bench/startup.sh $(BUILD)

clean:
	rm -rf $(BUILD)
