/*
 * Turns a firmware objection into a failure of the running test, and converts text, memory ranges
 * and status values into forms that tests compare or print.
 */
#include "tests/host/uefi/testing.h"

void raise_objection(const std::string& reason) {
    ADD_FAILURE() << "The firmware objects: " << reason;
}

std::u16string widen(const std::string& text) {
    return {text.begin(), text.end()};
}

Bytes bytes_at(uint64_t address, uint64_t size) {
    const auto* bytes = pointer_to<uint8_t>(static_cast<uint32_t>(address));
    return {bytes, bytes + size};
}

void PrintTo(Status status, std::ostream* out) {
    *out << "status 0x" << std::hex << static_cast<uint32_t>(status);
}
