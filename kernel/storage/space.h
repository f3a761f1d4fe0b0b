// How much room a volume has, and growing an EKFS32 volume to fill its partition.
#pragma once

#include <stdint.h>

struct FilesystemState;

// The free space of any open volume, estimated as fs_free_bytes does for the mounted one.
uint64_t volume_free_bytes(const FilesystemState& volume);

// The device needs a mount kind; it need not be the current one.
bool storage_query_mounted_device_space_by_id(uint32_t id, uint64_t* free_bytes, uint64_t* total_bytes);

// How many sectors the mounted volume may use, which its device can have changed; 0 when nothing is mounted.
uint32_t storage_refresh_mounted_filesystem_available_sectors();

// Logs what it did. 1 when the volume now spans its device, 0 after an error line.
uint32_t ek_kernel_expand_disk();
