#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/fx_module.hpp"
#include "compiler/frontend/expression.hpp"
#include "compiler/frontend/lexer.hpp"
#include "compiler/frontend/parser_messages.hpp"
#include "compiler/frontend/symbol_table.hpp"
#include "compiler/frontend/token.hpp"
#include "compiler/frontend/types.hpp"

namespace fxlang {

class codegen;

// Recursive-descent parser and type checker of the effect language with one token of
// look-ahead. It builds no syntax tree: while it reads, it checks names and types against
// its symbol table and drives the code generator one operation at a time. Nothing throws;
// every problem becomes a line in `messages`.
class fx_parser : public fx_symbol_table {
 public:
  fx_parser() = default;
  fx_parser(const fx_parser&) = delete;
  fx_parser& operator=(const fx_parser&) = delete;

  // Entry and top level.
  bool parse_effect(std::string text, codegen* target);
  bool read_top_level(bool& status);

  // Token stream.
  void advance();
  bool accept(token_kind kind);
  bool accept(char c);
  bool require(token_kind kind);
  bool require(char c);
  // Takes the ',' before a list's next item; when neither it nor the `end` that could close
  // the list instead stands next, names both as expected.
  bool require_separator(char end);
  void consume_until(token_kind kind);
  void consume_until(char c);
  void save_position();
  void restore_position();

  // Messages.
  void report_error(const source_position& position, uint32_t code, std::string_view message);
  void report_warning(const source_position& position, uint32_t code, std::string_view message);
  // Reports one message of the parser's table, as an error or a warning as the table says.
  void report(const source_position& position, parser_message id, std::initializer_list<std::string_view> args = {});

  // Expressions.
  bool read_expression(fx_expression& expression);
  bool read_assignment(fx_expression& expression);
  bool read_binary(fx_expression& expression, uint32_t least_precedence = 0);
  bool read_unary(fx_expression& expression);

  // Statements.
  bool read_statement(bool scoped);
  bool read_block(bool scoped);

  // Functions and structs.
  bool read_function(fx_type return_type, std::string name, uint32_t shader_stage, const int32_t num_threads[3]);
  bool read_struct();

  // Type names and qualifiers.
  // The symbol comes with the scope it was declared in (unknown names: kind none, id 0).
  bool read_qualified_name(std::string& name, scoped_symbol& symbol);
  bool read_type_class(fx_type& type);
  bool read_qualifiers(fx_type& type);
  bool read_full_type(fx_type& type);

  // Variables, annotations and array sizes.
  bool read_variable(fx_type& type, std::string name, bool global);
  bool read_annotations(std::vector<fx_annotation>& annotations);
  bool read_array_size(fx_type& type);

  // Techniques and passes.
  bool read_technique();
  bool read_pass(fx_pass& pass);

  std::string messages;
  std::unique_ptr<fx_lexer> lexer;
  codegen* generator = nullptr;
  fx_token current;
  fx_token next;
  fx_token saved;
  // Where the lexer stood right after `saved` was read, so that a rewind also puts back
  // line, column and file name and later messages point at the right place.
  source_position saved_lexer_position;
  std::vector<uint32_t> break_targets;
  std::vector<uint32_t> continue_targets;
  // Levels of expressions, statements and namespaces the readers stand in.
  uint32_t nesting_depth = 0;
  // The element type of the array that an initializer list about to be read initializes
  // (void when none): each item converts to it on its own.
  fx_type list_element_type;
  // Definitions made so far by unique name: overloads share one, and a pass that names
  // such a function cannot tell which it means.
  std::unordered_map<std::string, uint32_t> definitions_by_unique_name;

 private:
  // Counts one level of nesting while it lives. Effects come from downloaded packages, so
  // input nested deeper than any real effect is refused before the recursive readers run
  // out of stack: past the limit the error is reported and `entered()` is false.
  class nesting_guard {
   public:
    explicit nesting_guard(fx_parser& parser);
    ~nesting_guard() { --parser_.nesting_depth; }
    nesting_guard(const nesting_guard&) = delete;
    nesting_guard& operator=(const nesting_guard&) = delete;
    bool entered() const { return entered_; }

   private:
    fx_parser& parser_;
    bool entered_;
  };

  // Helpers of the top level.
  bool read_pragma();
  bool read_namespace(bool& status);
  bool read_declaration(bool& status);

  // Helpers of the annotation reader.
  bool read_annotation(std::vector<fx_annotation>& annotations, bool& ok);

  // Helpers of the expression readers.
  bool read_conditional(fx_expression& condition, bool precise);
  bool read_prefix(fx_expression& expression, const source_position& start);
  bool read_parenthesis(fx_expression& expression, const source_position& start, bool& was_cast);
  bool read_initializer_list(fx_expression& expression, const source_position& start, bool precise);
  void read_literal(fx_expression& expression, const source_position& start);
  bool read_constructor(fx_expression& expression, const fx_type& type, const source_position& start, bool precise);
  bool read_identifier(fx_expression& expression, const source_position& start, bool precise);
  void note_object_use(const scoped_symbol& symbol);
  bool read_call(fx_expression& expression, const std::string& name, const scoped_symbol& symbol,
                 const source_position& start, bool precise);
  bool pass_arguments(const std::vector<fx_expression>& arguments, const fx_symbol& callee, const std::string& name,
                      const source_position& start, std::vector<fx_expression>& parameters);
  bool read_postfix(fx_expression& expression);
  bool read_postfix_step(fx_expression& expression, const source_position& position);
  // Adds or subtracts one (++ or --) in the variable; returns the value before the change,
  // which stays usable after the store when keep_old is set.
  uint32_t step_in_place(const fx_expression& variable, token_kind op, const source_position& position, bool keep_old);
  // value op operand, the result in value's type; operand comes in the arithmetic type.
  uint32_t combine_in_type(const source_position& position, token_kind op, const fx_type& type, uint32_t value,
                           uint32_t operand);
  uint32_t convert_value(const source_position& position, uint32_t value, const fx_type& from, const fx_type& to);
  bool read_member(fx_expression& expression);
  bool read_vector_swizzle(fx_expression& expression, const std::string& name, const source_position& position);
  bool read_scalar_swizzle(fx_expression& expression, const std::string& name, const source_position& position);
  bool read_matrix_swizzle(fx_expression& expression, const std::string& name, const source_position& position);
  bool read_subscript(fx_expression& expression, const source_position& position);

  // Helpers of the statement readers.
  struct switch_state;
  void skip_rest_of_block();
  bool read_statement_attributes(uint32_t& loop_flags, uint32_t& selection_flags);
  bool read_condition(uint32_t& value, parser_message not_scalar);
  bool load_condition(fx_expression& condition, uint32_t& value, parser_message not_scalar);
  bool read_if(const source_position& keyword, uint32_t selection_flags);
  bool read_switch(const source_position& keyword, uint32_t selection_flags);
  bool read_switch_sections(switch_state& state);
  bool read_switch_label(switch_state& state);
  bool read_for(const source_position& keyword, uint32_t loop_flags);
  bool read_while(const source_position& keyword, uint32_t loop_flags);
  bool read_do(const source_position& keyword, uint32_t loop_flags);
  bool read_loop_body(uint32_t exit_block, uint32_t continue_block, bool scoped);
  bool read_jump(const source_position& keyword, bool is_break);
  bool read_return(const source_position& keyword);
  bool read_declarators(const fx_type& type);
  bool read_declaration_or_expression();
};

}  // namespace fxlang
