/*
 * Shrinks a program for as long as the caller's predicate answers true, trying one small change at
 * a time. Each pass copies the best program so far, edits the copy and hands it to accept, which
 * keeps it as the new best or drops it. Whole functions and globals go first, then statements,
 * then blocks are unwrapped and expressions simplified; run repeats this until a full round
 * changes nothing. Statements and expressions are addressed by their position in a fixed walk, so
 * counting and editing must use the same walk.
 */
#include "program_reducer.hpp"

#include <cstddef>
#include <cstdint>

namespace differential {

namespace {

// Visits every statement list of the program, nested blocks after their statement.
void for_each_block(shader_program &program, const std::function<void(std::vector<statement> &)> &visit) {
    const std::function<void(std::vector<statement> &)> walk = [&](std::vector<statement> &block) {
        // The loop takes its iterators only after visit returns, so a visitor may erase or insert
        // statements in the block it is given.
        visit(block);
        for (statement &line : block)
            for (std::vector<statement> &inner : line.blocks)
                walk(inner);
    };
    for (function_definition &function : program.functions)
        walk(function.body);
    walk(program.main_body);
}

// Visits every expression, operands after the expression that holds them.
void for_each_expression(shader_program &program, const std::function<void(expression &)> &visit) {
    const std::function<void(expression &)> walk = [&](expression &value) {
        visit(value);
        for (expression &operand : value.operands)
            walk(operand);
    };
    for_each_block(program, [&](std::vector<statement> &block) {
        for (statement &line : block)
            for (expression &value : line.expressions)
                walk(value);
    });
}

size_t statement_count(shader_program &program) {
    size_t count = 0;
    for_each_block(program, [&](std::vector<statement> &block) { count += block.size(); });
    return count;
}

size_t expression_count(shader_program &program) {
    size_t count = 0;
    for_each_expression(program, [&](expression &) { ++count; });
    return count;
}

// Applies the edit to the statement at position index, counted over the whole program.
template <typename Edit> bool edit_statement(shader_program &program, size_t index, Edit edit) {
    // Numbers run block by block. If the program is just a main body of three statements, the
    // first holding a block of two, the body is 0 to 2 and the inner block 3 to 4. Index 4 skips
    // the body, since 4 >= 3, and edits position 1 of the inner block. An index past the end gives
    // false.
    size_t at = 0;
    bool done = false;
    for_each_block(program, [&](std::vector<statement> &block) {
        if (done || index >= at + block.size()) {
            at += block.size();
            return;
        }
        done = edit(block, index - at);
        at += block.size();
        // Needed when edit refuses and done stays false: after a refusal at index 1 of a
        // three-statement block, the next block could be handed 1 - 3, which wraps round to a huge
        // position.
        index = SIZE_MAX;
    });
    return done;
}

class reducer {
public:
    reducer(const shader_program &program, const std::function<bool(const shader_program &)> &still_fails)
        : best_(program), still_fails_(still_fails) {}

    shader_program run() {
        // Comes to an end because an accepted change leaves fewer functions, globals, statements
        // or expressions, or turns one more expression into its zero.
        for (bool progress = true; progress;) {
            progress = false;
            // The call stands left of || so that it runs even when progress is already true.
            progress = remove_functions() || progress;
            progress = remove_globals() || progress;
            progress = remove_statements() || progress;
            progress = flatten_statements() || progress;
            progress = simplify_expressions() || progress;
        }
        return best_;
    }

private:
    // The only place where best_ changes. Validity is not checked here, for example whether a
    // removed function is still called, so the predicate must answer false for programs that no
    // longer count.
    bool accept(const shader_program &candidate) {
        if (!still_fails_(candidate))
            return false;
        best_ = candidate;
        return true;
    }

    bool remove_functions() {
        bool progress = false;
        // Going down, an accepted erase leaves the indexes still to be tried unchanged.
        for (size_t i = best_.functions.size(); i-- > 0;) {
            shader_program candidate = best_;
            candidate.functions.erase(candidate.functions.begin() + std::ptrdiff_t(i));
            progress = accept(candidate) || progress;
        }
        return progress;
    }

