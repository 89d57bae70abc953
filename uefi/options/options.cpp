#include "uefi/options/options.h"

#include "lib/characters.h"
#include "uefi/console/console.h"
#include "uefi/firmware/system_table.h"
#include "uefi/options/command_line.h"
#include "uefi/options/graphics_request.h"
#include "uefi/options/tokens.h"

#include <string.h>

[[gnu::used]] bool skip_initrd = false;
[[gnu::used]] bool skip_virtual_address_map = false;
[[gnu::used]] bool quiesce_pci_at_exit = false;
[[gnu::used]] bool spare_option_flag = false;

namespace {

void apply_efi_list(const char* list) {
    // Unlike the other items, this one is undone by a later list that lacks it.
    skip_virtual_address_map = option_list_contains(list, "novamap");
    if (option_list_contains(list, "disable_early_pci_dma")) quiesce_pci_at_exit = true;
    if (option_list_contains(list, "no_disable_early_pci_dma")) quiesce_pci_at_exit = false;
    if (option_list_contains(list, "debug")) message_threshold = DEBUG_THRESHOLD;
}

void apply_option(const char* name, const char* value) {
    if (strcmp(name, "quiet") == 0) message_threshold = QUIET_THRESHOLD;
    if (strcmp(name, "noinitrd") == 0) skip_initrd = true;
    if (value == nullptr) return;

    if (strcmp(name, "efi") == 0) apply_efi_list(value);
    if (strcmp(name, "video") == 0 && take_prefix(value, "efifb:"))
        parse_framebuffer_options(value);
}

void apply_tokens(char* text) {
    for (text = advance_over_blanks(text); *text != '\0';) {
        const char* name = nullptr;
        const char* value = nullptr;
        text = split_next_token(text, name, value);
        if (value == nullptr && strcmp(name, "--") == 0) return;
        apply_option(name, value);
    }
}

} // namespace

Status apply_command_line_options(const char* line) {
    if (line == nullptr) return Status::success;

    const auto length = static_cast<uint32_t>(strnlen(line, OPTIONS_TEXT_CAP - 1));
    char* copy = nullptr;
    const Status status = allocate_pool(EfiLoaderData, length + 1, copy);
    if (failed(status)) return status;

    memcpy(copy, line, length);
    copy[length] = '\0';
    apply_tokens(copy);
    free_pool(copy);
    return Status::success;
}

bool spare_option_flag_is_clear() {
    return !spare_option_flag;
}
