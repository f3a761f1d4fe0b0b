// Script files: finding them from the running script, and compiling each text once.
#include "runtime/ek/stream.h"
#include "script/exec/executors.h"

namespace eskarn::script {
namespace {

// Finds a script file, reads it and compiles it to a callable, which is cached under the resolved
// path. `loadScriptFile` answers trouble with the file or its compilation with nil and a message;
// `runScriptFile` turns that pair back into a failure, or else calls the chunk. `readScriptFile`
// stops at the text.
constexpr ek::string_view kCannotOpen = "Failed to open script file: ";

ek::string joinPath(ek::string_view first, ek::string_view second) {
    ek::string path(first);
    // An empty first part adds no slash, which would make the path absolute.
    if (!first.empty() && !first.ends_with("/")) path += '/';
    path += second;
    return path;
}

// The result is a view into `path`, which must outlive it. Without a slash it is empty.
ek::string_view directoryOf(ek::string_view path) {
    const size_t slash = path.rfind('/');
    return path.substr(0, slash == ek::string_view::npos ? 0 : slash);
}

// `base` up to and including its first folder named Resources; empty when it has none.
ek::string_view resourcesRoot(ek::string_view base) {
    constexpr ek::string_view kFolder = "/Resources/";
    // The added slash lets a base that ends in the folder match as well. For "/app/Resources" the
    // match is at 4, and 4 + 11 - 1 = 14 keeps the whole base without the slash.
    const size_t start = joinPath(base, "").find(kFolder);
    return base.substr(0, start == ek::string_view::npos ? 0 : start + kFolder.size() - 1);
}

ek::string readText(const ek::string& path) {
    std::ifstream file(path);
    if (path.empty() || !file.is_open()) fail(kCannotOpen, path);
    std::ostringstream text;
    text << file.rdbuf();
    return ek::move(text).str();
}

ek::string pathArgument(Arguments arguments, ek::string_view complaint) {
    if (arguments.empty() || !arguments[0].isString()) fail(complaint);
    return ek::string(arguments[0].text());
}

}  // namespace

bool pathExists(const ek::string& path) {
    return !path.empty() && std::ifstream(path).is_open();
}

ek::string EskarnScript::resolvePath(const ek::string& path) const {
    // `base` is a view into this local copy, so the copy has to stay until the end.
    const ScriptOrigin origin = currentOrigin();
    const ek::string_view base = origin.scriptDirectory.empty() ? directoryOf(origin.sourcePath)
                                                                : ek::string_view(origin.scriptDirectory);
    // A path that opens as written wins over the script's folder. Without a base there is nothing
    // to join it to.
    if (path.empty() || path[0] == '/' || base.empty() || pathExists(path)) return path;

    ek::string besideScript = joinPath(base, path);
    const ek::string_view root = resourcesRoot(base);
    // Without a root no other place is left to try, so the path is returned whether it exists or
    // not.
    if (root.empty() || pathExists(besideScript)) return besideScript;
    if (ek::string underRoot = joinPath(root, path); pathExists(underRoot)) return underRoot;

    // Paths written for the layout that has an "ast" folder above the scripts.
    constexpr ek::string_view kAssetFolder = "ast/";
    if (const ek::string_view written = path; written.starts_with("ast/scripts/")) {
        // Drops the four characters of "ast/": "ast/scripts/a" is looked for as "scripts/a" under
        // the root.
        ek::string underScripts = joinPath(root, written.substr(kAssetFolder.size()));
        if (pathExists(underScripts)) return underScripts;
    }
    // Nothing was found, so a later failure to open names the place beside the script.
    return besideScript;
}

Variable EskarnScript::readScriptFile(Arguments arguments) const {
    return Variable(readText(resolvePath(pathArgument(arguments, "Expected a script path string"))));
}

Variable EskarnScript::loadScriptFile(Arguments arguments) {
    // Outside the `try`: a wrong argument is raised as an error, not returned as a message.
    const ek::string path =
        resolvePath(pathArgument(arguments, "loadFile(path) requires a script path string"));
    try {
        // The file is read on every call and only compiling is saved. Comparing the whole text
        // notices any change.
        ek::string source = readText(path);
        const auto cached = scriptFileCache.find(path);
        if (cached != scriptFileCache.end() && cached->second.source == source)
            return cached->second.callable;

        const ScriptOrigin origin{ek::string(directoryOf(path)), path};
        Variable chunk =
            makeLoadedChunk(ek::make_shared<BytecodeProgram>(compileToBytecodeInternal(source, origin)));
        // Reached only after compiling has succeeded, so a failed attempt leaves the earlier entry
        // as it was.
        scriptFileCache[path] = {ek::move(source), chunk};
        return chunk;
    } catch (const ek::exception& error) {
        return Variable::makeMulti(Variable(), Variable(error.what()));
    }
}

Variable EskarnScript::runScriptFile(Arguments arguments) {
    const Variable loaded = loadScriptFile(arguments);
    // A chunk is a single value, so a multi value here means failure, with the message second.
    if (loaded.isMulti()) fail(loaded.asMulti()[1].text());
    return invokeCallableFast(loaded, {});
}

Variable EskarnScript::runScriptFilePath(ek::string_view path) {
    const Variable argument(path);
    return runScriptFile(Arguments(&argument, 1));
}

}  // namespace eskarn::script
