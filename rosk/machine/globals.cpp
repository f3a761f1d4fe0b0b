// The global variables, reached by name once and by slot number from then on.
#include "rosk/machine/interpreter.h"

namespace eskarn::ruby {
namespace {

Intrinsic intrinsicNamed(const ek::string& name) {
    if (name == "error") return Intrinsic::Error;
    if (name == "pcall") return Intrinsic::ProtectedCall;
    if (name == "table_set") return Intrinsic::TableSet;
    return Intrinsic::None;
}

[[noreturn, gnu::noinline]] void failUndefined(const Program& program, uint32_t line, ek::string_view name) {
    runtimeError(program, line, "undefined variable or function '" + ek::string(name) + "'");
}

}  // namespace

size_t RubyVM::Impl::ensureGlobalSlot(const ek::string& name) {
    if (const size_t slot = resolveGlobalSlot(name); slot != kNoGlobalSlot) return slot;
    globalValues.emplace_back();
    globalDefined.push_back(0);
    return globalSlots[name] = globalValues.size() - 1;
}

size_t RubyVM::Impl::resolveGlobalSlot(ek::string_view name) const {
    const auto entry = globalSlots.find(name);
    return entry == globalSlots.end() ? kNoGlobalSlot : entry->second;
}

void RubyVM::Impl::setGlobalSlotValue(size_t slot, const RubyValue& value) {
    RubyValue copy = value;  // it may be a global itself, and the table may move
    if (slot >= globalValues.size()) {
        globalValues.resize(slot + 1);
        globalDefined.resize(slot + 1);
    }
    globalValues[slot] = ek::move(copy);
    globalDefined[slot] = 1;
}

void RubyVM::Impl::setGlobal(const ek::string& name, const RubyValue& value) {
    setGlobalSlotValue(ensureGlobalSlot(name), value);
}

bool RubyVM::Impl::getGlobal(const ek::string& name, RubyValue& value) const {
    const RubyValue* global = getGlobalBySlot(resolveGlobalSlot(name));
    if (global) value = *global;
    return global != nullptr;
}

void RubyVM::Impl::bindFunction(const ek::string& name, NativeFunction callback) {
    auto handle = ek::make_shared<RubyFunctionHandle>();
    handle->kind = FunctionKind::Native;
    handle->intrinsic = intrinsicNamed(name);
    handle->callback = ek::move(callback);
    handle->name = name;
    setGlobal(name, makeFunctionValue(ek::move(handle)));
}

const RubyValue& RubyVM::Impl::readGlobal(const ek::shared_string& name, size_t& cachedSlot,
                                          const Program& program, uint32_t line) const {
    if (!isDefined(cachedSlot)) cachedSlot = resolveGlobalSlot(name.view());
    if (!isDefined(cachedSlot)) failUndefined(program, line, name.view());
    return globalValues[cachedSlot];
}

void RubyVM::Impl::writeGlobal(const ek::shared_string& name, size_t& cachedSlot, const RubyValue& value) {
    if (cachedSlot == kNoGlobalSlot) cachedSlot = ensureGlobalSlot(name.view());
    setGlobalSlotValue(cachedSlot, value);
}

}  // namespace eskarn::ruby
