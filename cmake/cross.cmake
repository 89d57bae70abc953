# The image's code. The packer embeds three results: varnox.o, varnox.ld and link.options.
enable_language(ASM)

set(ARMEL_DIR ${PROJECT_BINARY_DIR}/../armel)

add_compile_options(
    -marm -mfloat-abi=soft -ffreestanding -ffunction-sections -fdata-sections
    -fno-short-enums                    # UEFI and libfdt have 32-bit enums
    -mno-unaligned-access               # it faults while the MMU is off
    -fno-tree-loop-distribute-patterns  # or memcpy becomes a call to itself
    -fno-finite-loops                   # a halt is an endless loop
    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics>"
    "$<$<COMPILE_LANGUAGE:ASM>:-Wa,--fatal-warnings>")

file(GLOB LIBFDT_ARCHIVE ${ARMEL_DIR}/libfdt-dev/usr/lib/*/libfdt.a)
add_library(fdt STATIC IMPORTED)
set_target_properties(fdt PROPERTIES
    IMPORTED_LOCATION ${LIBFDT_ARCHIVE}
    INTERFACE_INCLUDE_DIRECTORIES ${ARMEL_DIR}/libfdt-dev/usr/include)

function(add_image_code name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "OPTIONS;SOURCES")
    add_library(${name} OBJECT ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE fdt)
    target_compile_options(${name} PRIVATE -fPIC ${arg_OPTIONS}
        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include cmake/hidden.h>")
endfunction()

# The wrapper and lib run on every processor class. The stub calls firmware that may be Thumb code.
add_image_code(wrapper OPTIONS -march=armv4 -Os SOURCES
    image/header.S
    wrapper/entry.S
    wrapper/processor_table.S
    wrapper/caches_v7.S
    wrapper/caches_mmu.S
    wrapper/caches_mpu.S
    wrapper/section_table.S
    wrapper/hyp.S
    wrapper/uefi_handoff.S
    wrapper/console.cpp
    wrapper/halt.cpp
    wrapper/heap.cpp
    wrapper/unpack.cpp)
add_image_code(early OPTIONS -march=armv4 -Os SOURCES lib/device_tree.cpp wrapper/ram_base.cpp)
add_image_code(freestanding OPTIONS -march=armv4 -Os SOURCES
    lib/cpu.S lib/division.cpp lib/stack_guard.S lib/string.cpp)
add_image_code(xz OPTIONS -march=armv4 -O2 SOURCES ${XZ_SOURCES})

# These two run once for a block or a chunk, so their size counts for more than their speed.
set_source_files_properties(lib/xz/container.cpp lib/xz/lzma2.cpp PROPERTIES COMPILE_OPTIONS -Os)

# The stub is compiled as one unit, which makes it a tenth smaller. Only what is marked
# [[gnu::used]] keeps its symbol: the entry, and the variables that the linker script places.
add_image_code(uefi SOURCES ${UEFI_SOURCES}
    OPTIONS -march=armv5t -Os -fwhole-program -fbuiltin -fno-move-loop-invariants
        -fno-zero-initialized-in-bss)
set_target_properties(uefi PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)

set(image_code wrapper early freestanding xz uefi)
list(TRANSFORM image_code REPLACE ".+" "$<TARGET_OBJECTS:\\0>" OUTPUT_VARIABLE image_objects)
add_custom_command(OUTPUT varnox.o
    COMMAND ${CMAKE_LINKER} --relocatable -z noexecstack -o varnox.o
        ${image_objects} ${LIBFDT_ARCHIVE}
    DEPENDS ${image_code} ${image_objects}
    COMMAND_EXPAND_LISTS)

add_custom_command(OUTPUT varnox.ld
    COMMAND ${CMAKE_ASM_COMPILER} -E -P -undef -x c -I${PROJECT_SOURCE_DIR}
        -MD -MF varnox.ld.d -MT varnox.ld -o varnox.ld ${PROJECT_SOURCE_DIR}/image/varnox.ld
    DEPFILE varnox.ld.d)

configure_file(image/link.options link.options COPYONLY)

# A trial link around a stand-in payload proves the rules of the image before anything is packed.
# The code's addresses don't depend on the payload, so the result also serves a debugger.
file(WRITE ${PROJECT_BINARY_DIR}/payload.xz "none")
add_custom_command(OUTPUT varnox.elf
    COMMAND ${CMAKE_LINKER} --defsym=kernel_size=0 --defsym=kernel_zero_fill_size=0
        @link.options --emit-relocs -o varnox.elf
    COMMAND ${PROJECT_SOURCE_DIR}/tools/check-relocations varnox.elf
        $<TARGET_OBJECTS:uefi> $<TARGET_OBJECTS:early>
    DEPENDS varnox.o varnox.ld ${PROJECT_BINARY_DIR}/link.options tools/check-relocations
    COMMAND_EXPAND_LISTS)
add_custom_target(image ALL DEPENDS varnox.elf)
