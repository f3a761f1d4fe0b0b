// Program text while it runs: lines that remember their tokens and where their blocks end.
//
// A line is looked at only when execution or the search for a closing line reaches it, so a mistake in a line
// that never runs is never reported.
#pragma once

#include "kernel/script/script.h"
#include "kernel/script/token.h"

struct EsSource;

// What a search for the rest of a block statement stops at.
enum class EsCloser : uint8_t { End, Until, BranchOrEnd };

// What a simple statement turned out to be. The special cases only save time.
enum class EsStatementForm : uint8_t {
    Unknown,
    Expression,
    Assignment,     // any assignment or declaration
    OneName,        // [local] name op value
    NameExtension,  // name = name + a + b ...
};

struct EsLine {
    // Only `Malformed` is final: a line for which memory ran out is read again when it is next reached.
    enum class State : uint8_t { Unread, Ready, Malformed, NoMemoryForPieces };

    EsValue text;
    State state = State::Unread;

    // Valid when the line is ready.
    EsTokenKind head = EsTokenKind::None;  // the first token, or `Function` behind its prefix
    bool has_list = false;                 // a comma outside brackets
    bool has_open_bracket = false;
    ek::vector<EsToken> token_list;
    EsRef<EsSource> pieces;  // when ";" cuts the line into two or more statements

    EsStatementForm form = EsStatementForm::Unknown;
    uint32_t distance_to[3] = {};  // by `EsCloser`; 0 until found

    // False when the line does not tokenize, or the heap is exhausted.
    bool prepare() { return state == State::Ready || read(); }
    // Says why `prepare` failed, and returns false.
    [[gnu::cold]] bool report_unreadable(const EsLineContext& context) const;
    EsTokenRange tokens() const { return EsTokenRange(token_list); }
    bool opens_block() const;
    bool is_terminator() const {
        return head == EsTokenKind::End || head == EsTokenKind::ElseIf || head == EsTokenKind::Else ||
               head == EsTokenKind::Until;
    }

private:
    bool read();
};

// The lines of one program, chunk or split line. Functions declared in it share it.
struct EsSource : EsRecord {
    ek::vector<EsLine> lines;

    bool add_line(ek::string_view text);
};

// Empty when the heap is exhausted.
EsRef<EsSource> es_make_source(const EsLines& lines);

// Adds a copy of `text` to a list of lines, or fails when the heap is exhausted.
bool es_lines_push(EsLines& lines, ek::string_view text);

// The lines that one run can see, numbered from 0: a whole source or the body of a function.
struct EsBlock {
    EsSource* source = nullptr;
    EsLine* lines = nullptr;
    size_t count = 0;

    EsBlock() = default;
    explicit EsBlock(EsSource& whole)
        : source(&whole), lines(whole.lines.data()), count(whole.lines.size()) {}

    EsBlock slice(size_t first, size_t end) const;
    EsLineContext context(size_t index) const { return {index, lines[index].text.c_str()}; }

    // Finds the line that closes the block opened on line `head`, or reports it missing from the `statement`.
    bool find_closer(const EsLineContext& context, size_t head, EsCloser closer, const char* statement,
                     size_t& found) const;
};
