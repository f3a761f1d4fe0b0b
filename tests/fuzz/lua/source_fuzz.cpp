// Any text is either refused with its position or run, and the interpreter works afterwards.
//
// The language has no limit on time or memory, so the text is given one: a call that ends the run when
// either is used up goes at the start of every loop body and function body.

#include <cstdlib>
#include <string>
#include <vector>

#include "lua/lua_vm.h"
#include "lua/syntax/lexer.h"
#include "runtime/base/stack_guard.h"
#include "runtime/ek/exception.h"
#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"

using namespace eskarn::lua;

namespace {

constexpr char kMeter[] = "spendOneStep";
constexpr int kSteps = 200;
constexpr size_t kBytes = 64 * 1024;

struct BudgetSpent {};  // no ek::exception, so that pcall cannot catch it

std::string metered(std::string source) {
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n') lineStarts.push_back(i + 1);
    }
    const std::string call = std::string(" ") + kMeter + "(); ";
    size_t inserted = 0;
    bool inHeader = false;
    for (const Token& token : tokenize({source.data(), source.size()}, "fuzz")) {
        inHeader |= token.kind == TokenKind::Function;
        if (token.kind != TokenKind::Do && !(inHeader && token.kind == TokenKind::RightParen)) continue;
        inHeader = false;
        source.insert(inserted + lineStarts[token.line - 1] + token.column - 1 + token.text.size(), call);
        inserted += call.size();
    }
    return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ek::note_stack_base();
    std::string source(reinterpret_cast<const char*>(data), size);
    if (source.find(kMeter) != source.npos) return 0;

    host::ProgramSandbox sandbox;
    sandbox.longest_log = 0;
    LuaVM vm;
    try {
        vm.compileScript({source.data(), source.size()}, "fuzz");
    } catch (const ek::exception& error) {
        if (!std::string_view(error.what()).starts_with("fuzz:")) std::abort();
        return 0;
    }

    // One call of string.rep, or a write after a seek, can ask for gigabytes.
    if (source.find("rep") != source.npos || source.find("seek") != source.npos) return 0;
    int steps = kSteps;
    const size_t ceiling = host::heap_bytes_in_use() + kBytes;
    vm.bindFunction(kMeter, [&](LuaVM&, const ek::vector<LuaValue>&) {
        if (--steps < 0 || host::heap_bytes_in_use() > ceiling) throw BudgetSpent();
        return LuaValue();
    });
    source = metered(source);
    try {
        vm.runScriptString({source.data(), source.size()}, "fuzz");
    } catch (const BudgetSpent&) {
    }
    if (vm.runScriptString("local a = {20}; return a[1] + 22", "after").value.toString() != "42")
        std::abort();
    return 0;
}
