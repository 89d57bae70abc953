#include "uefi/load/placement.h"

#include "image/layout.h"
#include "lib/address.h"
#include "uefi/console/console.h"
#include "uefi/firmware/memory.h"

#include <string.h>

namespace {

constexpr uint32_t KERNEL_BASE_ALIGN = 0x200000;

// A block of this size holds the reservation wherever it starts.
constexpr uint32_t KERNEL_ALLOC_SIZE = KERNEL_RESERVE_SIZE + KERNEL_BASE_ALIGN;

static_assert(KERNEL_BASE_SPARE <= KERNEL_PLACEMENT_OFFSET - PAGE_DIRECTORY_SIZE,
              "the translation table has to lie inside the reservation");

// The first pages above the base are not ours, so the base may lie a little below the block.
uint32_t choose_kernel_base(uint32_t block) {
    if (block % KERNEL_BASE_ALIGN <= KERNEL_BASE_SPARE) return round_down(block, KERNEL_BASE_ALIGN);

    const uint32_t base = round_up(block, KERNEL_BASE_ALIGN);
    print_stub_message(LEVEL_INFO "Free memory starts at 0x%lx, setting kernel_base to 0x%lx\n",
                       block, base);
    return base;
}

} // namespace

Status place_kernel_image(uint32_t& destination, uint32_t& reservation,
                          uint32_t& reservation_size) {
    uint32_t block = 0;
    const Status status = claim_first_fitting_pages(KERNEL_ALLOC_SIZE, EFI_PAGE_SIZE, block, 0);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR
                              "ERROR: Unable to allocate memory for uncompressed kernel.\n");

    const uint32_t base = choose_kernel_base(block);
    reservation = base + KERNEL_BASE_SPARE;
    reservation_size = KERNEL_RESERVE_SIZE;

    const uint32_t reservation_end = reservation + reservation_size;
    free_pages_of_size(reservation - block, block);
    free_pages_of_size(block + KERNEL_ALLOC_SIZE - reservation_end, reservation_end);

    destination = base + KERNEL_PLACEMENT_OFFSET;
    print_stub_message(LEVEL_DEBUG "DEBUG: image addr == 0x%lx, reserve_addr == 0x%lx\n",
                       destination, reservation);
    return Status::success;
}

Status relocate_image(uint32_t* image_address, uint32_t image_size, uint32_t allocation_size,
                      uint32_t preferred_address, uint32_t alignment, uint32_t lowest) {
    if (image_address == nullptr || image_size == 0 || image_size > allocation_size)
        return Status::invalid_parameter;

    uint32_t address = preferred_address;
    if (failed(claim_pages_at(allocation_size, address))) {
        const Status status =
            claim_first_fitting_pages(allocation_size, alignment, address, lowest);
        if (failed(status))
            return report_failure(status, LEVEL_ERROR
                                  "ERROR: Failed to allocate usable memory for kernel.\n");
    }

    memcpy(pointer_to(address), pointer_to(*image_address), image_size);
    *image_address = address;
    return Status::success;
}
