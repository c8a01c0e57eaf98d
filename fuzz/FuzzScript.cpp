// Headless scripts: parsed whole before anything runs.
#include <cmath>

#include "FuzzSupport.h"
#include "HeadlessDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> script;
    std::string error;
    if (!parseScript(text, script, &error)) {
        FUZZ_CHECK(script.empty());
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    int lastLine = 0;
    for (const ScriptCommand& c : script) {
        FUZZ_CHECK(c.line > lastLine);
        lastLine = c.line;
        FUZZ_CHECK(!c.op.empty());
        for (double v : c.numbers) FUZZ_CHECK(std::isfinite(v));
        if (c.op == "shot" || c.op == "dump") FUZZ_CHECK(!c.path.empty());
    }
    return 0;
}
