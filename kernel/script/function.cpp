// Calls of script functions and of builtins held in values.
#include "kernel/script/function.h"

#include "kernel/script/builtins/builtin_table.h"
#include "kernel/script/decay.h"
#include "kernel/script/executor.h"
#include "kernel/script/value_list.h"
#include "runtime/base/stack_guard.h"

namespace {

// The receiver goes first, unless the script has already put it there.
[[gnu::noinline]] bool call_method(const EsLineContext& context, const EsFunction& method, EsValues args,
                                   EsValue& result) {
    const bool has_receiver = !args.empty() && es_value_equals(args[0], method.receiver);
    EsValueList all;
    if ((!has_receiver && !all.push(method.receiver)) || !all.push_all(args)) {
        return es_errorf(context, method.name->name.text(), "out of memory while preparing function call");
    }
    return es_call_builtin(context, *method.name, all.values(), result);
}

bool call_script_function(const EsLineContext& context, const EsValue& callee, EsValues args,
                          EsValue& result) {
    const EsFunction& function = callee.function();
    if (function.is_chunk && !args.empty()) {
        return es_errorf(context, function.name->name.text(), "loaded chunks do not accept call arguments");
    }
    if (function.is_decay) return es_schedule_decay_task(context, callee, args);

    EsLocalFrame frame;
    if (!es_bind_parameters(context, callee, args)) return false;
    if (function.is_vararg) frame.set_varargs(args.subspan(function.parameters.size()));

    EsRun run(function.body);
    if (!es_execute_block(run)) return false;
    if (run.signal == EsSignal::Break) return es_report_stray_signal(run);
    result = ek::move(run.returned);
    return true;
}

}  // namespace

bool es_make_function(EsValue& out, EsFunctionKind kind, EsSymbol& name) {
    EsFunction* function = es_new<EsFunction>();
    if (!function) return false;
    function->kind = kind;
    function->name = EsRef<EsSymbol>::share(name);
    out = EsValue(EsValueType::Function, function);
    return true;
}

bool es_make_builtin_function_value(EsValue& out, EsSymbol& name) {
    return es_make_function(out, EsFunctionKind::Builtin, name);
}

bool es_make_bound_builtin_function_value(EsValue& out, EsSymbol& name, EsValue receiver) {
    if (!es_make_builtin_function_value(out, name)) return false;
    out.function().receiver = ek::move(receiver);
    return true;
}

bool es_bind_parameters(const EsLineContext& context, const EsValue& callee, EsValues args) {
    auto bind = [&](EsSymbol& name, EsValue value) {
        return es_set_local_variable(name, ek::move(value)) ||
               es_errorf(context, name.name.text(), "out of memory while binding '%s'", name.name.c_str());
    };
    const EsFunction& function = callee.function();
    if (!bind(*function.name, callee)) return false;
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        if (!bind(*function.parameters[i], es_value_at(args, i))) return false;
    }
    return true;
}

bool es_call_value(const EsLineContext& context, const EsValue& callee, EsValues args, EsValue& result) {
    if (!callee.is_function()) return es_errorf(context, "", "attempted to call a non-callable value");
    const EsFunction& function = callee.function();
    if (!ek::stack_has_room()) return es_errorf(context, function.name->name.text(), "stack overflow");

    if (function.kind == EsFunctionKind::Script) return call_script_function(context, callee, args, result);
    if (function.kind == EsFunctionKind::Native) return es_call_native(context, function, args, result);
    if (!function.receiver.is_nil()) return call_method(context, function, args, result);
    return es_call_builtin(context, *function.name, args, result);
}
