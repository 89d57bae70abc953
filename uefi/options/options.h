// The options that the stub takes from the command line. The line itself reaches the kernel whole.
#pragma once

#include "uefi/firmware/types.h"

extern bool skip_initrd;              // noinitrd
extern bool skip_virtual_address_map; // efi=novamap
extern bool quiesce_pci_at_exit;      // efi=disable_early_pci_dma
extern bool spare_option_flag;        // no option sets it

// Sets the variables above, message_threshold and graphics_request, from left to right. The line
// may be null. Fails only if there is no memory for a working copy.
Status apply_command_line_options(const char* line);

bool spare_option_flag_is_clear();
