// The text of script errors, and the soft errors that `pcall` collects.
#include "script/core/errors.h"

#include "runtime/ek/charconv.h"
#include "script/core/interpreter.h"

namespace eskarn::script {
namespace {

// Builds the text of a script error from a bare message, the running script and the current line,
// and keeps the state of a pending soft error. The prefix does double duty: it opens the text and
// marks an exception as already formatted, so an error passing through several blocks is wrapped
// once. A soft error is recorded only while a protected call runs; otherwise it is thrown.
constexpr ek::string_view kScriptErrorPrefix = "EskarnScript error:";

// A caret under the first occurrence of the near text, or just past the line when there is none.
void appendMarker(ek::string& out, ek::string_view line, ek::string_view nearText) {
    const size_t found = nearText.empty() || nearText == "EOF" ? ek::string_view::npos : line.find(nearText);
    const bool occurs = found != ek::string_view::npos;
    out.append(occurs ? found : line.size(), ' ');
    out += '^';
    // The caret covers the first character, so `foo` found at offset 4 gives four spaces and
    // `^~~`.
    if (occurs) out.append(nearText.size() - 1, '~');
}

}  // namespace

void fail(ek::string_view message, ek::string_view detail) {
    ek::string text(message);
    text += detail;
    throw ek::runtime_error(text);
}

void throwScriptError(ek::string_view message, ek::string_view nearText, const ErrorLocation& where) {
    ek::string text(kScriptErrorPrefix);
    const auto write = [&](auto... pieces) { ((text += pieces), ...); };
    write(" ", message, "\n  at ", where.sourcePath, where.sourcePath.empty() ? "line " : ":");
    text += ek::to_string(where.lineNumber + 1);
    if (!nearText.empty()) write(", near token '", nearText, "'");
    write("\n  ", where.lineText, "\n  ");
    appendMarker(text, where.lineText, nearText);
    write("\n  hint: check spelling, operators, parentheses, and quote matching\n");
    throw ek::runtime_error(text);
}

bool isFormattedScriptError(const ek::exception& error) {
    return ek::string_view(error.what()).starts_with(kScriptErrorPrefix);
}

void EskarnScript::throwError(ek::string_view message, ek::string_view nearText) const {
    ErrorLocation where;
    if (!sourcePathStack.empty()) where.sourcePath = *sourcePathStack.back();
    if (currentLine) {
        where.lineNumber = currentLine->sourceLine;
        where.lineText = currentLine->text;
    }
    throwScriptError(message, nearText, where);
}

void EskarnScript::rethrowAsScriptError(const ek::exception& error) const {
    // A bare rethrow keeps the original exception and its type, and requires that this method be
    // called while a catch block is handling it.
    if (isFormattedScriptError(error)) throw;
    if (currentTokenText) throwError(error.what(), *currentTokenText);
    throwError(error.what(), currentLine ? currentLine->tokenOr(0, "script") : "script");
}

void EskarnScript::keepCurrentToken() noexcept {
    if (!currentTokenText) return;
    // Works even when the current token already is keptToken, since the copy is complete before
    // the assignment.
    keptToken = ek::string(*currentTokenText);
    currentTokenText = &keptToken;
}

void EskarnScript::raiseScriptErrorSoft(ek::string message) {
    if (protectedCallDepths.empty()) throw RaisedScriptError(ek::move(message));
    // The first error wins; later ones raised while the calls wind down are dropped.
    if (softErrorPending) return;
    softErrorPending = true;
    softErrorDepth = protectedCallDepths.back();
    softErrorMessage = ek::move(message);
}

void EskarnScript::clearSoftRaisedError() {
    softErrorPending = false;
    softErrorDepth = 0;
    softErrorMessage.clear();
}

}  // namespace eskarn::script
