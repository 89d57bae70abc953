#pragma once

// Keeps PCI devices behind bridges from writing to memory that the kernel is about to take over.
// What cannot be done is reported or passed over; nothing here stops the boot.
void quiesce_pci_dma();
