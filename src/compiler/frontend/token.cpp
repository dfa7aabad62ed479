/*
 * Builds three maps during start-up: token kind to name, word to keyword kind, and directive name
 * to directive kind. The first two both take their keyword texts from keyword_spelling, so they
 * agree on them, while aliases and reserved words feed the word map alone. Keywords and directives
 * get their kind from their position in a table, so the order here and the numbering of token_kind
 * must change together.
 */
#include "compiler/frontend/token.hpp"

#include <iterator>

namespace fxlang {
namespace {

// Read in both directions: fixed_names from kind to spelling, keyword_aliases from spelling to
// kind, where several spellings may share one kind.
struct kind_spelling {
  token_kind kind;
  const char* spelling;
};

// The ranges join without gaps: 31 words from 288 end at 318, 7 families of 13 shapes fill the 91
// kinds from 319 to 409, and 12 words from 410 end at 421. A kind added in between moves all later
// ones, so these limits and the literal 410 move with it.
constexpr uint32_t first_keyword = 288;
constexpr uint32_t first_numeric_type = 319;
constexpr uint32_t last_keyword = 421;

// Kinds 288-318 and 410-421 in kind order; the numeric type names 319-409 are built from
// their families and shapes.
constexpr const char* word_spellings_288[] = {
    "namespace", "struct", "technique", "pass",          "for",      "while",           "do",     "if",
    "else",      "switch", "case",      "default",       "break",    "continue",        "return", "discard",
    "extern",    "static", "uniform",   "volatile",      "precise",  "groupshared",     "in",     "out",
    "inout",     "const",  "linear",    "noperspective", "centroid", "nointerpolation", "void"};
constexpr const char* word_spellings_410[] = {"vector",    "matrix",    "string",    "texture1D",
                                              "texture2D", "texture3D", "sampler1D", "sampler2D",
                                              "sampler3D", "storage1D", "storage2D", "storage3D"};
constexpr const char* numeric_families[] = {"bool", "int", "min16int", "uint", "min16uint", "float", "min16float"};
// The empty shape is the scalar, so each family starts with its bare name: bool at 319, int at
// 332.
constexpr const char* numeric_shapes[] = {"",    "2",   "3",   "4",   "2x2", "2x3", "2x4",
                                          "3x2", "3x3", "3x4", "4x2", "4x3", "4x4"};

// Names that cannot be worked out from the kind's number. Some describe a class of tokens instead
// of giving source text, and the two integer literal kinds share one description.
constexpr kind_spelling fixed_names[] = {
    {token_kind::end_of_file, "end of file"},
    {token_kind::exclaim_equal, "!="},
    {token_kind::percent_equal, "%="},
    {token_kind::ampersand_ampersand, "&&"},
    {token_kind::ampersand_equal, "&="},
    {token_kind::star_equal, "*="},
    {token_kind::plus_plus, "++"},
    {token_kind::plus_equal, "+="},
    {token_kind::minus_minus, "--"},
    {token_kind::minus_equal, "-="},
    {token_kind::arrow, "->"},
    {token_kind::ellipsis, "..."},
    {token_kind::slash_equal, "/="},
    {token_kind::colon_colon, "::"},
    {token_kind::less_less_equal, "<<="},
    {token_kind::less_less, "<<"},
    {token_kind::less_equal, "<="},
    {token_kind::equal_equal, "=="},
    {token_kind::greater_greater_equal, ">>="},
    {token_kind::greater_greater, ">>"},
    {token_kind::greater_equal, ">="},
    {token_kind::caret_equal, "^="},
    {token_kind::pipe_equal, "|="},
    {token_kind::pipe_pipe, "||"},
    {token_kind::reserved, "reserved word"},
    {token_kind::identifier, "identifier"},
    {token_kind::true_literal, "true"},
    {token_kind::false_literal, "false"},
    {token_kind::int_literal, "integral literal"},
    {token_kind::uint_literal, "integral literal"},
    {token_kind::float_literal, "floating point literal"},
    {token_kind::string_literal, "string literal"},
    {token_kind::pragma_operator, "_Pragma"},
};

// A one-character token has its character code as its kind, so '+' is 43. Only the characters
// listed here get a name that way.
constexpr char punctuators[] = "!#$%&()*+,-./:;<=>?@[\\]^{|}~";

// An alias a row and the reserved words packed, which the formatter would lay out the other way round.
// clang-format off
constexpr kind_spelling keyword_aliases[] = {
    {token_kind::true_literal, "true"},
    {token_kind::false_literal, "false"},
    {token_kind::pragma_operator, "_Pragma"},
    {token_kind::true_literal, "TRUE"},
    {token_kind::false_literal, "FALSE"},
    {token_kind::bool2, "bool2x1"},
    {token_kind::bool3, "bool3x1"},
    {token_kind::bool4, "bool4x1"},
    {token_kind::int2, "int2x1"},
    {token_kind::int3, "int3x1"},
    {token_kind::int4, "int4x1"},
    {token_kind::uint2, "uint2x1"},
    {token_kind::uint3, "uint3x1"},
    {token_kind::uint4, "uint4x1"},
    {token_kind::float2, "float2x1"},
    {token_kind::float3, "float3x1"},
    {token_kind::float4, "float4x1"},
    {token_kind::uint, "dword"},
    {token_kind::uint2, "dword2"},
    {token_kind::uint3, "dword3"},
    {token_kind::uint4, "dword4"},
    {token_kind::uint2, "dword2x1"},
    {token_kind::uint2x2, "dword2x2"},
    {token_kind::uint2x3, "dword2x3"},
    {token_kind::uint2x4, "dword2x4"},
    {token_kind::uint3, "dword3x1"},
    {token_kind::uint3x2, "dword3x2"},
    {token_kind::uint3x3, "dword3x3"},
    {token_kind::uint3x4, "dword3x4"},
    {token_kind::uint4, "dword4x1"},
    {token_kind::uint4x2, "dword4x2"},
    {token_kind::uint4x3, "dword4x3"},
    {token_kind::uint4x4, "dword4x4"},
    {token_kind::texture2D, "texture"},
    {token_kind::sampler2D, "sampler"},
    {token_kind::storage2D, "storage"},
};

// Words match by exact case: Texture2D is reserved, while texture2D is a type keyword. They all
// get the one kind reserved, so the kind does not tell which word was read.
constexpr const char* reserved_words[] = {
    "asm", "asm_fragment", "auto", "cast", "catch", "char", "class", "column_major", "compile",
    "const_cast", "delete", "double", "dynamic_cast", "enum", "explicit", "external", "foreach",
    "friend", "globallycoherent", "goto", "half", "half2", "half2x1", "half2x2", "half2x3",
    "half2x4", "half3", "half3x1", "half3x2", "half3x3", "half3x4", "half4", "half4x1",
    "half4x2", "half4x3", "half4x4", "inline", "interface", "long", "mutable", "new",
    "noinline", "operator", "packed", "packoffset", "private", "protected", "public",
    "register", "reinterpret_cast", "restrict", "row_major", "sample", "sampler1DArray",
    "sampler2DArray", "sampler2DMS", "sampler2DMSArray", "sampler_state", "samplerCube",
    "samplerCubeArray", "samplerCUBE", "samplerRect", "samplerRECT", "SamplerState", "shared",
    "short", "signed", "sizeof", "snorm", "static_cast", "template", "Texture1D",
    "Texture1DArray", "Texture2D", "Texture2DArray", "Texture2DMS", "Texture2DMSArray",
    "Texture3D", "textureCUBE", "TextureCube", "TextureCubeArray", "textureRECT", "this", "try",
    "typedef", "union", "unorm", "unsigned", "using", "virtual"};
// clang-format on

constexpr const char* directive_names[] = {"define", "undef", "if",    "ifdef",   "ifndef", "else",
                                           "elif",   "endif", "error", "warning", "pragma", "include"};

// Spelling of every keyword and type-name kind 288-421.
std::string keyword_spelling(uint32_t kind)
{
  // The kind must lie in 288 to 421. Nothing checks it, and below 288 the unsigned subtraction
  // would wrap and index outside the table.
  if (kind < first_numeric_type) return word_spellings_288[kind - first_keyword];
  if (kind >= 410) return word_spellings_410[kind - 410];
  // Each family takes 13 kinds in a row, so the quotient picks the family and the remainder the
  // shape: kind 388 gives index 69, where 69 / 13 = 5 is float and 69 % 13 = 4 is 2x2, hence
  // float2x2.
  const uint32_t index = kind - first_numeric_type;
  const size_t shapes = std::size(numeric_shapes);
  return std::string(numeric_families[index / shapes]) + numeric_shapes[index % shapes];
}

std::unordered_map<token_kind, std::string> build_token_kind_names()
{
  std::unordered_map<token_kind, std::string> names;
  // emplace leaves an existing entry alone, so for a kind named twice the fixed name wins over
  // those added below.
  for (const kind_spelling& entry : fixed_names) names.emplace(entry.kind, entry.spelling);
  for (const char* c = punctuators; *c != '\0'; ++c)
    names.emplace(static_cast<token_kind>(static_cast<unsigned char>(*c)), std::string(1, *c));
  for (uint32_t kind = first_keyword; kind <= last_keyword; ++kind)
    names.emplace(static_cast<token_kind>(kind), keyword_spelling(kind));
  return names;
}

std::unordered_map<std::string, token_kind> build_keyword_kinds()
{
  std::unordered_map<std::string, token_kind> keywords;
  for (uint32_t kind = first_keyword; kind <= last_keyword; ++kind)
    keywords.emplace(keyword_spelling(kind), static_cast<token_kind>(kind));
  // true, false and _Pragma are not among the spellings of the keyword range, so they become
  // keywords here. An alias loses its own spelling: dword2x1 gives the kind uint2, whose name is
  // "uint2".
  for (const kind_spelling& entry : keyword_aliases) keywords.emplace(entry.spelling, entry.kind);
  for (const char* word : reserved_words) keywords.emplace(word, token_kind::reserved);
  return keywords;
}

std::unordered_map<std::string, token_kind> build_directive_kinds()
{
  std::unordered_map<std::string, token_kind> directives;
  // Counts up in table order: define gets hash_define, undef the next kind and include the one 11
  // above. The map is separate from the keywords because "if" and "else" appear in both with
  // different kinds.
  uint32_t kind = static_cast<uint32_t>(token_kind::hash_define);
  for (const char* name : directive_names) directives.emplace(name, static_cast<token_kind>(kind++));
  return directives;
}

}  // namespace

// Filled by dynamic initialisation from constexpr tables that are ready before it. Static objects
// in other source files cannot rely on these maps while they are being initialised themselves, as
// the order between files is not fixed.
const std::unordered_map<token_kind, std::string> token_kind_names = build_token_kind_names();
const std::unordered_map<std::string, token_kind> keyword_kinds = build_keyword_kinds();
const std::unordered_map<std::string, token_kind> directive_kinds = build_directive_kinds();

std::string token_kind_name(token_kind kind)
{
  // A const map has no operator[], and find also lets a kind without an entry come back as
  // "unknown".
  const auto found = token_kind_names.find(kind);
  return found == token_kind_names.end() ? std::string("unknown") : found->second;
}

}  // namespace fxlang
