#include <algorithm>
#include <memory_resource>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

// When a function is complete, its local variables that are only ever loaded and stored
// (whole, or in parts at constant indices) become values, with OpPhi where control flow
// joins, and the parameters it only reads are taken by value. What the parser writes as
// memory (every local, a copy of every argument) then costs the driver nothing to see
// through, and the module is smaller. It is the textbook construction: phis at the
// dominance frontiers of the stores, then one walk down the dominator tree.

namespace {

constexpr uint32_t none = 0xFFFFFFFF;

bool terminator(uint32_t opcode)
{
    switch (opcode) {
    case spv::OpBranch:
    case spv::OpBranchConditional:
    case spv::OpSwitch:
    case spv::OpReturn:
    case spv::OpReturnValue:
    case spv::OpKill:
    case spv::OpUnreachable: return true;
    default: return false;
    }
}

// A table over the ids of one function, which all lie from its OpFunction's id on. The pass
// also asks about ids outside it (globals, ids made after the last one set) on every
// ordinary function, so those read as the default, which each table's values take as
// nothing recorded: no role, not replaced, no phi.
template <typename T>
class id_table {
public:
    id_table(uint32_t first, std::pmr::memory_resource *memory) : first_(first), values_(memory) {}
    T get(uint32_t id) const { return id >= first_ && id - first_ < values_.size() ? values_[id - first_] : T{}; }
    void set(uint32_t id, T value)
    {
        if (id - first_ >= values_.size()) values_.resize(id - first_ + 1);
        values_[id - first_] = value;
    }

private:
    uint32_t first_;
    std::pmr::vector<T> values_;
};

// The blocks of a function's definition, the edges between them and their dominators.
struct control_flow {
    struct block {
        size_t label = 0; // positions of the OpLabel and of the terminator in the definition
        size_t end = 0;
        std::pmr::vector<uint32_t> successors;
        std::pmr::vector<uint32_t> predecessors;
        std::pmr::vector<uint32_t> children; // in the dominator tree
        std::pmr::vector<uint32_t> frontier;
    };
    std::pmr::vector<block> blocks;
    std::pmr::vector<uint32_t> order;     // reverse postorder of the blocks reachable from the entry
    std::pmr::vector<uint32_t> position;  // of each block in order; none when unreachable
    std::pmr::vector<uint32_t> dominator; // immediate dominator; the entry is its own

    control_flow(const spirv_instructions &definition, uint32_t first_id, std::pmr::memory_resource *memory)
        : blocks(memory), order(memory), position(memory), dominator(memory)
    {
        id_table<uint32_t> by_label(first_id, memory); // block index + 1
        for (size_t i = 0; i < definition.size(); ++i) {
            if (definition[i].opcode == spv::OpLabel) {
                block &added = blocks.emplace_back();
                added.label = added.end = i;
                by_label.set(definition[i].result, static_cast<uint32_t>(blocks.size()));
            } else if (terminator(definition[i].opcode) && !blocks.empty()) {
                blocks.back().end = i;
            }
        }
        // Each block's predecessors come in the order of the blocks, which finding a predecessor's
        // slot relies on; a switch's many labels to one block add it once, each label looked at once.
        std::pmr::vector<uint32_t> reached_from(blocks.size(), none, memory);
        for (uint32_t b = 0; b < blocks.size(); ++b) {
            const spirv_instruction &last = definition[blocks[b].end];
            const auto add = [&](uint32_t label) {
                const uint32_t target = by_label.get(label);
                if (target != 0 && reached_from[target - 1] != b) {
                    reached_from[target - 1] = b;
                    blocks[b].successors.push_back(target - 1);
                    blocks[target - 1].predecessors.push_back(b);
                }
            };
            if (last.opcode == spv::OpBranch) {
                add(last.operands[0]);
            } else if (last.opcode == spv::OpBranchConditional) {
                add(last.operands[1]);
                add(last.operands[2]);
            } else if (last.opcode == spv::OpSwitch) {
                add(last.operands[1]);
                for (size_t i = 3; i < last.operands.size(); i += 2) add(last.operands[i]);
            }
        }
        find_order();
        find_dominators();
        find_frontiers();
    }

