// The symbol table and the stack of frames.
#include "kernel/script/variables.h"

#include "kernel/script/builtins/builtin_table.h"
#include "kernel/script/table.h"

constinit ek::vector<EsLocal> gEsLocals;

namespace {

// Names are looked up only when a line is first read, so a fixed number of chains is enough.
constexpr size_t kSymbolBuckets = 2048;
// A stack of locals that grew beyond this is given back when the last frame ends.
constexpr size_t kLocalsKeptIdle = 64;

constinit EsSymbol* gSymbols[kSymbolBuckets] = {};
constinit EsLocalFrame* gInnermostFrame = nullptr;

// The link that leads to the name's symbol, or the null link at the end of its chain.
EsSymbol*& link_to(ek::string_view name) {
    EsSymbol** link = &gSymbols[EsKey(name).hash() % kSymbolBuckets];
    while (*link && (*link)->name.text() != name) link = &(*link)->next_in_bucket;
    return *link;
}

}  // namespace

EsSymbol::~EsSymbol() {
    if (name.is_string()) link_to(name.text()) = next_in_bucket;
}

EsRef<EsSymbol> es_intern(ek::string_view name) {
    EsSymbol*& link = link_to(name);
    if (link) return EsRef<EsSymbol>::share(*link);

    auto symbol = EsRef<EsSymbol>::make();
    if (!symbol || !es_make_string(symbol->name, name)) return {};
    symbol->builtin = es_find_builtin(name);
    link = symbol.get();
    return symbol;
}

void es_set_global_variable(EsSymbol& symbol, EsValue value) {
    if (!symbol.has_global) ++symbol.references;  // the variable outlives the line that named it
    symbol.has_global = true;
    symbol.global = ek::move(value);
}

bool es_set_local_variable(EsSymbol& symbol, EsValue value) {
    if (symbol.local > gInnermostFrame->first_local_) {
        gEsLocals[symbol.local - 1].value = ek::move(value);
        return true;
    }
    if (!gEsLocals.try_push_back(EsLocal{&symbol, ek::move(value), symbol.local})) return false;
    symbol.local = gEsLocals.size();
    return true;
}

bool es_set_scoped_variable(const EsLineContext& context, EsScope scope, EsSymbol& symbol, EsValue value) {
    if (scope == EsScope::Nearest || !gInnermostFrame) {
        es_set_variable(symbol, ek::move(value));
        return true;
    }
    return es_set_local_variable(symbol, ek::move(value)) ||
           es_errorf(context, symbol.name.text(), "out of memory while assigning '%s'", symbol.name.c_str());
}

EsLocalFrame::EsLocalFrame()
    : outer_(gInnermostFrame), first_local_(gEsLocals.size()), varargs_(es_current_varargs()) {
    gInnermostFrame = this;
}

EsLocalFrame::~EsLocalFrame() {
    while (gEsLocals.size() > first_local_) {
        gEsLocals.back().symbol->local = gEsLocals.back().hidden;
        gEsLocals.pop_back();
    }
    gInnermostFrame = outer_;
    if (!outer_ && gEsLocals.capacity() > kLocalsKeptIdle) gEsLocals = {};
}

void EsLocalFrame::set_varargs(EsValues values) {
    own_varargs_ = values;
    varargs_ = &own_varargs_;
}

bool EsLocalFrame::save(ek::vector<EsLocal>& saved) {
    saved.clear();
    for (size_t i = first_local_; i < gEsLocals.size(); ++i) {
        if (!saved.try_push_back(ek::move(gEsLocals[i]))) return false;
    }
    return true;
}

bool EsLocalFrame::restore(ek::vector<EsLocal>& saved) {
    for (EsLocal& local : saved) {
        if (!es_set_local_variable(*local.symbol, ek::move(local.value))) return false;
    }
    return true;
}

const EsValues* es_current_varargs() {
    return gInnermostFrame ? gInnermostFrame->varargs_ : nullptr;
}
