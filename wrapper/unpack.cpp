// Runs the decoder over the payload. By now the global offset table is fixed up and the
// zero-initialised data is zero.
#include "lib/address.h"
#include "lib/xz/xz.h"
#include "wrapper/console.h"
#include "wrapper/halt.h"
#include "wrapper/heap.h"

// From the linker script: the XZ stream and the size word behind it.
extern const uint8_t payload_start[] VIA_OFFSET_TABLE;
extern const uint8_t payload_end[] VIA_OFFSET_TABLE;

// Only a debugger reads these.
uint32_t unpack_destination VIA_OFFSET_TABLE;
uint32_t boot_machine_type VIA_OFFSET_TABLE;

namespace {

XzResult decode(XzBuffer buffer) {
    xz_fill_crc32_lookup();
    XzDecoder* decoder = xz_create_decoder();
    if (decoder == nullptr) return XZ_MEM_ERROR;

    const XzResult result = xz_run_decoder(*decoder, buffer);
    xz_release_decoder(decoder);
    return result;
}

const char* describe_failure(XzResult result) {
    switch (result) {
    case XZ_MEM_ERROR:
        return "XZ decompressor ran out of memory";
    case XZ_FORMAT_ERROR:
        return "Input is not in the XZ format (wrong magic bytes)";
    case XZ_OPTIONS_ERROR:
        return "Input was encoded with settings that are not supported by this XZ decoder";
    case XZ_DATA_ERROR:
    case XZ_BUF_ERROR:
        return "XZ-compressed data is corrupt";
    default:
        return "Bug in the XZ decompressor";
    }
}

} // namespace

// Returns 0, or -1 once it has called `error`. The output has no limit: placement has made room.
extern "C" int xz_decompress_buffer(const uint8_t* input, uint32_t input_length, uint8_t* output,
                                    void (*error)(const char* message)) {
    const XzResult result = decode({.input = input,
                                    .input_position = 0,
                                    .input_size = input_length,
                                    .output = output,
                                    .output_position = 0,
                                    .output_size = UINT32_MAX});
    if (result == XZ_STREAM_END) return 0;

    error(describe_failure(result));
    return -1;
}

// Returns only if the kernel is unpacked and verified.
extern "C" int unpack_payload(uint32_t destination, uint32_t heap_start, uint32_t heap_end,
                              uint32_t machine_type) {
    unpack_destination = destination;
    scratch_heap_start = heap_start;
    scratch_heap_end = heap_end;
    boot_machine_type = machine_type;

    write_console_text("Uncompressing Varnox...");
    if (xz_decompress_buffer(payload_start, address_of(payload_end) - address_of(payload_start),
                             pointer_to<uint8_t>(destination), halt_with_message) != 0)
        halt_with_message("decompressor returned an error");

    write_console_text(" done, booting the kernel.\n");
    return 0;
}