    bool reachable(uint32_t b) const { return position[b] != none; }

private:
    void find_order()
    {
        position.assign(blocks.size(), none);
        if (blocks.empty()) return;
        std::pmr::vector<bool> seen(blocks.size(), false, blocks.get_allocator());
        std::pmr::vector<std::pair<uint32_t, size_t>> stack(blocks.get_allocator());
        stack.push_back({0, 0});
        seen[0] = true;
        while (!stack.empty()) {
            auto &[b, next] = stack.back();
            if (next < blocks[b].successors.size()) {
                const uint32_t successor = blocks[b].successors[next++];
                if (!seen[successor]) {
                    seen[successor] = true;
                    stack.push_back({successor, 0});
                }
                continue;
            }
            order.push_back(b);
            stack.pop_back();
        }
        std::reverse(order.begin(), order.end());
        for (uint32_t i = 0; i < order.size(); ++i) position[order[i]] = i;
    }

    uint32_t intersect(uint32_t a, uint32_t b) const
    {
        while (a != b) {
            while (position[a] > position[b]) a = dominator[a];
            while (position[b] > position[a]) b = dominator[b];
        }
        return a;
    }

    // Cooper, Harvey and Kennedy's iteration over the reverse postorder.
    void find_dominators()
    {
        dominator.assign(blocks.size(), none);
        if (order.empty()) return;
        dominator[order[0]] = order[0];
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 1; i < order.size(); ++i) {
                const uint32_t b = order[i];
                uint32_t candidate = none;
                for (uint32_t p : blocks[b].predecessors)
                    if (dominator[p] != none) candidate = candidate == none ? p : intersect(p, candidate);
                if (candidate != dominator[b]) {
                    dominator[b] = candidate;
                    changed = true;
                }
            }
        }
        for (size_t i = 1; i < order.size(); ++i) blocks[dominator[order[i]]].children.push_back(order[i]);
    }

    void find_frontiers()
    {
        for (uint32_t b : order) {
            if (blocks[b].predecessors.size() < 2) continue;
            for (uint32_t p : blocks[b].predecessors) {
                for (uint32_t runner = p; reachable(p) && runner != dominator[b]; runner = dominator[runner]) {
                    std::pmr::vector<uint32_t> &frontier = blocks[runner].frontier;
                    if (frontier.empty() || frontier.back() != b) frontier.push_back(b);
                }
            }
        }
    }
};

// What an id of the function stands for while its values are worked out. A part is an
// access chain at constant indices into a variable or parameter.
struct id_role {
    enum kind_t : uint8_t { nothing, variable, variable_part, parameter, parameter_part } kind = nothing;
    uint32_t index = 0;  // of the variable or parameter
    size_t position = 0; // of a part's access chain in the definition
};

struct local_variable {
    uint32_t type = 0;        // of its value
    uint32_t initializer = 0; // 0 when none
    bool promoted = true;
};

struct parameter_value {
    uint32_t type = 0; // of its value
    bool by_value = true;
};

struct phi {
    using allocator_type = std::pmr::polymorphic_allocator<>;
    phi(uint32_t variable, uint32_t id, allocator_type memory)
        : variable(variable), id(id), values(memory), users(memory)
    {
    }
    phi(phi &&other, allocator_type memory)
        : variable(other.variable),
          id(other.id),
          values(std::move(other.values), memory),
          users(std::move(other.users), memory),
          removed(other.removed),
          live(other.live)
    {
    }

    uint32_t variable = 0;
    uint32_t id = 0;
    std::pmr::vector<uint32_t> values; // one per predecessor of the block, in their order
    std::pmr::vector<phi *> users;     // phis that take this one
    bool removed = false;
    bool live = false;
};

} // namespace

