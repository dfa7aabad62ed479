#pragma once

// A start script whose functions call each other: the shape that makes a reader that walks each
// call again take forever.

#include <string>

namespace testing_support {

// "#!/bin/sh" and functions level1 to level<depth>: each level calls the next one calls times,
// and the deepest runs step. The caller adds what the script does with them.
inline std::string CallingFunctions(int calls, int depth, const std::string& step)
{
    std::string text = "#!/bin/sh\nlevel" + std::to_string(depth) + "() {\n  " + step + "\n}\n";
    for (int level = depth - 1; level >= 1; --level) {
        text += "level" + std::to_string(level) + "() {\n";
        for (int call = 0; call < calls; ++call) text += "  level" + std::to_string(level + 1) + "\n";
        text += "}\n";
    }
    return text;
}

}  // namespace testing_support
