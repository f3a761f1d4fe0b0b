// A program owns no memory: it asks the kernel for every block.
#include "runtime/base/memory.h"
#include "runtime/base/program_api.h"

void* ek::libc::malloc(size_t size) noexcept {
    return ek_program_api_call<void*>(&ProgramApiTable::allocate, size);
}

void* ek::libc::realloc(void* block, size_t size) noexcept {
    return ek_program_api_call<void*>(&ProgramApiTable::resize, block, size);
}

void ek::libc::free(void* block) noexcept {
    ek_program_api_call<void>(&ProgramApiTable::release, block);
}