// The ids the generator needs from the pass, and where it makes new ones.
struct local_value_pass {
    codegen_spirv &generator;
    spirv_function_body &body;
    spirv_instructions &definition;
    std::pmr::memory_resource *memory; // everything of the pass lives as long as the pass
    uint32_t first_id;
    id_table<id_role> roles;
    id_table<uint32_t> replaced; // a load or phi -> the value in its place
    id_table<phi *> phi_of;
    std::pmr::vector<local_variable> variables;
    std::pmr::vector<parameter_value> parameters;
    std::pmr::vector<bool> removed;

    local_value_pass(codegen_spirv &generator, spirv_function_body &body, std::pmr::memory_resource *memory)
        : generator(generator),
          body(body),
          definition(body.definition),
          memory(memory),
          first_id(body.function_id()),
          roles(first_id, memory),
          replaced(first_id, memory),
          phi_of(first_id, memory),
          variables(memory),
          parameters(memory),
          removed(body.definition.size(), false, memory)
    {
    }

    bool find_candidates();
    void strike_off_uses_of_memory();
    uint32_t resolve(uint32_t id);
    void take_parameters_by_value();
    void promote_variables(const control_flow &flow);
    void simplify_phis(const control_flow &flow, std::pmr::vector<std::pmr::vector<phi>> &phis);
    void rebuild(const control_flow &flow, std::pmr::vector<std::pmr::vector<phi>> &phis);
    void retype_parameters();
};

// Every Function variable of a type that can be a value, and every parameter that is not
// an object or group-shared; false when there is none.
bool local_value_pass::find_candidates()
{
    for (const spirv_instruction &instruction : body.variables) {
        if (instruction.opcode != spv::OpVariable) continue;
        const uint32_t type = generator.value_type_of(instruction.result_type);
        const spirv_instruction *type_definition = generator.definition_of(type);
        if (type_definition == nullptr || type_definition->opcode == spv::OpTypeImage ||
            type_definition->opcode == spv::OpTypeSampledImage)
            continue;
        roles.set(instruction.result, {id_role::variable, static_cast<uint32_t>(variables.size())});
        variables.push_back({type, instruction.operands.size() > 1 ? instruction.operands[1] : 0u});
    }
    size_t parameter = 0;
    for (const spirv_instruction &instruction : body.declaration) {
        if (instruction.opcode != spv::OpFunctionParameter) continue;
        const fx_type &type = body.parameter_types[parameter++];
        const spirv_instruction *pointer = generator.definition_of(instruction.result_type);
        if (type.has_qualifiers(fx_type::q_out) || type.has_qualifiers(fx_type::q_groupshared) || type.any_object() ||
            pointer == nullptr || pointer->operands[0] != spv::StorageClassFunction)
            continue;
        roles.set(instruction.result, {id_role::parameter, static_cast<uint32_t>(parameters.size())});
        parameters.push_back({pointer->operands[1]});
    }
    return !variables.empty() || !parameters.empty();
}

