// The kernel's side of the program API.
#pragma once

#include <stdint.h>

#include "runtime/base/program_api.h"

// Writes the table at its fixed address.
void publish_program_api();

// The file operations. Each gives 1 on success.
uint32_t ek_kernel_program_stat_file(const char* path, EkapStatInfo* out);
uint32_t ek_kernel_program_write_file(const char* path, const void* data, uint32_t size);
uint32_t ek_kernel_program_delete_file(const char* path);
