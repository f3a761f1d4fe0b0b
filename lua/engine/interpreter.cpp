// What an interpreter keeps between runs: the globals, and the files that scripts have open.

#include "lua/engine/interpreter.h"

#include "lua/library/library.h"

namespace eskarn::lua {

LuaVM::Impl::Impl(LuaVM* owner) : owner(owner) {
    bindDefaults(*this);
    stringLibrarySlot = resolveGlobalSlot("string");
}

// A file reaches the volume only when it is closed, and one that a reference cycle holds is never released.
LuaVM::Impl::~Impl() {
    for (const auto& reference : openFiles) {
        if (const auto file = reference.lock()) file->close();
    }
}

// Files that have been closed or released are swept out only once the list has doubled since the last sweep,
// so a registration costs constant time on average, however many files stay open.
void LuaVM::Impl::closeOnShutdown(const ek::shared_ptr<ek::io::fstream>& file) {
    if (openFiles.size() >= sweepOpenFilesAt) {
        size_t kept = 0;
        for (auto& reference : openFiles) {
            const auto earlier = reference.lock();
            if (earlier && earlier->is_open()) openFiles[kept++] = ek::move(reference);
        }
        openFiles.resize(kept);
        sweepOpenFilesAt = ek::max(kFirstOpenFilesSweep, 2 * kept);
    }
    openFiles.push_back(file);
}

size_t LuaVM::Impl::resolveGlobalSlot(const ek::string& name) {
    const auto [entry, isNew] = globalSlots.emplace(name, globalValues.size());
    if (isNew) globalValues.emplace_back();
    return entry->second;
}

Value& LuaVM::Impl::globalAt(const ek::string& name) {
    const size_t slot = resolveGlobalSlot(name);
    return globalValues[slot];
}

void LuaVM::Impl::restore(const Checkpoint& saved) noexcept {
    stack.cutBackTo(saved.stack);
    runningLoops = saved.runningLoops;
    callLine = saved.callLine;
}

}  // namespace eskarn::lua
