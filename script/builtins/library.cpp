// The globals that every interpreter starts with. They are ordinary values, which a script may replace.
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

struct NamedBuiltin {
    const char* name;
    Builtin* body;
};

constexpr NamedBuiltin kGlobals[] = {
    {"print", printFunction},
    {"getTimeMs", getTimeMsFunction},
    {"random", randomFunction},
    {"toString", toStringFunction},
    {"tostring", toStringFunction},
    {"toNumber", toNumberFunction},
    {"tonumber", toNumberFunction},
    {"gsub", gsubFunction},
    {"typeOf", typeOfFunction},
    {"type", typeOfFunction},
    {"pop", popFunction},
    {"clear", clearFunction},
    {"erase", eraseFunction},
    {"contains", containsFunction},
    {"keys", keysFunction},
    {"values", valuesFunction},
    {"assert", assertFunction},
    {"error", errorFunction},
    {"pcall", pcallFunction},
    {"load", loadScriptChunk},
    {"loadstring", loadScriptChunk},
    {"loadFile", loadFileFunction},
    {"loadfile", loadFileFunction},
    {"runFile", runFileFunction},
    {"dofile", runFileFunction},
    {"pairs", pairsFunction},
    {"ipairs", ipairsFunction},
    {"next", nextFunction},
    {"select", selectFunction},
    {"collectGarbage", collectGarbageFunction},
    {"collectgarbage", collectGarbageFunction},
    {"kill", killFunction},
    {"array", arrayFunction},
    {"len", lenFunction},
    {"push", pushFunction},
    {"reserve", reserveFunction},
    {"get", getFunction},
    {"set", setFunction},
};

constexpr NamedBuiltin kStringLibrary[] = {
    {"gsub", gsubFunction},   {"len", stringLenFunction}, {"upper", upperFunction},
    {"lower", lowerFunction}, {"sub", subFunction},       {"find", findFunction},
    {"match", matchFunction}, {"gmatch", gmatchFunction}, {"byte", byteFunction},
    {"char", charFunction},   {"format", formatFunction}, {"rep", repFunction},
};

constexpr NamedBuiltin kTableLibrary[] = {
    {"insert", insertFunction},
    {"remove", removeFunction},
    {"concat", concatFunction},
    {"sort", sortFunction},
};

constexpr NamedBuiltin kMathLibrary[] = {
    {"floor", floorFunction}, {"ceil", ceilFunction},     {"abs", absFunction},
    {"min", minFunction},     {"max", maxFunction},       {"sin", sinFunction},
    {"cos", cosFunction},     {"rad", radFunction},       {"log", logFunction},
    {"sqrt", sqrtFunction},   {"random", randomFunction}, {"randomSeed", randomSeedFunction},
};

constexpr NamedBuiltin kUtf8Library[] = {{"len", utf8LenFunction}, {"offset", utf8OffsetFunction}};
constexpr NamedBuiltin kIoLibrary[] = {{"open", openFileFunction}};
constexpr NamedBuiltin kOsLibrary[] = {{"clock", clockFunction}, {"time", timeFunction}};

NativeFunction boundTo(EskarnScript& vm, Builtin* body) {
    return [&vm, body](Arguments args) { return body(vm, args); };
}

// The evaluators recognise a member by its full name, "math.floor".
ScriptTable& addLibrary(EskarnScript& vm, ek::string_view name, ek::span<const NamedBuiltin> members) {
    const Variable library = Variable::makeTable();
    for (const NamedBuiltin& member : members) {
        library.asTable().set(member.name,
                              makeNativeCallable(boundTo(vm, member.body), name + "." + member.name));
    }
    vm.pushVariable(name, library);
    return library.asTable();
}

}  // namespace

EskarnScript::EskarnScript() : builtinState(ek::make_shared<BuiltinState>()) {
    for (const NamedBuiltin& global : kGlobals) pushFunction(global.name, boundTo(*this, global.body));

    pushVariable("ESKARN_VERSION", Variable(0.4f));
    pushVariable("ESKARN_RELEASE", Variable("Beta"));
    pushVariable("ESKARN_NAME", Variable("EskarnScript"));
    pushVariable("ESKARN_AUTHOR", Variable("Tavik"));

    ScriptTable& string = addLibrary(*this, "string", kStringLibrary);
    string.find("byte")->asFunction().openStream = openByteStream;
    string.find("gmatch")->asFunction().openStream = openMatchStream;
    addLibrary(*this, "table", kTableLibrary);
    ScriptTable& math = addLibrary(*this, "math", kMathLibrary);
    math.set("randomseed", *math.find("randomSeed"));
    math.set("pi", Variable(3.14159274f));
    addLibrary(*this, "utf8", kUtf8Library);
    addLibrary(*this, "io", kIoLibrary);
    addLibrary(*this, "os", kOsLibrary);
    ScriptTable& package = addLibrary(*this, "package", {});
    package.set("path", Variable(""));
    package.set("cpath", Variable(""));
}

}  // namespace eskarn::script
