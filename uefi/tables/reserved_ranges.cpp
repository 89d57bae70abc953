#include "uefi/tables/reserved_ranges.h"

#include "uefi/console/console.h"
#include "uefi/firmware/system_table.h"

void install_reserved_ranges_table() {
    ReservedRangesHeader* header = nullptr;
    if (failed(allocate_pool(EfiLoaderData, sizeof *header, header))) {
        print_stub_message(LEVEL_ERROR "ERROR: Failed to allocate memreserve entry!\n");
        return;
    }

    *header = {};
    if (failed(install_configuration_table(RESERVED_RANGES_TABLE_GUID, header))) {
        print_stub_message(LEVEL_ERROR "ERROR: Failed to install memreserve config table!\n");
        free_pool(header);
    }
}