// A variable stays in memory at its first use other than a load or store (of it or of a
// part), a parameter at its first use other than a load.
void local_value_pass::strike_off_uses_of_memory()
{
    for (size_t position = 0; position < definition.size(); ++position) {
        const spirv_instruction &instruction = definition[position];
        for (size_t i = 0; i < instruction.operands.size(); ++i) {
            if (!operand_is_id(instruction, i)) continue;
            const id_role role = roles.get(instruction.operands[i]);
            if (role.kind == id_role::nothing) continue;
            const bool loaded = instruction.opcode == spv::OpLoad && i == 0;
            const bool stored = instruction.opcode == spv::OpStore && i == 0;
            bool part = instruction.opcode == spv::OpAccessChain && i == 0 && instruction.operands.size() > 1;
            for (size_t k = 1; part && k < instruction.operands.size(); ++k)
                part = generator.constant_literal(instruction.operands[k]) != none;
            switch (role.kind) {
            case id_role::variable:
                if (part)
                    roles.set(instruction.result, {id_role::variable_part, role.index, position});
                else if (!loaded && !stored)
                    variables[role.index].promoted = false;
                break;
            case id_role::variable_part:
                if (!loaded && !stored) variables[role.index].promoted = false;
                break;
            case id_role::parameter:
                if (part)
                    roles.set(instruction.result, {id_role::parameter_part, role.index, position});
                else if (!loaded)
                    parameters[role.index].by_value = false;
                break;
            case id_role::parameter_part:
                if (!loaded) parameters[role.index].by_value = false;
                break;
            case id_role::nothing: break;
            }
        }
    }
}

uint32_t local_value_pass::resolve(uint32_t id)
{
    uint32_t value = id;
    for (uint32_t next = replaced.get(value); next != 0; next = replaced.get(value)) value = next;
    while (id != value) { // shortens the chain for the next reader
        const uint32_t next = replaced.get(id);
        replaced.set(id, value);
        id = next;
    }
    return value;
}

// Loads of a parameter taken by value are the parameter itself; a load of a part extracts it.
void local_value_pass::take_parameters_by_value()
{
    for (size_t i = 0; i < definition.size(); ++i) {
        spirv_instruction &instruction = definition[i];
        if (instruction.opcode != spv::OpLoad && instruction.opcode != spv::OpAccessChain) continue;
        const id_role role = roles.get(instruction.operands[0]);
        if ((role.kind != id_role::parameter && role.kind != id_role::parameter_part) ||
            !parameters[role.index].by_value)
            continue;
        if (instruction.opcode == spv::OpAccessChain) {
            removed[i] = true;
        } else if (role.kind == id_role::parameter) {
            replaced.set(instruction.result, instruction.operands[0]);
            removed[i] = true;
        } else {
            const spirv_instruction &chain = definition[role.position];
            std::vector<uint32_t> operands{chain.operands[0]};
            for (size_t k = 1; k < chain.operands.size(); ++k)
                operands.push_back(generator.constant_literal(chain.operands[k]));
            instruction.opcode = spv::OpCompositeExtract;
            instruction.operands = std::move(operands);
        }
    }
}

