#include <algorithm>
#include <unordered_map>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

// Mesa's SPIR-V reader (lavapipe, radv, anv) remembers which matrix values come from a
// transpose, and multiplies two such matrices as the transpose of the swapped product; it takes
// the sizes of that product from the unswapped operands, so a product whose result is not
// square reads past the columns it has and the driver crashes while building the pipeline.
// The left operand of such a product is rebuilt from its columns, which the reader sees as a
// plain matrix; it then multiplies as it does any matrix by a transposed one, term by term in
// the order the swapped product would have used.

namespace {

// Whether a matrix type has as many columns as its columns have components.
bool square_matrix(const spirv_instruction *matrix, const spirv_instruction *column)
{
    return matrix != nullptr && column != nullptr && matrix->opcode == spv::OpTypeMatrix &&
           column->opcode == spv::OpTypeVector && matrix->operands[1] == column->operands[1];
}

} // namespace

void codegen_spirv::rebuild_transposed_products(spirv_function_body &body)
{
    spirv_instructions &definition = body.definition;
    if (std::none_of(definition.begin(), definition.end(),
                     [](const spirv_instruction &instruction) { return instruction.opcode == spv::OpTranspose; }))
        return;
    index_definitions();
    // The values the reader holds as transposes, with their types. A transpose of one of them
    // gives back the value it came from, which is plain; a product of two is the transpose of
    // the swapped product.
    std::unordered_map<uint32_t, uint32_t> transposed;
    spirv_instructions rewritten;
    rewritten.reserve(definition.size());
    for (spirv_instruction &instruction : definition) {
        if (instruction.opcode == spv::OpTranspose) {
            if (transposed.count(instruction.operands[0]) == 0)
                transposed.emplace(instruction.result, instruction.result_type);
        } else if (instruction.opcode == spv::OpMatrixTimesMatrix) {
            const auto left = transposed.find(instruction.operands[0]);
            if (left != transposed.end() && transposed.count(instruction.operands[1]) != 0) {
                const spirv_instruction *result_type = definition_of(instruction.result_type);
                if (square_matrix(result_type, definition_of(result_type->operands[0]))) {
                    transposed.emplace(instruction.result, instruction.result_type);
                } else {
                    const spirv_instruction *matrix = definition_of(left->second);
                    spirv_instruction plain;
                    plain.opcode = spv::OpCompositeConstruct;
                    plain.result_type = left->second;
                    for (uint32_t column = 0; column < matrix->operands[1]; ++column) {
                        spirv_instruction &extract = rewritten.emplace_back();
                        extract.opcode = spv::OpCompositeExtract;
                        extract.result_type = matrix->operands[0];
                        extract.result = next_id++;
                        extract.add_word(instruction.operands[0]).add_word(column);
                        plain.add_word(extract.result);
                    }
                    plain.result = next_id++;
                    instruction.operands[0] = plain.result;
                    rewritten.push_back(std::move(plain));
                }
            }
        }
        rewritten.push_back(std::move(instruction));
    }
    definition = std::move(rewritten);
}

} // namespace fxlang
