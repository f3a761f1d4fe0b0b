// Where storage gets the identifiers of the disks and volumes that the user prepares.
#include "kernel/core/platform/platform.h"
#include "kernel/storage/hooks.h"

uint32_t storage_fresh_identifier() {
    return platform_fresh_number();
}
