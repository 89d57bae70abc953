#include "tests/host/firmware/guids.h"

#include "tests/host/firmware/objection.h"
#include "uefi/firmware/devices.h"
#include "uefi/firmware/protocols.h"

#include <cstring>
#include <map>

namespace {

// Where real firmware would not notice a wrong GUID, it is spelt out a second time here.
const std::map<std::string, Guid> GUIDS = {
    {"snapshot", make_guid("ef79e4aa-3c3d-4989-b902-07a943e550d2")},
    {"display", make_guid("e03fc20a-85dc-406e-b90e-4ab502371d95")},
    {"log", make_guid("b7799cb0-eca2-4943-9667-1fae07b747fa")},
    {"seed", make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b")},
    {"ranges", make_guid("888eb0c6-8ede-4ff5-a8f0-9aee5cb977c2")},

    {"tree", make_guid("b1b621d5-f19c-41a5-830b-d9152c69aae0")},
    {"properties", make_guid("880aaca3-4adc-4a04-9079-b747340825e5")},
    {"runtime properties", make_guid("eb66918a-7eef-402a-842e-931d21c38ae9")},
    {"final events", EFI_TCG2_FINAL_EVENTS_TABLE_GUID},

    {"global variable", make_guid("8be4df61-93ca-11d2-aa0d-00e098032b8c")},
    {"owner's variable", make_guid("605dab50-e046-4300-abb6-3dd810dd8b23")},

    {"loaded image", EFI_LOADED_IMAGE_PROTOCOL_GUID},
    {"file system", EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID},
    {"file info", EFI_FILE_INFO_ID},
    {"load file", EFI_LOAD_FILE2_PROTOCOL_GUID},
    {"graphics", EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID},
    {"console", EFI_CONSOLE_OUT_DEVICE_GUID},
    {"pci", EFI_PCI_IO_PROTOCOL_GUID},
    {"tcg2", EFI_TCG2_PROTOCOL_GUID},
    {"rng", EFI_RNG_PROTOCOL_GUID},
    {"raw", EFI_RNG_ALGORITHM_RAW},
};

} // namespace

std::string name_of(const Guid& guid) {
    for (const auto& [name, known] : GUIDS)
        if (memcmp(&guid, &known, sizeof guid) == 0) return name;
    raise_objection("an unknown GUID");
    return "unknown";
}

Guid guid_named(const std::string& name) {
    return GUIDS.at(name);
}
