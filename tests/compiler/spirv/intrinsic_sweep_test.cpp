// Every overload of the built-in function table is called once with arguments of exactly its
// parameter types, and the modules must pass the Vulkan validator. This reaches lowerings
// that hand-written effects easily miss (an integer overload, a rare sampler kind, an
// offset form).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "compiler/intrinsics/intrinsic_table.hpp"
#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

// Texture format of a sampler's or storage's element: kind 0 int, 1 uint, 2 float.
const char *format_of(uint32_t kind, uint32_t rows) {
    // One component takes the single-channel format and any larger count the four-channel one:
    // kind 2 with 1 row gives R32F, with 4 rows RGBA32F. The kind must be 0 to 2, as it indexes
    // the table directly.
    static const char *const formats[3][2] = {{"R32I", "RGBA32I"}, {"R32U", "RGBA32U"}, {"R32F", "RGBA32F"}};
    return formats[kind][rows == 1 ? 0 : 1];
}

// Calls grouped by the stage they must live in; the globals they need are declared once.
class effect_writer {
public:
    // Arguments are built first because argument() may append declarations to the same body; the
    // call is appended after them. A two-parameter call at index 12 thus declares a12_0 and a12_1,
    // then stores its result in r12.
    void add(const fx_function &overload, size_t index) {
        const bool compute = needs_compute(overload);
        std::string &body = compute ? compute_body_ : pixel_body_;
        std::string arguments;
        for (size_t i = 0; i < overload.parameter_list.size(); ++i) {
            if (i != 0)
                arguments += ", ";
            arguments += argument(overload.parameter_list[i].type, index, i, body);
        }
        const std::string call = overload.name + "(" + arguments + ")";
        if (overload.return_type.base == fx_type::t_void)
            body += "    " + call + ";\n";
        else
            body += "    " + overload.return_type.describe() + " r" + std::to_string(index) + " = " + call + ";\n";
    }

    // Both effects carry all the globals, and each stays complete when its body is empty, so a
    // caller can compile the pair without knowing where a call went.
    std::string pixel_effect() const {
        return globals_ +
               "void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION) { position = float4(id, 0, 0, 1); }\n"
               "float4 PS(float4 position : SV_POSITION) : SV_TARGET {\n" + pixel_body_ + "    return 0;\n}\n"
               "technique T { pass { VertexShader = VS; PixelShader = PS; } }\n";
    }

    std::string compute_effect() const {
        return globals_ + "void CS(uint3 id : SV_DISPATCHTHREADID) {\n" + compute_body_ + "}\n"
               "technique T { pass { ComputeShader = CS<4, 4, 1>; DispatchSizeX = 1; DispatchSizeY = 1; } }\n";
    }

private:
    // The barrier functions take no parameters that could reveal their stage, so they are
    // recognised by id; this range must follow the table's numbering.
    static bool needs_compute(const fx_function &overload) {
        if (overload.id >= 139 && overload.id <= 141)
            return true;  // barriers
        for (const fx_member &parameter : overload.parameter_list)
            if (parameter.type.storage_object() || parameter.type.has_qualifiers(fx_type::q_groupshared))
                return true;
        return false;
    }

    std::string argument(const fx_type &type, size_t call, size_t position, std::string &body) {
        if (type.sampler_object())
            return object(type, fx_type::t_sampler1d_int, "sampler");
        if (type.storage_object())
            return object(type, fx_type::t_storage1d_int, "storage");
        fx_type plain = type;
        // Drops parameter qualifiers such as out, which do not belong in a variable's declaration.
        plain.qualifiers = 0;
        if (type.has_qualifiers(fx_type::q_groupshared)) {
            const std::string name = "shared_" + plain.describe();
            // The insertion succeeds only the first time, so calls with the same type share one
            // groupshared variable.
            if (declared_.emplace(name, name).second)
                globals_ += "groupshared " + plain.describe() + " " + name + ";\n";
            return name;
        }
        // Call index and position keep the names unique, as many calls share one body.
        const std::string name = "a" + std::to_string(call) + "_" + std::to_string(position);
        body += "    " + plain.describe() + " " + name + ";\n";
        return name;
    }

    // One texture and one sampler or storage object per object type.
    std::string object(const fx_type &type, uint32_t first_base, const char *word) {
        std::string key = type.describe();  // "sampler2D<float4>"; one component is written without its count
        // Removes the digit before the closing bracket: sampler2D<float1> becomes
        // sampler2D<float>.
        if (type.rows == 1)
            key.erase(key.size() - 2, 1);
        const auto found = declared_.find(key);
        if (found != declared_.end())
            return found->second;
        // Relies on the base values running 1D, 2D, 3D within int, then uint, then float. Offset 7
        // gives 7 % 3 + 1 = 2 dimensions and kind 7 / 3 = 2, a 2D float object.
        const uint32_t offset = type.base - first_base;
        const uint32_t dimensions = offset % 3 + 1;
        // Unique because the map grows by one with each new object.
        const std::string name = std::string(word) + std::to_string(declared_.size());
        globals_ += "texture" + std::to_string(dimensions) + "D " + name + "_texture { Width = 4; " +
                    (dimensions > 1 ? "Height = 4; " : "") + (dimensions > 2 ? "Depth = 4; " : "") +
                    "Format = " + format_of(offset / 3, type.rows) + "; };\n";
        globals_ += key + " " + name + " { Texture = " + name + "_texture; };\n";
        declared_.emplace(key, name);
        return name;
    }

    std::string globals_;
    std::string pixel_body_;
    std::string compute_body_;
    // Maps an object's type text, or a groupshared variable's name, to the global already declared
    // for it.
    std::map<std::string, std::string> declared_;
};

// Returns an empty string only if the effect parses and its modules validate.
std::string problems_of(const std::string &source) {
    test::compiled_effect effect = test::compile_effect(source);
    if (!effect.parsed)
        return effect.messages;
    std::string problems;
    for (const fx_entry_point &point : effect.generator->module.entry_points)
        problems += test::validation_errors(test::entry_module(*effect.generator, point.name));
    return problems;
}

TEST(IntrinsicSweep, EveryOverloadLowersToValidModules) {
    ASSERT_EQ(intrinsic_overloads.size(), intrinsic_overload_count);
    // The passing path compiles just two effects holding all calls; single overloads are compiled
    // only to locate a failure.
    effect_writer all;
    std::set<uint32_t> ids;
    for (size_t i = 0; i < intrinsic_overloads.size(); ++i) {
        all.add(intrinsic_overloads[i], i);
        ids.insert(intrinsic_overloads[i].id);
    }
    // Overloads can share an id, so the set counts distinct ids and shows whether one has no
    // overload.
    EXPECT_EQ(ids.size(), intrinsic_id_count);
    const std::string pixel = problems_of(all.pixel_effect());
    const std::string compute = problems_of(all.compute_effect());
    if (pixel.empty() && compute.empty())
        return;

    // Something failed: name the overloads one by one.
    for (size_t i = 0; i < intrinsic_overloads.size(); ++i) {
        effect_writer one;
        one.add(intrinsic_overloads[i], i);
        const std::string problems = problems_of(one.pixel_effect()) + problems_of(one.compute_effect());
        EXPECT_EQ(problems, "") << "overload " << i << ": " << intrinsic_overloads[i].name << " (id "
                                << intrinsic_overloads[i].id << ")";
    }
    // Fails even if each overload passes alone, since the trouble may lie in their combination.
    FAIL() << pixel << compute;
}

}  // namespace
}  // namespace fxlang
