// The monitor's replies. They go by the name that was typed, whatever function that name holds.
#include "kernel/script/monitor.h"

#include "kernel/core/display/console_log.h"
#include "kernel/script/builtins/builtin.h"
#include "kernel/script/script.h"
#include "kernel/script/text.h"

namespace {

struct FinishedCall {
    EsValues args;
    const EsValue& result;

    bool number(size_t index, uint32_t& out) const {
        return index < args.size() && es_try_parse_uint32_value(args[index], out);
    }
    uint32_t result_bits() const { return static_cast<uint32_t>(result.as_int()); }
};

// The file named by a call's first argument.
class FileName {
public:
    explicit FileName(const FinishedCall& call) { path_.append_print_form(call.args[0]); }
    const char* c_str() const { return command_basename(path_.c_str()); }

private:
    EsStringBuilder path_;
};

void command_log_scalar_read(uint32_t address, uint32_t size, uint32_t value) {
    if (size == 1) {
        console_logf("%08X = %02X (%u)", address, value & 0xFF, value & 0xFF);
    } else if (size == 2) {
        console_logf("%08X = %04X (%u)", address, value & 0xFFFF, value & 0xFFFF);
    } else {
        console_logf("%08X = %08X (%u)", address, value, value);
    }
}

// Each reply returns false when the arguments do not suit it; the result is then shown like any other.

bool reply_to_peek(const FinishedCall& call) {
    uint32_t address, size;
    if (!call.number(0, address)) return false;
    if (!call.number(1, size)) size = 1;
    command_log_scalar_read(address, size, call.result_bits());
    return true;
}

bool reply_to_read(const FinishedCall& call) {
    return !call.result.is_string() && reply_to_peek(call);
}

bool reply_to_poke(const FinishedCall& call) {
    uint32_t address;
    if (!call.number(0, address)) return false;
    console_logf("WROTE %08X", address);
    return true;
}

bool reply_to_write(const FinishedCall& call) {
    if (call.args.empty()) return false;
    if (!reply_to_poke(call)) console_logf("SAVED %s", FileName(call).c_str());
    return true;
}

bool reply_to_bload(const FinishedCall& call) {
    uint32_t address;
    if (!call.number(1, address)) return false;
    console_logf("BLOAD %s -> %08X (%u bytes)", FileName(call).c_str(), address, call.result_bits());
    return true;
}

bool reply_to_bsave(const FinishedCall& call) {
    uint32_t address, length;
    if (!call.number(1, address) || !call.number(2, length)) return false;
    console_logf("BSAVE %s <- %08X (%u bytes)", FileName(call).c_str(), address, length);
    return true;
}

bool reply_to_call(const FinishedCall& call) {
    console_logf("RET %08X", call.result_bits());
    return true;
}

bool reply_to_runcode(const FinishedCall& call) {
    uint32_t address;
    if (!call.number(1, address)) return false;
    console_logf("RUN %s @ %08X", FileName(call).c_str(), address);
    return reply_to_call(call);
}

bool stay_silent(const FinishedCall&) {
    return true;
}

struct Reply {
    ek::string_view name;
    bool (*log)(const FinishedCall&);
};

constexpr Reply kReplies[] = {
    {"peek", reply_to_peek},   {"read", reply_to_read},       {"poke", reply_to_poke},
    {"write", reply_to_write}, {"bload", reply_to_bload},     {"bsave", reply_to_bsave},
    {"call", reply_to_call},   {"runcode", reply_to_runcode}, {"print", stay_silent},
    {"cls", stay_silent},      {"serial", stay_silent},       {"pixel", stay_silent},
    {"dump", stay_silent},     {"dir", stay_silent},          {"device", stay_silent},
    {"devices", stay_silent},  {"help", stay_silent},         {"pause", stay_silent},
    {"sleep", stay_silent},
};

}  // namespace

const char* command_basename(const char* path) {
    if (!path) return "";
    const char* name = path;
    for (; *path != '\0'; ++path) {
        if (*path == '/' || *path == '\\') name = path + 1;
    }
    return name;
}

void command_log_es_value(const EsValue& value) {
    if (value.is_nil()) return;
    EsValue text;
    console_log(es_value_to_owned_string(value, text) ? text.c_str() : "[format error]");
}

void es_log_call_feedback(ek::string_view name, EsValues args, const EsValue& result) {
    for (const Reply& reply : kReplies) {
        if (es_token_equals(name, reply.name) && reply.log({args, result})) return;
    }
    command_log_es_value(result);
}
