/*
 * Gives samplers and storages their binding numbers, which are positions in the reference lists of
 * the functions. Entry points that share passes are first gathered into groups, then the sampler
 * lists of each group are aligned so that a sampler used by both stages sits at one position, and
 * last the aligned lists become the slots of each pass. An id of 0 marks a hole through all these
 * steps.
 */
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "compiler/spirv/codegen_spirv.hpp"

namespace fxlang {

namespace {

// Entry points that meet in graphics passes; their samplers must share binding numbers.
struct binding_group {
    // May hold a null entry, for a vertex shader name that has no function; align_samplers skips
    // it.
    std::vector<fx_function *> vertex_functions;
    std::vector<fx_function *> pixel_functions;
    std::vector<uint32_t> samplers; // sorted union of the vertex functions' samplers
};

bool contains(const std::vector<fx_function *> &list, const fx_function *function)
{
    return std::find(list.begin(), list.end(), function) != list.end();
}

// Functions by unique name; the first of equal names is the one passes mean.
using function_index = std::unordered_map<std::string_view, fx_function *>;

// The keys are views of the functions' own unique_name strings, so those must neither change nor
// go away while the index is in use. emplace leaves an existing entry alone, which is how the
// first of equal names stays.
function_index index_functions(const std::vector<std::unique_ptr<fx_function>> &functions)
{
    function_index index;
    for (const auto &function : functions) index.emplace(function->unique_name, function.get());
    return index;
}

fx_function *find_function(const function_index &functions, const std::string &name)
{
    const auto found = functions.find(name);
    return found == functions.end() ? nullptr : found->second;
}

// A pass joins the first group that already has its vertex or its pixel function. Passes (A, P)
// and (B, P) thus form one group with vertex functions A and B, whose samplers have to agree with
// P together.
std::vector<binding_group> group_entry_points(const fx_module &module, const function_index &functions)
{
    std::vector<binding_group> groups;
    for (const fx_technique &technique : module.techniques) {
        for (const fx_pass &pass : technique.passes) {
            if (!pass.compute_shader.empty()) continue;
            fx_function *vs = find_function(functions, pass.vertex_shader);
            fx_function *ps = pass.pixel_shader.empty() ? nullptr : find_function(functions, pass.pixel_shader);
            auto group = std::find_if(groups.begin(), groups.end(), [&](const binding_group &candidate) {
                return contains(candidate.vertex_functions, vs) ||
                       (ps != nullptr && contains(candidate.pixel_functions, ps));
            });
            if (group == groups.end()) group = groups.insert(groups.end(), binding_group{});
            if (!contains(group->vertex_functions, vs)) group->vertex_functions.push_back(vs);
            if (ps != nullptr && !contains(group->pixel_functions, ps)) group->pixel_functions.push_back(ps);
            if (vs == nullptr) continue;
            // set_union needs both inputs sorted and an output that overlaps neither, hence the
            // separate vector. {1, 3} and {2, 3} merge to {1, 2, 3}.
            std::vector<uint32_t> merged;
            std::set_union(group->samplers.begin(), group->samplers.end(), vs->referenced_samplers.begin(),
                           vs->referenced_samplers.end(), std::back_inserter(merged));
            group->samplers = std::move(merged);
        }
    }
    return groups;
}

void align_samplers(const binding_group &group)
{
    const std::vector<uint32_t> &shared = group.samplers;
    for (fx_function *function : group.vertex_functions) {
        if (function == nullptr) continue;
        // A sorted subset of the group's list: holes keep each sampler at the group's position.
        std::vector<uint32_t> &ids = function->referenced_samplers;
        // Each insertion moves the rest one place on, so the bound has to be read anew on every
        // round. With shared {1, 2, 3}, the list {1, 3} becomes {1, 0, 3}.
        for (size_t i = 0; i < std::min(ids.size(), shared.size()); ++i)
            if (ids[i] != shared[i]) ids.insert(ids.begin() + static_cast<ptrdiff_t>(i), 0);
    }
    for (fx_function *function : group.pixel_functions) {
        std::vector<uint32_t> &ids = function->referenced_samplers;
        // A pixel list may also hold samplers that the shared one lacks, and those are pushed out
        // of the shared positions. With shared {2, 3}, {1, 2, 3} becomes {2, 1, 3} and then {2, 3,
        // 1}; with shared {1, 2}, {5} becomes {0, 0, 5}.
        for (size_t i = 0; i < std::min(ids.size(), shared.size()); ++i) {
            if (ids[i] == shared[i]) continue;
            const auto found = std::find(ids.begin(), ids.end(), shared[i]);
            if (found != ids.end())
                std::iter_swap(ids.begin() + static_cast<ptrdiff_t>(i), found);
            else
                ids.insert(ids.begin() + static_cast<ptrdiff_t>(i), 0);
        }
    }
}

template <typename Object>
uint64_t position_by_id(const std::vector<Object> &objects, uint32_t id)
{
    // A linear search; an id that no object has gives the size of the list, which callers can tell
    // from a real position.
    for (size_t k = 0; k < objects.size(); ++k)
        if (objects[k].id == id) return k;
    return objects.size();
}

} // namespace

// Aligning has to finish for all groups before the first slot is made, because it changes the
// lists that the slots are numbered from. Slots are appended, so a second run on the same module
// would add them twice.
void codegen_spirv::assign_bindings()
{
    const function_index by_name = index_functions(functions);
    for (const binding_group &group : group_entry_points(module, by_name)) align_samplers(group);

    for (fx_technique &technique : module.techniques) {
        for (fx_pass &pass : technique.passes) {
            std::vector<uint32_t> samplers;
            std::vector<uint32_t> storages;
            if (pass.compute_shader.empty()) {
                if (const fx_function *vs = find_function(by_name, pass.vertex_shader))
                    samplers = vs->referenced_samplers;
                const fx_function *ps = pass.pixel_shader.empty() ? nullptr : find_function(by_name, pass.pixel_shader);
                if (ps != nullptr) {
                    if (ps->referenced_samplers.size() > samplers.size())
                        samplers.resize(ps->referenced_samplers.size(), 0);
                    // Holes in the pixel list must not wipe out vertex samplers: vertex {1, 0, 3}
                    // with pixel {0, 2} gives {1, 2, 3}.
                    for (size_t i = 0; i < ps->referenced_samplers.size(); ++i)
                        if (ps->referenced_samplers[i] != 0) samplers[i] = ps->referenced_samplers[i];
                }
            } else if (const fx_function *cs = find_function(by_name, pass.compute_shader)) {
                samplers = cs->referenced_samplers;
                storages = cs->referenced_storages;
            }

            for (size_t i = 0; i < samplers.size(); ++i) {
                // A hole leaves its number unused, so that later samplers keep theirs: {1, 0, 3}
                // yields bindings 0 and 2.
                if (samplers[i] == 0) continue;
                const uint64_t k = position_by_id(module.samplers, samplers[i]);
                const uint8_t srgb = k < module.samplers.size() ? module.samplers[k].srgb : 0;
                pass.sampler_slots.push_back({k, static_cast<uint32_t>(i), 0});
                pass.texture_slots.push_back({k, static_cast<uint32_t>(i), srgb});
            }
            for (size_t j = 0; j < storages.size(); ++j) {
                if (storages[j] == 0) continue;
                pass.storage_slots.push_back(
                    {position_by_id(module.storages, storages[j]), static_cast<uint32_t>(j), 0});
            }
        }
    }
}

} // namespace fxlang
