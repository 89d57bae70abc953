# The packer. Libraries go by their bare names, so that configuring needs none of them installed.
set(CROSS_DIR ${PROJECT_BINARY_DIR}/cross)

add_compile_options(-O2 -Wno-sign-conversion)

add_library(pack STATIC
    image/pack/compress.cpp image/pack/files.cpp image/pack/link.cpp image/pack/tool.cpp)
target_link_libraries(pack PUBLIC lzma)
set_source_files_properties(image/pack/link.cpp PROPERTIES
    COMPILE_DEFINITIONS CROSS_DIR="${CROSS_DIR}"
    OBJECT_DEPENDS "${CROSS_DIR}/varnox.o;${CROSS_DIR}/varnox.ld;${CROSS_DIR}/link.options")

add_executable(varnox-pack image/pack/main.cpp)
target_link_libraries(varnox-pack PRIVATE pack)

enable_testing()
