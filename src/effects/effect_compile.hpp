#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "core/definition.hpp"
#include "effects/effect.hpp"

namespace fx {

// The macros every compile starts with, then the job's definitions (empty values become "1").
// The preprocessor keeps the first definition of a name, so earlier entries win.
std::vector<Definition> PredefinedMacros(const std::vector<Definition>& definitions, const CompileOptions& options);

// Where the effect's includes and exists look, after the folder of the file that asks: the
// effect's own folder, then the options' judged include folders.
std::vector<platform::HeldFolder> IncludeSearchFolders(const std::filesystem::path& effectPath,
                                                       const CompileOptions& options);

// Compiles one effect file into a new, empty effect. True when the effect is usable; cancel is
// asked between the costly steps and may be called from the job's thread at any time.
bool CompileEffect(Effect& effect, const std::filesystem::path& path, const std::vector<Definition>& definitions,
                   const CompileOptions& options, const std::function<bool()>& cancel);

// Passes every module of the effect through the SPIR-V validator: the driver's shader compiler
// may crash on an invalid one. The first module that fails takes the effect's compiled mark
// and adds its error line to the messages; false then.
bool RefuseInvalidModules(Effect& effect);

}  // namespace fx
