/*
 * Runs the SPIR-V tools' validator over a module in memory and boils its answer down to one line
 * of text, with the empty string for success.
 */
#include "compiler/spirv/spirv_validation.hpp"

#include <spirv-tools/libspirv.hpp>

namespace fxlang {

std::string validation_complaint(const std::vector<uint32_t> &words)
{
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
    std::string complaint;
    tools.SetMessageConsumer([&](spv_message_level_t, const char *, const spv_position_t &, const char *message) {
        // The first message with text is kept; later ones are dropped.
        if (!complaint.empty()) return;
        // The message quotes the instruction on lines of its own.
        for (const char *c = message; *c != '\0'; ++c) {
            if (*c != '\n')
                complaint += *c;
            else if (c[1] != '\0')
                complaint += ' ';
        }
    });
    if (tools.Validate(words)) return {};
    return complaint.empty() ? "the validator gave no reason" : complaint;
}

} // namespace fxlang