void local_value_pass::promote_variables(const control_flow &flow)
{
    // Phis where the stores' dominance frontiers meet, for every variable.
    std::pmr::vector<std::pmr::vector<phi>> phis(flow.blocks.size(), memory);
    std::pmr::vector<std::pmr::vector<uint32_t>> stores(variables.size(), memory);
    const auto promoted = [&](uint32_t pointer) {
        const id_role role = roles.get(pointer);
        const bool memory = role.kind == id_role::variable || role.kind == id_role::variable_part;
        return memory && variables[role.index].promoted ? static_cast<int64_t>(role.index) : int64_t{-1};
    };
    for (uint32_t b : flow.order) {
        for (size_t i = flow.blocks[b].label; i <= flow.blocks[b].end; ++i) {
            const int64_t v = definition[i].opcode == spv::OpStore ? promoted(definition[i].operands[0]) : -1;
            if (v >= 0 && (stores[v].empty() || stores[v].back() != b)) stores[v].push_back(b);
        }
    }
    std::pmr::vector<uint32_t> placed(flow.blocks.size(), none, memory);
    std::pmr::vector<uint32_t> defined(flow.blocks.size(), none, memory);
    for (uint32_t v = 0; v < variables.size(); ++v) {
        std::pmr::vector<uint32_t> &pending = stores[v];
        for (uint32_t b : pending) defined[b] = v;
        while (!pending.empty()) {
            const uint32_t b = pending.back();
            pending.pop_back();
            for (uint32_t frontier : flow.blocks[b].frontier) {
                if (placed[frontier] == v) continue;
                placed[frontier] = v;
                phis[frontier].emplace_back(v, generator.next_id++);
                if (defined[frontier] != v) {
                    defined[frontier] = v;
                    pending.push_back(frontier);
                }
            }
        }
    }

    // The walk down the dominator tree: each load takes the value that reaches it, a load of
    // a part extracts from it, and a store into a part inserts into it.
    std::pmr::vector<std::pmr::vector<uint32_t>> current(variables.size(), memory);
    const auto value_of = [&](uint32_t v) {
        if (!current[v].empty()) return current[v].back();
        return variables[v].initializer != 0 ? variables[v].initializer : generator.undefined_value(variables[v].type);
    };
    const auto literals = [&](const spirv_instruction &chain, std::vector<uint32_t> &operands) {
        for (size_t k = 1; k < chain.operands.size(); ++k)
            operands.push_back(generator.constant_literal(chain.operands[k]));
    };
    const auto rewrite_block = [&](uint32_t b, std::pmr::vector<uint32_t> *log) {
        for (size_t i = flow.blocks[b].label; i <= flow.blocks[b].end; ++i) {
            spirv_instruction &instruction = definition[i];
            const uint32_t opcode = instruction.opcode;
            if (opcode != spv::OpLoad && opcode != spv::OpStore && opcode != spv::OpAccessChain) continue;
            const uint32_t pointer = opcode == spv::OpAccessChain ? instruction.result : instruction.operands[0];
            const int64_t found = promoted(pointer);
            if (found < 0) continue;
            const auto v = static_cast<uint32_t>(found);
            const id_role role = roles.get(pointer);
            const spirv_instruction *chain = role.kind == id_role::variable_part ? &definition[role.position] : nullptr;
            if (opcode == spv::OpAccessChain) {
                removed[i] = true;
            } else if (log == nullptr) { // unreachable: nothing it reads or writes matters
                removed[i] = true;
                if (opcode == spv::OpLoad)
                    replaced.set(instruction.result, generator.undefined_value(instruction.result_type));
            } else if (opcode == spv::OpLoad && chain == nullptr) {
                removed[i] = true;
                replaced.set(instruction.result, value_of(v));
            } else if (opcode == spv::OpLoad) {
                std::vector<uint32_t> operands{value_of(v)};
                literals(*chain, operands);
                instruction.opcode = spv::OpCompositeExtract;
                instruction.operands = std::move(operands);
            } else {
                uint32_t value = resolve(instruction.operands[1]);
                if (chain != nullptr) {
                    std::vector<uint32_t> operands{value, value_of(v)};
                    literals(*chain, operands);
                    instruction.opcode = spv::OpCompositeInsert;
                    instruction.result_type = variables[v].type;
                    instruction.result = value = generator.next_id++;
                    instruction.operands = std::move(operands);
                } else {
                    removed[i] = true;
                }
                current[v].push_back(value);
                log->push_back(v);
            }
        }
    };
    if (!flow.order.empty()) {
        struct visit {
            uint32_t block;
            size_t child;
            size_t logged; // size of the log when the block was entered
        };
        std::pmr::vector<uint32_t> log(memory);
        std::pmr::vector<visit> stack(memory);
        stack.push_back({flow.order[0], 0, 0});
        bool entering = true;
        while (!stack.empty()) {
            visit &top = stack.back();
            const uint32_t b = top.block;
            if (entering) {
                top.logged = log.size();
                for (const phi &node : phis[b]) {
                    current[node.variable].push_back(node.id);
                    log.push_back(node.variable);
                }
                rewrite_block(b, &log);
                for (uint32_t successor : flow.blocks[b].successors) {
                    const std::pmr::vector<uint32_t> &predecessors = flow.blocks[successor].predecessors;
                    const auto slot = static_cast<size_t>(
                        std::lower_bound(predecessors.begin(), predecessors.end(), b) - predecessors.begin());
                    for (phi &node : phis[successor]) {
                        node.values.resize(predecessors.size(), 0);
                        node.values[slot] = value_of(node.variable);
                    }
                }
            }
            if (top.child < flow.blocks[b].children.size()) {
                stack.push_back({flow.blocks[b].children[top.child++], 0, 0});
                entering = true;
                continue;
            }
            for (const size_t end = top.logged; log.size() > end; log.pop_back()) current[log.back()].pop_back();
            stack.pop_back();
            entering = false;
        }
    }
    for (uint32_t b = 0; b < flow.blocks.size(); ++b)
        if (!flow.reachable(b)) rewrite_block(b, nullptr);

    simplify_phis(flow, phis);
    rebuild(flow, phis);
    std::erase_if(body.variables, [&](const spirv_instruction &instruction) {
        const id_role role = roles.get(instruction.result);
        return instruction.opcode == spv::OpVariable && role.kind == id_role::variable &&
               variables[role.index].promoted;
    });
}

