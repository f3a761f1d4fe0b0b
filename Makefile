# The front door. CMake and Ninja do the work, once for each preset, in build/<preset>.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
export FUZZ_SECONDS

PRESETS := x86_64 i386 host sanitize fuzz
SOURCES = $(shell find bench boot kernel lua rosk runtime script tests tools -name '*.cpp' -o -name '*.h')

.PHONY: all run test bench fuzz format check-format clean packages $(PRESETS:%=build-%)
.NOTPARALLEL:

all: build-x86_64 build-i386 build-host
	ninja -C build/host image

run: all
	@tools/run

test: check-format all build-sanitize
	ctest --test-dir build/sanitize --parallel $(JOBS) --timeout 600 --output-on-failure

bench: all
	@ctest --test-dir build/host --verbose | sed -nE '/^[0-9]+: (Test |Working Dir|Environment| PYTHONPATH)/d; s/^[0-9]+: //p; /\*\*\*/p'

fuzz: build-fuzz
	ctest --test-dir build/fuzz --parallel $(JOBS) --timeout 0 --output-on-failure

format: packages
	@clang-format-14 -i $(SOURCES)

check-format: packages
	@clang-format-14 --dry-run --Werror $(SOURCES)

clean:
	rm -rf build

packages:
	@tools/install-packages

$(PRESETS:%=build-%): build-%: packages
	@test -f build/$*/build.ninja || cmake --preset $* >/dev/null
	ninja -C build/$* -j $(JOBS)
