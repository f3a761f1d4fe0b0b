// Reading a line for the first time, and searching for the lines that close blocks.
#include "kernel/script/source.h"

#include "kernel/script/text.h"

namespace {

using enum EsTokenKind;

EsTokenKind head_of(EsTokenRange tokens) {
    const bool has_prefix = tokens.kind() == Decay || tokens.kind() == Local;
    return has_prefix && tokens.kind(1) == Function ? Function : tokens.kind();
}

// A comment stays with the last piece. With fewer than two pieces the line runs whole, ";" and all.
bool split_statements(EsLine& line) {
    EsRef<EsSource> pieces;
    const char* start = line.text.c_str();
    auto add_piece_up_to = [&](const char* end) {
        const ek::string_view piece = ek::trimmed({start, static_cast<size_t>(end - start)});
        start = end + 1;
        return piece.empty() || pieces->add_line(piece);
    };

    for (const EsToken& token : line.tokens()) {
        if (token.kind != Semicolon) continue;
        if (!pieces) pieces = EsRef<EsSource>::make();
        if (!pieces || !add_piece_up_to(token.text.data())) return false;
    }
    if (!pieces) return true;
    if (!add_piece_up_to(line.text.c_str() + line.text.text().size())) return false;
    if (pieces->lines.size() >= 2) line.pieces = pieces;
    return true;
}

bool is_closer(EsTokenKind head, EsCloser closer) {
    if (closer == EsCloser::Until) return head == Until;
    return head == End || (closer == EsCloser::BranchOrEnd && (head == ElseIf || head == Else));
}

// Stops at the closer, at a line that there is no memory to read, or at the end of the block. Only the first
// token of each line counts, so a block written on one line opens a level and never closes it.
size_t scan_for_closer(const EsBlock& block, size_t head, EsCloser closer) {
    size_t level = 0;
    for (size_t index = head + 1; index < block.count; ++index) {
        EsLine& line = block.lines[index];
        if (!line.prepare()) {
            if (line.state == EsLine::State::Malformed) continue;
            return index;
        }
        if (level == 0 && is_closer(line.head, closer)) return index;
        if (line.opens_block()) ++level;
        if (level > 0 && (line.head == End || line.head == Until)) --level;
    }
    return block.count;
}

}  // namespace

bool EsLine::read() {
    if (state == State::Malformed) return false;

    const EsTokenizeResult result = es_tokenize_line(text.text(), token_list);
    if (result != EsTokenizeResult::Done || !split_statements(*this)) {
        state = result == EsTokenizeResult::UnclosedString ? State::Malformed
                : result == EsTokenizeResult::Done         ? State::NoMemoryForPieces
                                                           : State::Unread;
        token_list = {};
        return false;
    }

    head = head_of(tokens());
    has_list = tokens().take_until(Comma).size() < token_list.size();
    EsBracketDepth depth;
    depth.track(tokens());
    has_open_bracket = depth.is_open();
    state = State::Ready;
    return true;
}

bool EsLine::report_unreadable(const EsLineContext& context) const {
    return es_errorf(context, "",
                     state == State::NoMemoryForPieces ? "out of memory while splitting statements"
                                                       : "failed to tokenize line");
}

bool EsLine::opens_block() const {
    return head == If || head == While || head == Repeat || head == For || head == Function;
}

bool EsSource::add_line(ek::string_view text) {
    EsLine line;
    return es_make_string(line.text, text) && lines.try_push_back(ek::move(line));
}

EsRef<EsSource> es_make_source(const EsLines& lines) {
    auto source = EsRef<EsSource>::make();
    if (!source || !source->lines.try_reserve(lines.size())) return {};
    for (const ek::string& line : lines) {
        if (!source->add_line(line)) return {};
    }
    return source;
}

bool es_lines_push(EsLines& lines, ek::string_view text) {
    ek::string line;
    if (!line.try_reserve(text.size())) return false;
    line.append(text.substr(0, text.find('\0')));
    return lines.try_push_back(ek::move(line));
}

EsBlock EsBlock::slice(size_t first, size_t end) const {
    EsBlock part = *this;
    part.lines += first;
    part.count = end - first;
    return part;
}

bool EsBlock::find_closer(const EsLineContext& context, size_t head, EsCloser closer, const char* statement,
                          size_t& found) const {
    uint32_t& distance = lines[head].distance_to[static_cast<size_t>(closer)];
    found = distance != 0 ? head + distance : scan_for_closer(*this, head, closer);
    if (found >= count) {
        const char* word = closer == EsCloser::Until ? "until" : "end";
        return es_errorf(context, word, "missing '%s' for %s block", word, statement);
    }
    if (lines[found].state != EsLine::State::Ready)
        return lines[found].report_unreadable(this->context(found));
    distance = static_cast<uint32_t>(found - head);
    return true;
}