// A phi whose values are all one value (or itself) is that value; a phi nothing reads goes.
// Values from predecessors never reached are undefined.
void local_value_pass::simplify_phis(const control_flow &flow, std::pmr::vector<std::pmr::vector<phi>> &phis)
{
    std::pmr::vector<phi *> pending(memory);
    size_t phis_left = 0;
    for (uint32_t b = 0; b < flow.blocks.size(); ++b) {
        for (phi &node : phis[b]) {
            ++phis_left;
            node.values.resize(flow.blocks[b].predecessors.size(), 0);
            for (uint32_t &value : node.values)
                if (value == 0) value = generator.undefined_value(variables[node.variable].type);
            phi_of.set(node.id, &node);
            pending.push_back(&node);
        }
    }
    for (phi *node : pending)
        for (uint32_t value : node->values)
            if (phi *taken = phi_of.get(value)) taken->users.push_back(node);
    while (!pending.empty()) {
        phi *node = pending.back();
        pending.pop_back();
        if (node->removed) continue;
        uint32_t same = 0;
        bool trivial = true;
        for (uint32_t value : node->values) {
            const uint32_t v = resolve(value);
            if (v == node->id || v == same) continue;
            trivial = same == 0;
            if (!trivial) break;
            same = v;
        }
        if (!trivial) continue;
        node->removed = true;
        --phis_left;
        if (same == 0) same = generator.undefined_value(variables[node->variable].type);
        replaced.set(node->id, same);
        pending.insert(pending.end(), node->users.begin(), node->users.end());
        if (phi *taken = phi_of.get(same))
            taken->users.insert(taken->users.end(), node->users.begin(), node->users.end());
    }

    if (phis_left == 0) // nothing left to keep or drop
        return;
    std::pmr::vector<phi *> live(memory);
    const auto mark_live = [&](uint32_t id) {
        phi *node = phi_of.get(resolve(id));
        if (node != nullptr && !node->removed && !node->live) {
            node->live = true;
            live.push_back(node);
        }
    };
    for (size_t i = 0; i < definition.size(); ++i) {
        if (removed[i]) continue;
        const spirv_instruction &instruction = definition[i];
        for (size_t k = 0; k < instruction.operands.size(); ++k)
            if (operand_is_id(instruction, k)) mark_live(instruction.operands[k]);
    }
    while (!live.empty()) {
        const phi *node = live.back();
        live.pop_back();
        for (uint32_t value : node->values) mark_live(value);
    }
}

