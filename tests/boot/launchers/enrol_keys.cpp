// A UEFI application that turns Secure Boot on. It sets db, KEK and PK from the host's files of
// those names, which hold signed updates, and ends QEMU with a verdict.
#include "lib/address.h"
#include "tests/boot/protocol.h"
#include "tests/boot/semihosting.h"
#include "uefi/firmware/services.h"

#include <cstring>

namespace {

constexpr Guid EFI_IMAGE_SECURITY_DATABASE = make_guid("d719b2cb-3d3a-4596-a3bc-dad00e67656f");

// Non-volatile, for boot and runtime services, with time-based authenticated writes.
constexpr uint32_t KEY_ATTRIBUTES = 0x27;

// The stub's view of the runtime services ends before the one that we need.
struct VariableServices {
    TableHeader Hdr;
    Unused earlier_services[8];
    Status (*SetVariable)(const char16_t* name, const Guid* vendor, uint32_t attributes,
                          uint32_t size, const void* data);
};
ASSERT_OFFSET(VariableServices, SetVariable, 56);

uint32_t read_host_file(const char* name, std::span<uint8_t> buffer) {
    constexpr uint32_t READ_BINARY = 1;
    const uint32_t open[] = {address_of(name), READ_BINARY, strlen(name)};
    const uint32_t read[] = {call_host(HostCall::open, open), address_of(buffer.data()),
                             buffer.size()};
    const uint32_t unfilled = call_host(HostCall::read, read);
    return buffer.size() - unfilled;
}

void enrol(const VariableServices& services, const char16_t* name, const Guid& vendor,
           const char* file) {
    uint8_t update[0x2000];
    const uint32_t size = read_host_file(file, update);
    if (size == 0 || failed(services.SetVariable(name, &vendor, KEY_ATTRIBUTES, size, update)))
        end_qemu(VERDICT_FAILED);
}

} // namespace

extern "C" [[noreturn]] void efi_main(Handle /*image*/, const SystemTable* system_table) {
    const auto& services = reinterpret_cast<VariableServices&>(*system_table->RuntimeServices);

    // The platform key comes last, because it ends setup mode.
    enrol(services, u"db", EFI_IMAGE_SECURITY_DATABASE, "db");
    enrol(services, u"KEK", EFI_GLOBAL_VARIABLE, "KEK");
    enrol(services, u"PK", EFI_GLOBAL_VARIABLE, "PK");
    end_qemu(VERDICT_PASSED);
}
