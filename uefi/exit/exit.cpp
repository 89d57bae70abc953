#include "uefi/exit/exit.h"

#include "lib/address.h"
#include "uefi/console/console.h"
#include "uefi/exit/kernel_tree.h"
#include "uefi/exit/pci.h"
#include "uefi/exit/runtime_map.h"
#include "uefi/firmware/system_table.h"
#include "uefi/options/options.h"

namespace {

struct MemoryMap {
    MemoryDescriptor* descriptors;
    uint32_t size;
    uint32_t descriptor_size;
    uint32_t descriptor_version;
    uint32_t key;
    uint32_t buffer_size;
};

MemoryMapSlots slots_of(MemoryMap& map) {
    return {&map.descriptors,        &map.size, &map.descriptor_size,
            &map.descriptor_version, &map.key,  &map.buffer_size};
}

void install_runtime_map(MemoryDescriptor* runtime_map, uint32_t count, const MemoryMap& map) {
    if (failed(runtime_services().SetVirtualAddressMap(
            count * map.descriptor_size, map.descriptor_size, map.descriptor_version, runtime_map)))
        clear_runtime_virtual_addresses(map.descriptors, map.size, map.descriptor_size);
}

Status exit_with_tree(Handle image, void* tree, const KernelTreeContents& contents,
                      const MemoryMap& first_map) {
    if (!build_kernel_tree(tree, contents))
        return report_failure(Status::load_error,
                              LEVEL_ERROR "ERROR: Unable to construct new device tree.\n");

    MemoryMap final_map{};
    uint32_t runtime_count = 0;
    FinalMapContext context{first_map.descriptors, &runtime_count, tree, first_map.buffer_size};
    if (failed(exit_boot_services_with_map(image, slots_of(final_map), &context,
                                           record_final_memory_map)))
        return report_failure(Status::load_error,
                              LEVEL_ERROR "ERROR: Exit boot services failed.\n");

    if (!skip_virtual_address_map)
        install_runtime_map(context.virtual_map_buffer, runtime_count, final_map);
    return Status::success;
}

Status claim_tree_and_exit(Handle image, uint32_t& tree, const KernelTreeContents& contents,
                           const MemoryMap& first_map) {
    if (failed(claim_pages_under_limit(NEW_DEVICE_TREE_SIZE, tree, UINT32_MAX)))
        return report_failure(Status::load_error, LEVEL_ERROR
                              "ERROR: Unable to allocate memory for new device tree.\n");

    const Status status = exit_with_tree(image, pointer_to(tree), contents, first_map);
    if (failed(status)) free_pages_of_size(NEW_DEVICE_TREE_SIZE, tree);
    return status;
}

// After a first ExitBootServices, even one that failed, these two services are all that is left
// (UEFI, "EFI_BOOT_SERVICES.ExitBootServices()"). The buffer's spare room is for this moment.
Status retry_exit(Handle image, const MemoryMapSlots& slots, void* context,
                  FinalMapCallback callback) {
    *slots.map_size = *slots.buffer_size;
    Status status = boot_services().GetMemoryMap(slots.map_size, *slots.map, slots.map_key,
                                                 slots.descriptor_size, slots.descriptor_version);
    if (failed(status)) return status;

    status = callback(slots, context);
    if (failed(status)) return status;
    return boot_services().ExitBootServices(image, *slots.map_key);
}

} // namespace

Status build_device_tree_and_exit_boot_services(Handle image, uint32_t& kernel_tree,
                                                uint64_t initrd_address, uint64_t initrd_size,
                                                const char* command_line, const void* source_tree,
                                                uint32_t source_size) {
    // This map is fetched for its buffer: the runtime map is built when nothing may be allocated.
    MemoryMap first_map{};
    Status status = fetch_memory_map(slots_of(first_map));
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Unable to retrieve UEFI memory map.\n");

    print_stub_message(LEVEL_INFO "Exiting boot services...\n");
    status = claim_tree_and_exit(
        image, kernel_tree, {source_tree, source_size, command_line, initrd_address, initrd_size},
        first_map);
    if (failed(status)) free_pool(first_map.descriptors);
    return status;
}

Status exit_boot_services_with_map(Handle image, const MemoryMapSlots& slots, void* context,
                                   FinalMapCallback callback) {
    if (quiesce_pci_at_exit) quiesce_pci_dma();

    Status status = fetch_memory_map(slots);
    if (failed(status)) return status;

    status = callback(slots, context);
    if (failed(status)) {
        free_pool(*slots.map);
        return status;
    }

    status = boot_services().ExitBootServices(image, *slots.map_key);
    const bool is_key_stale = status == Status::invalid_parameter;
    return is_key_stale ? retry_exit(image, slots, context, callback) : status;
}

Status record_final_memory_map(const MemoryMapSlots& slots, void* context) {
    const auto& [buffer, count, tree, capacity] = *static_cast<FinalMapContext*>(context);
    *count = 0;
    if (runtime_map_size(*slots.map, *slots.map_size, *slots.descriptor_size) > capacity)
        return Status::load_error;

    assign_runtime_virtual_addresses(*slots.map, *slots.map_size, *slots.descriptor_size, buffer,
                                     *count);
    return write_memory_map_properties(tree, slots) ? Status::success : Status::load_error;
}