// The definition again: each block's live phis after its label, every id renamed.
void local_value_pass::rebuild(const control_flow &flow, std::pmr::vector<std::pmr::vector<phi>> &phis)
{
    spirv_instructions rewritten;
    rewritten.reserve(definition.size());
    uint32_t block = 0;
    for (size_t i = 0; i < definition.size(); ++i) {
        if (removed[i]) continue;
        spirv_instruction &instruction = definition[i];
        for (size_t k = 0; k < instruction.operands.size(); ++k)
            if (operand_is_id(instruction, k)) instruction.operands[k] = resolve(instruction.operands[k]);
        rewritten.push_back(std::move(instruction));
        if (rewritten.back().opcode != spv::OpLabel) continue;
        const std::pmr::vector<uint32_t> &predecessors = flow.blocks[block].predecessors;
        for (const phi &node : phis[block]) {
            if (!node.live) continue;
            spirv_instruction &merged = rewritten.emplace_back();
            merged.opcode = spv::OpPhi;
            merged.result_type = variables[node.variable].type;
            merged.result = node.id;
            merged.operands.reserve(node.values.size() * 2);
            for (size_t p = 0; p < predecessors.size(); ++p) {
                merged.operands.push_back(resolve(node.values[p]));
                merged.operands.push_back(definition[flow.blocks[predecessors[p]].label].result);
            }
        }
        ++block;
    }
    definition = std::move(rewritten);
}

// Parameters taken by value change the function's type; callers learn which they are.
void local_value_pass::retype_parameters()
{
    std::vector<bool> &by_value = generator.value_parameters[first_id];
    std::vector<uint32_t> signature;
    spirv_instruction *function = nullptr;
    for (spirv_instruction &instruction : body.declaration) {
        if (instruction.opcode == spv::OpFunction) {
            function = &instruction;
            signature.push_back(instruction.result_type);
        } else if (instruction.opcode == spv::OpFunctionParameter) {
            const id_role role = roles.get(instruction.result);
            const bool value = role.kind == id_role::parameter && parameters[role.index].by_value;
            if (value) instruction.result_type = parameters[role.index].type;
            by_value.push_back(value);
            signature.push_back(instruction.result_type);
        }
    }
    if (function != nullptr) function->operands[1] = generator.function_type_of(std::move(signature));
}

void codegen_spirv::promote_local_values(spirv_function_body &body)
{
    index_definitions();
    // The pass makes many small lists: they come from one buffer, kept for the next function.
    constexpr size_t buffer_size = size_t{1} << 18;
    if (!value_pass_memory) value_pass_memory = std::make_unique_for_overwrite<std::byte[]>(buffer_size);
    std::pmr::monotonic_buffer_resource memory(value_pass_memory.get(), buffer_size);
    local_value_pass pass(*this, body, &memory);
    if (!pass.find_candidates()) return;
    pass.strike_off_uses_of_memory();
    if (std::none_of(pass.variables.begin(), pass.variables.end(), [](const auto &v) { return v.promoted; }) &&
        std::none_of(pass.parameters.begin(), pass.parameters.end(), [](const auto &p) { return p.by_value; })) {
        if (!pass.parameters.empty()) pass.retype_parameters();
        return;
    }
    pass.take_parameters_by_value();
    pass.promote_variables(control_flow(body.definition, pass.first_id, &memory));
    if (!pass.parameters.empty()) pass.retype_parameters();
}

uint32_t codegen_spirv::undefined_value(uint32_t type)
{
    const auto found = undefined_values.find(type);
    if (found != undefined_values.end()) return found->second;
    const uint32_t id = add_instruction(type_section, spv::OpUndef, type).result;
    undefined_values.emplace(type, id);
    return id;
}

uint32_t codegen_spirv::value_type_of(uint32_t pointer_type) const
{
    const spirv_instruction *pointer = definition_of(pointer_type);
    return pointer != nullptr && pointer->opcode == spv::OpTypePointer ? pointer->operands[1] : 0;
}

// The literal of an integer constant, or none for any other id.
uint32_t codegen_spirv::constant_literal(uint32_t id) const
{
    const spirv_instruction *constant = definition_of(id);
    return constant != nullptr && constant->opcode == spv::OpConstant ? constant->operands[0] : none;
}

} // namespace fxlang
