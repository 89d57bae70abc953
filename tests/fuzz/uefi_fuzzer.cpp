// A whole boot with hostile load options and a hostile tree file. It has to end in a hand-off or a
// status, without an objection from the firmware.
#include "tests/fuzz/damage.h"
#include "tests/fuzz/uefi_input.h"
#include "tests/host/firmware/boot.h"
#include "tests/host/firmware/samples.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Input {
    uint16_t flags;
    ByteView options;
    ByteView file;
};

Input split(ByteView bytes) {
    InputHeader header{};
    if (bytes.size() < sizeof header) return {};
    memcpy(&header, bytes.data(), sizeof header);
    bytes = bytes.subspan(sizeof header);
    const size_t options_size = std::min<size_t>(header.options_size, bytes.size());
    return {header.flags, bytes.first(options_size), bytes.subspan(options_size)};
}

Machine machine_for(const Input& input) {
    static const Machine full = full_machine();
    Machine machine = full;
    std::u16string options(input.options.begin(), input.options.end());
    if (input.flags & RAW_OPTIONS) {
        std::copy(input.options.begin(), input.options.end(),
                  reinterpret_cast<uint8_t*>(options.data()));
        machine.load_options_size = input.options.size();
    }
    machine.load_options = options;
    machine.files[u"board.dtb"] = {Bytes(input.file.begin(), input.file.end())};
    if (input.flags & SECURE_BOOT) machine.variables.erase(u"MokSBStateRT");
    return machine;
}

} // namespace

void raise_objection(const std::string& reason) {
    fprintf(stderr, "%s\n", reason.c_str());
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Firmware firmware(machine_for(split({data, size})));
    const Ending ending = boot(firmware);
    require(!failed(ending.status) || !firmware.complaints().empty(), "a failure without a word");
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned seed) {
    return mutate_with_tree(data, size, max_size, seed, split({data, size}).file.size());
}
