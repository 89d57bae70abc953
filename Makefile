# The front door. Each target installs what it needs and leaves the building to CMake:
# build/cross holds everything that runs on ARM, build itself everything that runs here.

BUILD_PACKAGES := cmake ninja-build clang liblzma-dev \
                  gcc-arm-none-eabi libnewlib-dev libstdc++-arm-none-eabi-dev
RUN_PACKAGES   := qemu-system-arm qemu-efi-arm
HOST_PACKAGES  := libclang-rt-dev libgtest-dev libfdt-dev libunicorn-dev device-tree-compiler
TEST_PACKAGES  := $(RUN_PACKAGES) $(HOST_PACKAGES) u-boot-qemu u-boot-tools \
                  swtpm sbsigntool efitools openssl

SOURCES := $(shell find cmake image lib tests uefi wrapper -name '*.cpp' -o -name '*.h')

# A full-size kernel's worth of real A32 code: the start of a compiler.
BENCH_KERNEL := build/armel/cpp-12/usr/lib/gcc/*/12/cc1 21578444

.NOTPARALLEL:
.SILENT:
.PHONY: all help run test fuzz bench format check-format lint clean cross

all: cross ## Build the packer, build/varnox-pack
	cmake --build build --target varnox-pack

help: ## Show this list
	sed -n 's/^\([a-z-]*\):.*## /\1:/p' Makefile | awk -F: '{ printf "make %-13s %s\n", $$1, $$2 }'

run: cross ## Boot the test kernel in QEMU, from a boot loader and from UEFI
	tools/install-packages $(RUN_PACKAGES)
	cmake --build build --target boot_both_ways
	build/tests/boot/boot_both_ways

test: cross ## Run all tests
	tools/install-packages $(TEST_PACKAGES)
	cmake --build build
	ctest --test-dir build --parallel $$(nproc) --output-on-failure --no-tests=error

fuzz: cross ## Run each fuzzer for ten minutes, or for FUZZ_SECONDS=n
	tools/install-packages $(HOST_PACKAGES)
	cmake --build build --target fuzz

bench: cross ## Count the boot's instructions against liblzma's; KERNEL=file for your own data
	tools/install-packages qemu-system-arm
	tools/fetch-armel-package liblzma-dev build/armel
	$(if $(KERNEL),,tools/fetch-armel-package cpp-12 build/armel)
	cmake --build build/cross --target probe yardstick
	cmake --build build --target bench
	build/tests/bench/bench $(if $(KERNEL),"$(KERNEL)",$(BENCH_KERNEL))

format: ## Format the sources
	tools/install-packages clang-format
	clang-format -i $(SOURCES)

check-format: ## Fail if a source is not formatted
	tools/install-packages clang-format
	clang-format --dry-run --Werror $(SOURCES)

lint: cross ## Run clang-tidy
	tools/install-packages clang-tidy $(HOST_PACKAGES)
	cmake --preset host >/dev/null
	printf '%s\n' $(filter %.cpp,$(SOURCES)) | xargs -n1 -P$$(nproc) tools/lint build

clean: ## Remove the build folder
	rm -rf build

cross:
	tools/install-packages $(BUILD_PACKAGES)
	tools/fetch-armel-package libfdt-dev build/armel
	test -f build/cross/build.ninja || cmake --preset cross >/dev/null
	test -f build/build.ninja || cmake --preset host >/dev/null
	cmake --build build/cross
