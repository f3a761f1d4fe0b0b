// The records in which the kernel's media decoders hand their results to a program.
//
// The address fields name blocks of the kernel heap, which the program releases through the API table.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct EkBaremetalProgramImageInfo {
    uint32_t pixels;  // red, green, blue and alpha bytes, top row first
    uint32_t size;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
};
static_assert(sizeof(EkBaremetalProgramImageInfo) == 20);
static_assert(offsetof(EkBaremetalProgramImageInfo, stride) == 16);

struct EkBaremetalProgramPcmInfo {
    uint32_t samples;  // signed 16-bit, interleaved frame by frame
    uint32_t size;
    uint32_t sampleCount;
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t bitsPerSample;
    uint32_t frames;
};
static_assert(sizeof(EkBaremetalProgramPcmInfo) == 28);
static_assert(offsetof(EkBaremetalProgramPcmInfo, frames) == 24);