    bool remove_globals() {
        bool progress = false;
        for (size_t i = best_.globals.size(); i-- > 0;) {
            shader_program candidate = best_;
            candidate.globals.erase(candidate.globals.begin() + std::ptrdiff_t(i));
            progress = accept(candidate) || progress;
        }
        return progress;
    }

    bool remove_statements() {
        bool progress = false;
        // Statements inside a block have higher numbers than the one that holds them, so inner
        // statements are tried before it.
        for (size_t i = statement_count(best_); i-- > 0;) {
            shader_program candidate = best_;
            const bool removed = edit_statement(candidate, i, [](std::vector<statement> &block, size_t at) {
                // Guards only the statement itself; it still goes when a removable statement
                // around it is removed.
                if (!block[at].removable)
                    return false;
                block.erase(block.begin() + std::ptrdiff_t(at));
                return true;
            });
            if (removed)
                progress = accept(candidate) || progress;
        }
        return progress;
    }

    // A statement with blocks is replaced by the statements of one of them.
    bool flatten_statements() {
        bool progress = false;
        for (size_t i = statement_count(best_); i-- > 0;) {
            for (size_t b = 0; b < 3; ++b) {
                shader_program candidate = best_;
                const bool flattened = edit_statement(candidate, i, [&](std::vector<statement> &block, size_t at) {
                    if (!block[at].removable || b >= block[at].blocks.size())
                        return false;
                    // Copied first, because the erase destroys the statement that owns this block.
                    const std::vector<statement> inner = block[at].blocks[b];
                    block.erase(block.begin() + std::ptrdiff_t(at));
                    block.insert(block.begin() + std::ptrdiff_t(at), inner.begin(), inner.end());
                    return true;
                });
                if (flattened && accept(candidate)) {
                    progress = true;
                    // Position i now belongs to other statements, so the remaining values of b no
                    // longer apply.
                    break;
                }
            }
        }
        return progress;
    }

    bool simplify_expressions() {
        bool progress = false;
        // The count is taken anew each time because accepted replacements shrink it. Outer
        // expressions come first, so one zero can drop a whole tree of operands.
        for (size_t i = 0; i < expression_count(best_); ++i) {
            progress = replace_expression(i, [](const expression &value, std::vector<expression> &out) {
                           // Skipping what is already zero matters: otherwise the same program
                           // would be accepted again and run would never end.
                           if (value.keep || !value.type.numeric() || value.pattern == zero_text(value.type))
                               return;
                           expression zero;
                           zero.pattern = zero_text(value.type);
                           zero.type = value.type;
                           out.push_back(zero);
                       }) || progress;
            progress = replace_expression(i, [](const expression &value, std::vector<expression> &out) {
                           // Puts an operand of the same type in place of the whole expression.
                           // Floating values are left out, so this pass can only turn them into
                           // zero.
                           if (value.keep || value.type.base == scalar::floating)
                               return;
                           for (const expression &operand : value.operands)
                               if (operand.type == value.type)
                                   out.push_back(operand);
                       }) || progress;
        }
        return progress;
    }

    // Tries each replacement that propose gives for the expression at position index.
    template <typename Propose> bool replace_expression(size_t index, Propose propose) {
        std::vector<expression> replacements;
        {
            shader_program copy = best_;
            size_t at = 0;
            for_each_expression(copy, [&](expression &value) {
                if (at++ == index)
                    propose(value, replacements);
            });
        }
        for (const expression &replacement : replacements) {
            shader_program candidate = best_;
            size_t at = 0;
            for_each_expression(candidate, [&](expression &value) {
                if (at++ == index)
                    value = replacement;
            });
            // The other replacements were built from the expression just replaced, so the first
            // success ends the search.
            if (accept(candidate))
                return true;
        }
        return false;
    }

    shader_program best_;
    // Held by reference, so the predicate must outlive the reducer.
    const std::function<bool(const shader_program &)> &still_fails_;
};

} // namespace

shader_program reduce_program(const shader_program &program,
                              const std::function<bool(const shader_program &)> &still_fails) {
    // The input itself is never tested; if no candidate is accepted, it comes back unchanged.
    return reducer(program, still_fails).run();
}

} // namespace differential
