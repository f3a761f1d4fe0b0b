// The mounted volume, through which the rest of the kernel reads and writes files.
//
// Files are read and written whole. Nothing may keep a pointer into the file table across a mount.
#pragma once

#include "kernel/storage/volume.h"

extern FilesystemState gFilesystem;

// The bytes (null for an empty file) belong to the volume. They stay valid until the file is written or
// deleted or the volume is unmounted.
bool fs_read_file(const char* path, const uint8_t** data, uint64_t* size);

// An index into gFilesystem.files, or kNoFile.
size_t fs_find_file(const char* path);

bool fs_write_file(const char* path, const void* data, uint64_t size);
bool fs_delete_file(const char* path);

// Why a delete was refused: the folder still holds files or folders.
bool fs_is_occupied_folder(const char* path);

// Rewrites the whole volume, which also defragments it.
bool fs_flush();

// An estimate, shaped after EKFS32 for every kind; 0 when nothing is mounted.
uint64_t fs_free_bytes();
