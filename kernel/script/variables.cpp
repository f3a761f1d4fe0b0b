// The symbol table and the stack of frames.
#include "kernel/script/variables.h"

#include "kernel/script/builtins/builtin_table.h"
#include "runtime/ek/hash.h"

constinit ek::vector<EsLocal> gEsLocals;

namespace {

// A stack of locals that grew beyond this is given back when the last frame ends.
constexpr size_t kLocalsKeptIdle = 64;

// The interned symbols, chained by the hash of their names. Scripts can make names as they run (a chunk
// loaded from a built text), so the chains double in number whenever the symbols outnumber them, and a
// chain stays short however many names there are. Doubling only relinks: a symbol never moves, so every
// reference to one stays good. When the heap has no room for more chains, the chains just grow longer.
class SymbolChains {
public:
    // The link that leads to the name's symbol, or the null link at the end of its chain.
    EsSymbol*& link_to(ek::string_view name) {
        EsSymbol** link = &head_of(name);
        while (*link && (*link)->name.text() != name) link = &(*link)->next_in_bucket;
        return *link;
    }

    // The symbol's name must be new.
    void add(EsSymbol& symbol) {
        if (++symbols_ > count_) grow();
        link_first(symbol);
    }

    void remove(EsSymbol& symbol) {
        link_to(symbol.name.text()) = symbol.next_in_bucket;
        --symbols_;
    }

private:
    static constexpr size_t kFewestChains = 1024;

    EsSymbol*& head_of(ek::string_view name) {
        return heads_[ek::hash<ek::string_view>{}(name) & (count_ - 1)];
    }

    void link_first(EsSymbol& symbol) {
        EsSymbol*& head = head_of(symbol.name.text());
        symbol.next_in_bucket = head;
        head = &symbol;
    }

    void grow() {
        auto** heads = static_cast<EsSymbol**>(ek::calloc(count_ * 2, sizeof(EsSymbol*)));
        if (!heads) return;
        EsSymbol** old_heads = ek::exchange(heads_, heads);
        const size_t old_count = ek::exchange(count_, count_ * 2);
        for (size_t chain = 0; chain < old_count; ++chain) {
            while (EsSymbol* symbol = old_heads[chain]) {
                old_heads[chain] = symbol->next_in_bucket;
                link_first(*symbol);
            }
        }
        if (old_heads != first_heads_) ek::free(old_heads);
    }

    EsSymbol* first_heads_[kFewestChains] = {};
    EsSymbol** heads_ = first_heads_;
    size_t count_ = kFewestChains;  // a power of two
    size_t symbols_ = 0;
};

constinit SymbolChains gSymbols;
constinit EsLocalFrame* gInnermostFrame = nullptr;

}  // namespace

EsSymbol::~EsSymbol() {
    if (name.is_string()) gSymbols.remove(*this);
}

EsRef<EsSymbol> es_intern(ek::string_view name) {
    if (EsSymbol* found = gSymbols.link_to(name)) return EsRef<EsSymbol>::share(*found);

    auto symbol = EsRef<EsSymbol>::make();
    if (!symbol || !es_make_string(symbol->name, name)) return {};
    symbol->builtin = es_find_builtin(name);
    gSymbols.add(*symbol);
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
