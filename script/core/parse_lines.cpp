// Cuts source text into statements.
//
// A statement ends at a semicolon or at the end of its line, unless a bracket or a string literal is still
// open: then it goes on, and its lines are joined by single blanks. "@@" starts a comment.
#include "script/core/bracket_depths.h"
#include "script/core/interpreter.h"

namespace eskarn::script {
namespace {

// Open brackets, an open quote and the pending text are members because a statement may run over
// several lines. Used for one source only, as `split` moves the result out.
class StatementSplitter {
public:
    explicit StatementSplitter(ek::string_view sourcePath) : sourcePath_(sourcePath) {}

    ek::vector<ParsedScriptLine> split(ek::string_view source) {
        for (; !source.empty(); ++lineNumber_) {
            const size_t length = ek::min(source.find('\n'), source.size());
            readLine(source.substr(0, length));
            // The last line may lack its newline, hence the limit.
            source.remove_prefix(ek::min(length + 1, source.size()));
        }
        // A bracket or quote still open at the end of the source leaves text pending; it becomes a
        // statement too.
        finishStatement();
        return ek::move(statements_);
    }

private:
    void readLine(ek::string_view line) {
        // Such a line still gets an empty statement of its own. Inside an open statement it adds
        // nothing instead, and the statement goes on.
        if (pending_.empty() && (line.empty() || line.starts_with("@@"))) {
            addStatement(lineNumber_);
            return;
        }
        size_t start = 0;
        size_t end = 0;
        // "@@" inside a string literal is text, so the scan stops at it only when no quote is
        // open.
        for (; end < line.size() && (openQuote_ || !line.substr(end).starts_with("@@")); ++end) {
            if (line[end] == ';' && nothingIsOpen()) {
                append(line.substr(start, end - start));
                finishStatement();
                start = end + 1;
            }
            track(line[end]);
        }
        append(line.substr(start, end - start));
        if (nothingIsOpen()) finishStatement();
    }

    bool nothingIsOpen() const { return !openQuote_ && brackets_.allClosed(); }

    void track(char byte) {
        if (!openQuote_) {
            if (byte == '"' || byte == '\'') openQuote_ = byte;
            // A byte after a backslash is passed over, so the inner quote in "a\"b" does not close
            // the literal. After two backslashes the next quote does close it, because the second
            // one is itself the byte passed over.
            brackets_.count(byte);
        } else if (!ek::exchange(afterBackslash_, false)) {
            afterBackslash_ = byte == '\\';
            if (byte == openQuote_) openQuote_ = 0;
        }
    }

    void append(ek::string_view segment) {
        segment = ek::trimmed(segment, " \t");
        if (segment.empty()) return;
        if (pending_.empty()) {
            // The statement is reported at the line where its first text stands, not where it
            // ends.
            pendingLineNumber_ = lineNumber_;
        } else {
            pending_ += ' ';
        }
        pending_ += segment;
    }

    ParsedScriptLine& addStatement(size_t sourceLine) {
        // The reference returned below lasts only until the next statement is added.
        if (!statements_.try_push_back({})) fail(kNoRoomToCompile);
        statements_.back().sourceLine = sourceLine;
        return statements_.back();
    }

    void finishStatement() {
        if (pending_.empty()) return;
        ParsedScriptLine& statement = addStatement(pendingLineNumber_);
        statement.text = pending_;
        statement.tokens = tokenise({sourcePath_, pendingLineNumber_, pending_});
        pending_.clear();
    }

    ek::string_view sourcePath_;
    ek::vector<ParsedScriptLine> statements_;
    size_t lineNumber_ = 0;
    ek::string pending_;
    size_t pendingLineNumber_ = 0;
    BracketDepths brackets_;
    char openQuote_ = 0;
    bool afterBackslash_ = false;
};

}  // namespace

ek::vector<ParsedScriptLine> EskarnScript::parseLines(ek::string_view source) {
    // The links and compiled forms need the complete list, so splitting is finished before
    // preparation starts.
    ek::vector<ParsedScriptLine> lines = StatementSplitter(currentOrigin().sourcePath).split(source);
    prepareParsedLines(lines, symbols, Expressions::Compiled);
    return lines;
}

}  // namespace eskarn::script
