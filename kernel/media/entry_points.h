// The media fields of the program API table.
//
// Each call gives 1 (or a handle) on success. On any failure it gives 0, leaves its record all zero and holds
// no memory. Pixel and sample blocks come from the kernel heap and belong to the program from then on.
#pragma once

#include <stdint.h>

#include "runtime/base/media_records.h"

uint32_t ek_media_png_decode_memory(const void* data, uint32_t size, EkBaremetalProgramImageInfo* out);

// A target of 0 channels, or of more than 65535, keeps the file's own.
uint32_t ek_media_wav_decode_memory(const void* data, uint32_t size, uint32_t target_channels,
                                    EkBaremetalProgramPcmInfo* out);

// A font handle is opaque, keeps its own copy of the data, and lives until ek_media_ttf_free.
void* ek_media_ttf_load_memory(const void* data, uint32_t size, float pixel_size);
void ek_media_ttf_resize(void* font, float pixel_size);
uint32_t ek_media_ttf_render(void* font, const char* text, int red, int green, int blue, uint32_t alpha,
                             EkBaremetalProgramImageInfo* out);
void ek_media_ttf_free(void* font);

// The same for a file of the mounted volume.
uint32_t ek_kernel_program_png_decode_file(const char* path, EkBaremetalProgramImageInfo* out);
uint32_t ek_kernel_program_wav_decode_file(const char* path, uint32_t target_channels,
                                           EkBaremetalProgramPcmInfo* out);
void* ek_kernel_program_ttf_load_file(const char* path, float pixel_size);
