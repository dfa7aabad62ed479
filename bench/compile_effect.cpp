// bench-links: corvanta_compiler_spirv
// Compiles one effect file and writes the module of one entry point, then exits: the whole
// process is what scripts/bench-compile.sh times against glslangValidator.
//   bench_compile_effect <effect.fx> <entry point> <module.spv>
// The entry point is the module's name for it (E__MainPS) or the function's (MainPS).
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "Usage: %s <effect.fx> <entry point> <module.spv>\n", argv[0]);
        return 2;
    }
    fxlang::fx_preprocessor preprocessor;
    if (!preprocessor.process_file(argv[1])) {
        std::fprintf(stderr, "%s", preprocessor.messages.c_str());
        return 1;
    }
    // The effect runtime's options.
    const std::unique_ptr<fxlang::codegen> generator = fxlang::new_spirv_generator(true, false, false, false, true);
    fxlang::fx_parser parser;
    if (!parser.parse_effect(std::move(preprocessor.output), generator.get())) {
        std::fprintf(stderr, "%s", parser.messages.c_str());
        return 1;
    }
    std::string module;
    const std::string entry = argv[2];
    if (!generator->entry_point_output(entry, module) && !generator->entry_point_output("E__" + entry, module)) {
        std::fprintf(stderr, "The effect has no entry point %s.\n", argv[2]);
        return 1;
    }
    std::ofstream(argv[3], std::ios::binary).write(module.data(), static_cast<std::streamsize>(module.size()));
    return 0;
}
