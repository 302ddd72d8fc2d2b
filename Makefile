# Zimrona: `make` builds, `make play` starts the game on the bundled stories (`make play-window`
# in a window of its own), `make test` runs every test (a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer), and `make web` builds the game as one web
# page, build-web/zimrona.html.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD  ?= build-web
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60
FUZZ_TARGETS = story number teacher music keys

.PHONY: all build deps play play-window test test-fast test-asan test-package test-web web fuzz \
  fuzz-build fuzz-short bench bench-web install uninstall deb clean

all: build

deps:
	@sh build-aux/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DZIMRONA_WERROR=ON $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: deps build
	cd data && ../$(BUILD)/zimrona --terminal

# The same game in a window of its own (needs a display).
play-window: deps build
	cd data && ../$(BUILD)/zimrona --window

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZIMRONA_SANITIZE=ON -DZIMRONA_BENCH=OFF \
	  -DZIMRONA_WERROR=ON $(CMAKE_FLAGS)

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/build-aux/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZIMRONA_FUZZ=ON -DZIMRONA_TESTS=OFF -DZIMRONA_BENCH=OFF -DZIMRONA_WERROR=ON $(CMAKE_FLAGS)

fuzz-build: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

# Each fuzzer runs FUZZ_SECONDS on a scratch copy of its seed corpus, all at once; any crash or
# sanitizer report fails the run and leaves the input in $(FUZZ_BUILD)/crashes.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/crashes
	@pids=""; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=10 -rss_limit_mb=2048 -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- \
	    -print_final_stats=1 $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t \
	    > $(FUZZ_BUILD)/$$t.log 2>&1 & pids="$$pids $$!"; \
	done; status=0; for p in $$pids; do wait $$p || status=1; done; \
	for t in $(FUZZ_TARGETS); do \
	  printf '%-8s %s\n' $$t "$$(grep -E '^stat::number_of_executed_units' $(FUZZ_BUILD)/$$t.log | sed 's/.*: */runs: /')"; \
	done; \
	if [ $$status != 0 ]; then grep -l -E 'ERROR|crash|deadly' $(FUZZ_BUILD)/*.log; echo "fuzzing found a fault"; fi; \
	exit $$status

fuzz-short:
	$(MAKE) fuzz FUZZ_SECONDS=30

test: deps
	$(MAKE) test-fast
	$(MAKE) test-web
	$(MAKE) test-package
	$(MAKE) test-asan
	$(MAKE) fuzz-short

# The web page, built by Debian's emscripten (whose optimiser needs node's system modules). The
# glyph table's tool is built for this machine by its own compiler.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
$(WEB_BUILD)/CMakeCache.txt:
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DZIMRONA_WERROR=ON -DZIMRONA_NATIVE_CXX=$$(command -v c++ || command -v g++) $(CMAKE_FLAGS)

web: deps $(WEB_BUILD)/CMakeCache.txt
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The page's tests drive headless Chromium through playwright-core, installed from the npm
# registry as the committed package-lock.json pins it.
tests/web/node_modules: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund
	@touch $@

test-web: web tests/web/node_modules
	cd tests/web && ZIMRONA_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)/zimrona.html node --test

# The benchmark programs, each printing its table: the story library's work, the game in a
# pseudo-terminal beside a minimal ncurses program (about 45 s), the video card's frames, and the
# game in its window on a private X server beside the terminal game (about 100 s), the game waiting
# in both (wakeups and CPU, about 60 s) and the first tone after the speaker's sleep (about 50 s).
# Not part of make test.
bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bench_stories bench_terminal bench_video_card \
	  bench_window bench_idle bench_speaker_sleep
	$(BUILD)/bench/bench_stories
	$(BUILD)/bench/bench_terminal
	$(BUILD)/bench/bench_video_card
	$(BUILD)/bench/bench_window
	$(BUILD)/bench/bench_idle
	$(BUILD)/bench/bench_speaker_sleep
	$(MAKE) bench-web

# The web page's figures: its size, the time to its first settings screen, its CPU while waiting;
# then the teachers' workshop's: its check, its size, its cost at the start, class page and links.
bench-web: web tests/web/node_modules
	@status=0; for bench in web_page_bench workshop_bench; do \
	  ZIMRONA_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)/zimrona.html node bench/$$bench.mjs || status=1; \
	done; exit $$status

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Takes away what the last make install put in place (as $(BUILD)/install_manifest.txt lists it);
# the school's folder /etc/zimrona is the administrator's and stays.
uninstall:
	cmake --build $(BUILD) --target uninstall

# The Debian package, from a build of its own with the prefix /usr (Debian's paths for games) and
# Debian's hardening flags, all of them: $(DEB_BUILD)/zimrona_VERSION-REVISION_ARCH.deb.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all \
  CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)"
$(DEB_BUILD)/CMakeCache.txt:
	$(DEB_FLAGS) cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DZIMRONA_TESTS=OFF -DZIMRONA_BENCH=OFF -DZIMRONA_WERROR=ON $(CMAKE_FLAGS)

deb: $(DEB_BUILD)/CMakeCache.txt
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/zimrona_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/zimrona_*.deb

# The package as Debian's tools see it, unpacked in a scratch folder and played there; then, as
# root, installed on this machine with a school's folder and played as a pupil, and removed again.
test-package: deb build
	sh tests/package/check_package.sh $(DEB_BUILD) $(BUILD)
	sh tests/package/install_test.sh $(DEB_BUILD) $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(DEB_BUILD)

# A long soak under the sanitizers: SOAK_GAMES whole games on random keys, a fresh seed each run
# unless SOAK_SEED is given (the seed is printed, so a failing game can be replayed).
SOAK_GAMES ?= 4000
SOAK_SEED  ?= $(shell date +%s)
.PHONY: soak
soak: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target test_soak
	SOAK_GAMES=$(SOAK_GAMES) SOAK_SEED=$(SOAK_SEED) SDL_AUDIODRIVER=dummy \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/build-aux/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(ASAN_BUILD)/tests/test_soak --gtest_filter='Soak.*'
