JOBS ?= $(shell nproc)
# clang if it is there (scripts/setup installs it), else the system compiler; looked up when a
# recipe runs, so after setup.
CLANG_CC = $(shell command -v clang-14 || command -v clang)
CLANG_CXX = $(shell command -v clang++-14 || command -v clang++)

# make test SANITIZE=1: everything built apart under AddressSanitizer and
# UndefinedBehaviorSanitizer; a report fails the test that caused it.
ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CONFIGURE_FLAGS = -DKLIO_SANITIZE=ON \
	$(if $(CLANG_CXX),-DCMAKE_C_COMPILER=$(CLANG_CC) -DCMAKE_CXX_COMPILER=$(CLANG_CXX))
export ASAN_OPTIONS = abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS = suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
# The demo windows draw in software: the GL driver SDL would otherwise load is unloaded before
# the leak check, whose reports then name no library and so could not be told apart from ours.
export SDL_RENDER_DRIVER = software
export SDL_FRAMEBUFFER_ACCELERATION = 0
else
BUILD ?= build
endif
# make test WERROR=1: the same build with every compiler warning an error (as CI builds). Passed
# at every configure, so that a later build without it turns it off again.
CONFIGURE_FLAGS += -DKLIO_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)

# The C++ sources under version control: what `make format` rewrites and `make format-check`
# and `make tidy` check.
CLANG_FORMAT = $(shell command -v clang-format-14 || command -v clang-format)
CLANG_TIDY_RUN = $(shell command -v run-clang-tidy-14 || command -v run-clang-tidy)
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')
# Our own folders, so that Qt's generated sources in the build tree are left out.
TIDY_FOLDERS = common|kb|register|app|tui|textmode|gui|desktop|kliokb|web|demos|winlaunch|tests|bench|fuzz

# make fuzz SECONDS=N: every fuzz target for N seconds (libFuzzer needs clang).
FUZZ_BUILD ?= build-fuzz
SECONDS ?= 60

.PHONY: all setup configure build run run-fresh test bench install clean fuzz deb test-deb
.PHONY: format format-check tidy

all: build

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIGURE_FLAGS) >/dev/null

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

# klioweb on a working copy of the demo knowledge base of its own; prints the address to open.
.PHONY: run-web
run-web: build
	bash scripts/run-web $(BUILD)

# The prefix is fixed at configure time, so that kliodos finds the installed guide.
install: setup
	cmake -S . -B $(BUILD) $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: setup
	@[ -n "$(CLANG_CXX)" ] || { echo "make fuzz needs clang (scripts/setup installs it)"; exit 1; }
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLIO_FUZZ=ON \
		-DCMAKE_C_COMPILER=$(CLANG_CC) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run $(FUZZ_BUILD) $(SECONDS)

# Every benchmark sets its figure beside a reference measured in the same run and prints the
# ratio (README, "Performance"): the data layer (report, compaction), key latency under a shared
# load (one student as the reference, then thirty, with think time, then the closed loop), the
# terminal and the start-up of both editions, kliokb on a full knowledge base, and klioweb under
# 300 students for KLIO_WEB_LOAD_SECONDS (60 unless set).
bench: build
	$(BUILD)/bench/klio_bench
	$(BUILD)/bench/klio_load 1 5 30
	$(BUILD)/bench/klio_load 30 5 30
	$(BUILD)/bench/klio_load 30 5
	$(BUILD)/bench/klio_web_load 300
	bash bench/startup.sh $(BUILD)
	bash bench/kliokb.sh $(BUILD)

format: setup
	$(CLANG_FORMAT) -i $(CXX_SOURCES)

format-check: setup
	$(CLANG_FORMAT) --dry-run --Werror $(CXX_SOURCES)

# The checks of .clang-tidy over every source the build compiles; any finding fails.
tidy: configure
	$(CLANG_TIDY_RUN) -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/($(TIDY_FOLDERS))/'

# make deb: the Debian packages (build-deb/*.deb), made from a copy of the tree with Debian's
# tools and checked by lintian. make test-deb installs them into a fresh Debian 12 root made from
# Debian's archive and checks them there; it needs root and builds nothing.
DEB_OUT ?= build-deb

deb: setup
	JOBS=$(JOBS) bash scripts/build-deb $(DEB_OUT)

test-deb: setup
	bash tests/deb/install_e2e.sh $(DEB_OUT)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
