# make run: install what is missing, build the program (not its tests), start the window.
# make test: install what is missing, check every file's licence (reuse lint), build, run every
# test (also under ASan and UBSan), under ThreadSanitizer the core's tests, a whole run of a
# large export and the window's and the whole program's tests, and make test-windows.
# make bench: the release build with the benchmarks of bench/.
# make fuzz: each libFuzzer target for FUZZ_SECONDS, seeded with the test fixtures.
# make windows: korvex.exe for 64-bit Windows, deployed (build/windows/deploy), as a ZIP, an
# installer and a Windows Installer package (build/windows/packages), every program and DLL
# in them, the installer, its uninstaller and the package signed where KORVEX_SIGN_CERT and
# KORVEX_SIGN_KEY name a certificate and its key (packaging/windows/sign.sh).
# make test-windows: its tests and the core's under wine, the deployed program, the installer
# and the package pressed on a virtual display.
# make package: the .deb (build/package/); make package-test: check it with lintian,
# desktop-file-validate and appstreamcli, install it with apt and start it.
# make reproducible: the .deb and the Windows packages built twice and compared byte for byte.
# Build jobs, for korvex's builds and the Qt kit's: every core unless told (JOBS=2 make test).
JOBS ?= $(shell nproc)
export JOBS
# Builds are reproducible: the time they record (Qt's resources, the packages' files) is the
# last commit's, and what they create is created as with umask 022.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif
UMASK = umask 022;
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := conversion_fuzz report_fuzz

.PHONY: all deps build run test windows test-windows bench fuzz package package-test \
        reproducible clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

# The window alone: the program, not the tests that `make build` builds beside it.
run: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target korvex
	@bash scripts/run.sh build/dev/app/korvex

# A preset's configure, build (JOBS jobs) and tests, as its workflow preset runs them.
preset_test = cmake --preset $(1) && cmake --build --preset $(1) -j $(JOBS) && ctest --preset $(1)

test: deps
	reuse lint
	$(call preset_test,dev)
	$(call preset_test,asan)
	$(call preset_test,tsan)
	$(MAKE) test-windows

# The Qt kit for Windows is built once from Debian's source (scripts/build-qt-windows.sh, some
# 20 minutes) into a cache outside the tree, and found there at once afterwards.
KIT = KORVEX_QT_KIT=$$(bash scripts/build-qt-windows.sh) && export KORVEX_QT_KIT

windows:
	@bash scripts/install-deps.sh windows
	@$(KIT) && cmake --preset windows && cmake --build --preset windows -j $(JOBS)
	rm -rf build/windows/deploy build/windows/packages
	$(UMASK) cmake --install build/windows --prefix build/windows/deploy
	$(UMASK) cd build/windows && TZ=UTC cpack -B packages  # a ZIP's times are local
	$(UMASK) cmake --build build/windows --target msi

test-windows: windows
	@$(KIT) && bash scripts/with-wine.sh ctest --preset windows

# Built with Debian's compiler and linker flags, all hardening on, as a Debian package is.
package: deps
	$(UMASK) DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr
	$(UMASK) cmake --build build/package -j $(JOBS)
	$(UMASK) cd build/package && cpack

package-test: package
	bash scripts/check-package.sh build/package/korvex_*_amd64.deb
	apt-get install -y -qq --reinstall ./build/package/korvex_*_amd64.deb
	@bash scripts/smoke-test.sh korvex

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$target build/fuzz/crashes && \
	  echo "fuzzing $$target for $(FUZZ_SECONDS) s" && \
	  build/fuzz/fuzz/$$target build/fuzz/corpus/$$target tests/data examples \
	    -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/crashes/$$target- 2>build/fuzz/$$target.log \
	    || { tail -40 build/fuzz/$$target.log; exit 1; }; \
	  grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units" build/fuzz/$$target.log; \
	done

# Two builds from two clones, compared byte for byte (scripts/check-reproducible.sh).
reproducible: deps
	@bash scripts/install-deps.sh windows
	bash scripts/check-reproducible.sh

clean:
	rm -rf build
