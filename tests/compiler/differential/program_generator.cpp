/*
 * Builds a random shader program from a seed, as trees of text patterns in which $ stands for an
 * operand and @ for a nested block. Structs, uniforms, constants and helper functions are made
 * before the entry point, whose statements draw on them. Each expression travels with facts about
 * its size, exactness and grain, and value_for redraws until a candidate keeps to the slot it is
 * meant for. scope_ lists the variables that can be named at the current point and shrinks again
 * when a block ends. The facts finally decide which output channels are marked exact.
 */
#include "program_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace differential {

namespace {

// The size of an integer about which nothing is known. It fits only a slot that is itself
// unbounded, such as the one exact_value uses for integers or that of a free integer variable.
constexpr double unbounded = std::numeric_limits<double>::infinity();
// Beyond this many units of its granularity a sum or product may round.
constexpr double exact_range = 4194304.0; // 2^22
// Floats stay below this size, so that rounding never grows past the comparison's tolerance.
constexpr double float_cap = 256.0;

// What is known of a value: whether a float is computed exactly, a bound of its size, and the
// power of two that every float value is a multiple of.
struct facts {
    // Integer and bool values keep this true, as their arithmetic does not round.
    bool exact = true;
    // An upper bound on the magnitude, with the sign left out: 5 covers -5 to 5.
    double size = 0;
    // A grain of 0.125 means the value is a whole number of eighths. As part of a slot, 0 accepts
    // any grain.
    double grain = 1;
};

// An expression together with what the generator may assume of its value; the facts never reach
// the program text.
struct generated {
    expression value;
    facts known;
};

struct variable {
    std::string name;
    value_type type;
    facts known;    // every value it can hold; stores must keep to it
    bool writable = true;
    // A free variable pays for this freedom with weak facts: a free float is not exact and a free
    // integer is unbounded, so readers cannot rely on more.
    bool free = false; // any store fits: compound assignments, out arguments
};

struct function_signature {
    std::string name;
    value_type result;   // rows 0: void
    facts returns;
    std::vector<variable> parameters;
    // Runs parallel to parameters, one entry for each.
    std::vector<int> directions; // 0 in, 1 out, 2 inout
};

// An inexact slot asks about size alone; an exact one also refuses rounded values and finer
// grains. Size 5 in eighths fits a slot of size 64 in sixteenths, since an eighth is two
// sixteenths, while a value in thirty-seconds does not. Comparing grains with >= is enough because
// they are powers of two.
bool fits(const facts &value, const facts &slot) {
    if (!slot.exact)
        return value.size <= slot.size;
    return value.exact && value.size <= slot.size && value.grain >= slot.grain;
}

// What holds of a value that may be either of two: the larger size, the finer grain, and exact
// only when both are. Size 5 in eighths joined with size 64 in halves gives size 64 in eighths.
facts join(const facts &a, const facts &b) {
    facts result;
    result.exact = a.exact && b.exact;
    result.size = std::max(a.size, b.size);
    result.grain = std::min(a.grain, b.grain);
    return result;
}

// A float result of size and grain: exact only while it stays in the exact range.
facts arithmetic(bool exact, double size, double grain) {
    facts result;
    result.size = size;
    result.grain = grain;
    // The quotient counts the grains the result can span. Size 69 in eighths is 552 grains and
    // stays exact; size 256 in units of 1/32768 is 8388608 grains and does not. A grain of 0 gives
    // infinity, or a NaN for size 0, and both fail the test.
    result.exact = exact && size / grain <= exact_range;
    return result;
}

std::string float_literal(double value) {
    char text[64];
    // Nine significant digits are enough to name a 32-bit float uniquely.
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string literal = text;
    // A whole number prints without a point, and 5 would be an int literal in the shader, so it
    // becomes 5.0.
    if (literal.find_first_of(".e") == std::string::npos)
        literal += ".0";
    return literal;
}

// Halves the grain until the value is a whole multiple of it, but not below 1/1024. For 0.375 it
// tries 1, 0.5 and 0.25, then stops at 0.125, of which the value is three. Zero keeps a grain of
// 1.
double grain_of(double value) {
    double grain = 1.0;
    while (grain > 1.0 / 1024 && std::floor(value / grain) != value / grain)
        grain /= 2;
    while (value != 0 && std::floor(value / (grain * 2)) == value / (grain * 2) && grain < 1.0)
        grain *= 2;
    return grain;
}

// Whether the expression reads anything but literals and static constants: a compiler may fold
// the rest.
bool reads_variables(const std::string &text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Names count only at the start of an identifier, so the u of 12u and the l inside float
        // are passed over.
        const bool starts = (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'));
        if (!starts)
            continue;
        // The entry point's position and the local of a struct's maker are the two names without a
        // number.
        if (text.compare(i, 3, "pos") == 0 || text.compare(i, 4, "made") == 0)
            return true;
        // These letters followed by a digit are the names this generator gives to locals, loop
        // counters, parameters, uniforms and helper functions. A new prefix for anything that is
        // not constant has to be added here; the K of static constants is left out on purpose,
        // since those can be folded.
        if (std::strchr("liaupf", text[i]) != nullptr && i + 1 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])))
            return true;
    }
    return false;
}

// Operands must come in the order of the $ marks and match them in number. The caller states the
// type, because nothing derives it from the text.
expression node(std::string pattern, value_type type, std::vector<expression> operands = {}) {
    expression value;
    value.pattern = std::move(pattern);
    value.type = type;
    value.operands = std::move(operands);
    return value;
}

// One object makes one program: run is meant for a fresh generator, since names, scope and
// counters carry over from step to step. Choices come from random_ alone, so adding, dropping or
// reordering a draw changes what follows it and makes a seed stand for another program.
class generator {
public:
    // The seed is also stored in the program, which thereby carries what is needed to make it
    // again.
    explicit generator(uint64_t seed) : random_(seed) { program_.seed = seed; }

    shader_program run();

private:
    // Chances.
    int below(int n) { return n <= 1 ? 0 : int(random_() % uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // Types.
    value_type numeric_type(bool matrices);
    value_type local_type();
    std::string name_of(const value_type &type) { return type_name(program_, type); }
    // A scalar's one literal, or the vector or matrix built from its components' literals.
    std::string literal_text(const value_type &type, const std::vector<std::string> &parts) {
        // A scalar has exactly one part and needs no constructor around it.
        if (type.single())
            return parts[0];
        std::string text = name_of(type) + "(";
        for (size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : ", ") + parts[i];
        return text + ")";
    }

    // Values.
    generated value_for(const value_type &type, int depth, const facts &slot);
    // The loose slot still limits the size to float_cap, for integers as well as floats. Callers
    // may therefore count on operands of at most 256, and an unbounded integer is refused and
    // drawn again.
    generated any_value(const value_type &type, int depth) { return value_for(type, depth, loose()); }
    generated exact_value(const value_type &type, int depth);
    generated attempt(const value_type &type, int depth, bool exact);
    generated literal(const value_type &type);
    generated float_literal_value(const value_type &type, int low, int high);
    bool read_variable(const value_type &type, bool exact, generated &out);
    generated float_value(const value_type &type, int depth, bool exact);
    generated integer_value(const value_type &type, int depth, bool exact);
    generated bool_value(const value_type &type, int depth);
    generated matrix_value(const value_type &type, int depth, bool exact);
    generated conversion(const value_type &type, int depth);
    generated component_pick(const value_type &type, int depth, bool exact);
    generated conditional(const value_type &type, int depth, bool exact);
    generated call(const value_type &type, int depth, bool exact);
    generated output_part(const variable &source);
    generated index_into(const generated &container, int depth);
    generated safe_index(uint32_t count, int depth);
    facts loose() const {
        // Size is the only demand here: with exact off, fits does not look at the grain.
        facts any;
        any.exact = false;
        any.size = float_cap;
        return any;
    }

    // Statements.
    std::vector<statement> block(int depth, int count);
    void add_statement(std::vector<statement> &out, int depth);
    statement declaration(int depth);
    bool assignment(statement &out, int depth);
    bool compound_assignment(statement &out, int depth);
    bool bool_compound_assignment(const variable &target, statement &out, int depth);
    value_type operand_type(const value_type &type);
    bool component_store(statement &out, int depth);
    statement if_statement(int depth);
    statement loop(int depth);
    statement switch_statement(int depth);
    bool call_statement(statement &out, int depth);
    std::vector<statement> scoped(const std::function<void(std::vector<statement> &)> &fill);

    // Declarations.
    void add_structs();
    void add_uniforms();
    void add_constants();
    void add_function();
    void add_main();

    // One counter serves all prefixes, so l0, i1 and l2 never clash and no local hides another.
    // reads_variables knows the prefixes in use.
    std::string fresh(const char *prefix) { return prefix + std::to_string(names_++); }
    const variable *pick_variable(const std::function<bool(const variable &)> &wanted);

    std::mt19937_64 random_;
    shader_program program_;
    // Innermost variables come last. Uniforms and constants stay at the bottom, while scoped and
    // add_function cut off what was added above them.
    std::vector<variable> scope_;
    // A function enters after its body is complete, so a body can call earlier functions but never
    // itself, and HLSL allows no recursion.
    std::vector<function_signature> functions_;
    // Indexed like program_.structs and its members. The facts of a struct variable say nothing
    // about its members, so reads look here, and the maker's parameters carry the same facts to
    // keep stores within them.
    std::vector<std::vector<facts>> member_facts_; // per struct, per member
    int names_ = 0;
    // Decides whether a break or continue may be written and whether another loop may open;
    // switch_statement sets it to zero for its cases.
    int loops_ = 0;            // loops around the statement being made
    // Counts how deep index expressions are nested, which keeps an index inside an index from
    // growing without end.
    int indexing_ = 0;         // run-time indexes being made around the value being made
    bool in_function_ = false; // making a helper function that returns a value
    bool in_main_ = false;     // making the entry point, which alone sees pos
    // Fixed before the body is made, because early returns and the last return must keep to the
    // same facts.
    facts function_returns_;
    value_type function_result_;
};

// ---------------------------------------------------------------------------------------------
// Types

value_type generator::numeric_type(bool matrices) {
    // Matrices, when asked for, take 12 of 100 draws and are always floating. Otherwise the base
    // is float in three of seven cases, int in two, uint and bool in one each, and 45 percent are
    // scalars.
    const int roll = below(100);
    if (matrices && roll < 12)
        return make_type(scalar::floating, uint8_t(2 + below(3)), uint8_t(2 + below(3)));
    const scalar bases[] = {scalar::floating, scalar::floating, scalar::floating, scalar::integer, scalar::integer,
                            scalar::unsigned_integer, scalar::boolean};
    return make_type(bases[below(7)], uint8_t(chance(45) ? 1 : 2 + below(3)));
}

// Locals are structs, arrays of two to four elements, or plain values. An array's element can be a
// matrix, but a struct is never made into an array here.
value_type generator::local_type() {
    if (!program_.structs.empty() && chance(12)) {
        value_type type;
        type.structure = int8_t(below(int(program_.structs.size())));
        return type;
    }
    value_type type = numeric_type(true);
    if (chance(12))
        type.length = uint8_t(2 + below(3));
    return type;
}

// ---------------------------------------------------------------------------------------------
// Values

generated generator::value_for(const value_type &type, int depth, const facts &slot) {
    // Facts are known only after a candidate is built, so a misfit is thrown away whole and drawn
    // again. Each retry is one level shallower, which tends to give smaller sizes and coarser
    // grains.
    for (int attempt_number = 0; attempt_number < 6; ++attempt_number) {
        generated candidate = attempt(type, depth, slot.exact);
        if (fits(candidate.known, slot))
            return candidate;
        depth = std::max(0, depth - 1);
    }
    // After six misfits a zero is used. Its default facts, exact with size 0 and grain 1, fit the
    // slots used here, so the function always returns something that can be stored.
    generated zero;
    zero.value = node(zero_text(type), type);
    return zero;
}

// For places where a rounding difference could change the outcome altogether, such as comparisons
// and floor. Grain 0 accepts any fineness, floats stay within float_cap, and integers may be of
// any size.
generated generator::exact_value(const value_type &type, int depth) {
    facts slot;
    slot.exact = true;
    slot.size = type.base == scalar::floating ? float_cap : unbounded;
    slot.grain = 0;
    return value_for(type, depth, slot);
}

// Makes one candidate with no promise that it fits. Matrices are asked about first, since their
// base is floating too. Arrays and structs are not handled here: declarations, copies and makers
// produce those.
generated generator::attempt(const value_type &type, int depth, bool exact) {
    if (type.matrix())
        return matrix_value(type, depth, exact);
    switch (type.base) {
    case scalar::floating: return float_value(type, depth, exact);
    case scalar::boolean: return bool_value(type, depth);
    default: return integer_value(type, depth, exact);
    }
}

// low and high count eighths, both ends included: -40 and 40 give -5.0 to 5.0. The size is the
// largest magnitude among the components and the grain the finest, so the facts hold for each
// component.
generated generator::float_literal_value(const value_type &type, int low, int high) {
    generated out;
    out.known.grain = 1;
    std::vector<std::string> parts;
    for (uint32_t i = 0; i < type.components(); ++i) {
        const double value = (low + below(high - low + 1)) / 8.0;
        out.known.size = std::max(out.known.size, std::fabs(value));
        out.known.grain = std::min(out.known.grain, grain_of(value));
        parts.push_back(float_literal(value));
    }
    out.value = node(literal_text(type, parts), type);
    return out;
}

// Integers run from -20 to 20 and unsigned ones from 0 to 40 with a u suffix. The text has no $
// marks, which lets add_constants paste the pattern straight into a declaration.
generated generator::literal(const value_type &type) {
    if (type.base == scalar::floating)
        return float_literal_value(type, -40, 40);
    generated out;
    std::vector<std::string> parts;
    for (uint32_t i = 0; i < type.components(); ++i) {
        if (type.base == scalar::boolean) {
            parts.push_back(chance(50) ? "true" : "false");
            out.known.size = 1;
        } else {
            const int value = type.base == scalar::integer ? below(41) - 20 : below(41);
            out.known.size = std::max(out.known.size, double(std::abs(value)));
            parts.push_back(std::to_string(value) + (type.base == scalar::unsigned_integer ? "u" : ""));
        }
    }
    out.value = node(literal_text(type, parts), type);
    return out;
}

// Gives null when nothing matches. The pointer leads into scope_, so it is good only until a
// variable is added or a block ends; making expressions does neither, which is why callers can
// hold it while they build operands.
const variable *generator::pick_variable(const std::function<bool(const variable &)> &wanted) {
    std::vector<const variable *> found;
    for (const variable &candidate : scope_)
        if (wanted(candidate))
            found.push_back(&candidate);
    return found.empty() ? nullptr : found[size_t(below(int(found.size())))];
}

// A variable of the type, or a part of one: a vector's components, an array's element, a
// struct's member, a matrix's row.
bool generator::read_variable(const value_type &type, bool exact, generated &out) {
    // An inexact variable is turned down at once when an exact value is wanted, rather than after
    // the whole expression is built.
    const auto usable = [&](const facts &known) { return !exact || known.exact; };
    // Even when a whole variable exists, it is taken in 60 percent of cases, so that parts of
    // variables get read as well.
    if (const variable *whole = pick_variable([&](const variable &v) { return v.type == type && usable(v.known); });
        whole != nullptr && chance(60)) {
        out.value = node(whole->name, type);
        out.known = whole->known;
        return true;
    }
    if (type.numeric() && !type.matrix()) {
        // Components of a vector of the same kind.
        const variable *vector = pick_variable([&](const variable &v) {
            return v.type.numeric() && !v.type.matrix() && v.type.base == type.base && usable(v.known);
        });
        // A letter may repeat, which is allowed when reading. The source may be narrower than the
        // result: a scalar l0 gives l0.xxx for a float3.
        if (vector != nullptr) {
            static const char letters[] = "xyzw";
            std::string swizzle;
            for (uint32_t i = 0; i < type.rows; ++i)
                swizzle += letters[below(vector->type.rows)];
            out.value = node(vector->name + "." + swizzle, type);
            out.known = vector->known;
            return true;
        }
    }
    const variable *array = pick_variable([&](const variable &v) {
        return v.type.length != 0 && v.type.element() == type && usable(v.known);
    });
    // Wrapping the array as a generated value lets index_into choose the index; the array's facts
    // hold for each element.
    if (array != nullptr) {
        generated whole;
        whole.value = node(array->name, array->type);
        whole.known = array->known;
        out = index_into(whole, 1);
        return true;
    }
    for (size_t s = 0; s < program_.structs.size(); ++s) {
        const variable *record =
            pick_variable([&](const variable &v) { return v.type.structure == int8_t(s) && v.type.length == 0; });
        // No variable of this struct is in scope, so the next struct gets its turn.
        if (record == nullptr)
            continue;
        const std::vector<member> &members = program_.structs[s].members;
        for (size_t m = 0; m < members.size(); ++m) {
            // The first member that matches in type and exactness is taken, and its own facts go
            // with it.
            if (!(members[m].type == type) || !usable(member_facts_[s][m]))
                continue;
            out.value = node(record->name + "." + members[m].name, type);
            out.known = member_facts_[s][m];
            return true;
        }
    }
    if (type.vector()) {
        const variable *matrix = pick_variable([&](const variable &v) {
            // A row has as many components as the matrix has columns, hence cols against rows.
            return v.type.numeric() && v.type.matrix() && v.type.base == type.base && v.type.cols == type.rows &&
                   usable(v.known);
        });
        if (matrix != nullptr) {
            generated whole;
            whole.value = node(matrix->name, matrix->type);
            whole.known = matrix->known;
            out = index_into(whole, 1);
            return true;
        }
    }
    return false;
}

// An index below count that needs no check: any integer made safe by the modulo.
generated generator::safe_index(uint32_t count, int depth) {
    // The index may be negative. uint(-3) is 4294967293, and modulo 4 that is 1, so the result
    // lies between 0 and count - 1 whatever the integer was.
    generated index = any_value(make_type(scalar::integer), depth);
    generated out;
    out.value = node("(uint($) % " + std::to_string(count) + "u)", make_type(scalar::unsigned_integer),
                     {index.value});
    out.known.size = count;
    return out;
}

// An element of an array, a component of a vector or a row of a matrix, by a run-time or
// constant index.
generated generator::index_into(const generated &container, int depth) {
    const value_type &type = container.value.type;
    // The array question comes first, because an array of matrices is indexed to a matrix and only
    // then to a row.
    value_type element = type.length != 0 ? type.element()
                         : type.matrix()  ? make_type(type.base, type.cols)
                                          : make_type(type.base);
    const uint32_t count = type.length != 0 ? type.length : type.rows;
    generated out;
    // What is known of the container holds for each of its parts.
    out.known = container.known;
    // Indexes inside indexes stop at constants.
    if (indexing_ > 1 || chance(30)) {
        out.value = node("$[" + std::to_string(below(int(count))) + "]", element, {container.value});
        return out;
    }
    // Raised only while the index itself is made. With the test above, run-time indexes nest at
    // most two deep.
    ++indexing_;
    const generated index = safe_index(count, depth);
    --indexing_;
    out.value = node("$[$]", element, {container.value, index.value});
    return out;
}

// Chooses the form by ranges of one roll. An exact request rolls below 60 and so never reaches the
// inexact forms that start there, though a form below 60 can still come out inexact through its
// operands; value_for then rejects it. Operands are one level shallower, and at depth 0 only
// variables, the position and literals remain.
generated generator::float_value(const value_type &type, int depth, bool exact) {
    generated out;
    if (depth <= 0 || chance(18)) {
        if (chance(55) && read_variable(type, exact, out))
            return out;
        if (in_main_ && type.single() && chance(30)) {
            out.value = node(chance(50) ? "pos.x" : "pos.y", type);
            // Pixel centres lie at half steps, so the position is an exact multiple of 0.5, taken
            // to be at most 64.
            out.known = {true, 64, 0.5};
            return out;
        }
        if (in_main_ && type.rows == 2 && chance(30)) {
            out.value = node(chance(50) ? "pos.xy" : "pos.yx", type);
            out.known = {true, 64, 0.5};
            return out;
        }
        return literal(type);
    }
    const int next = depth - 1;
    const int roll = below(exact ? 60 : 100);
    if (roll < 18) {
        // Arithmetic; a scalar operand spreads over a vector.
        const char *ops[] = {" + ", " - ", " * "};
        const int op = below(3);
        // A bool operand counts as 0 or 1.
        const value_type right_type = chance(25)   ? make_type(scalar::floating)
                                      : chance(15) ? make_type(scalar::boolean, type.rows)
                                                   : type;
        const generated a = any_value(type, next), b = any_value(right_type, next);
        out.value = node(std::string("($") + ops[op] + "$)", type, {a.value, b.value});
        const bool both = a.known.exact && b.known.exact;
        // A sum adds the sizes and keeps the finer grain; a product multiplies both. Size 5 in
        // eighths times size 64 in halves gives size 320 in sixteenths: exact, but above
        // float_cap, so value_for refuses it in a float slot.
        out.known = op < 2 ? arithmetic(both, a.known.size + b.known.size, std::min(a.known.grain, b.known.grain))
                           : arithmetic(both, a.known.size * b.known.size, a.known.grain * b.known.grain);
        return out;
    }
    if (roll < 24) {
        const generated a = any_value(type, next);
        const bool half = chance(50);
        out.value = node(half ? "($ * 0.5)" : "($ / 4.0)", type, {a.value});
        // Dividing by a power of two is exact but makes the grain finer: eighths become sixteenths
        // or thirty-seconds.
        out.known = arithmetic(a.known.exact, a.known.size, a.known.grain / (half ? 2 : 4));
        return out;
    }
    if (roll < 30) {
        const char *forms[] = {"(- $)", "abs($)", "saturate($)"};
        const int form = below(3);
        const generated a = any_value(type, next);
        out.value = node(forms[form], type, {a.value});
        out.known = a.known;
        // Saturating clamps to 0 and 1, both multiples of any grain used here, so the grain stays.
        if (form == 2)
            out.known.size = std::min(a.known.size, 1.0);
        return out;
    }
    if (roll < 36) {
        const bool minimum = chance(50);
        const generated a = any_value(type, next), b = any_value(type, next);
        out.value = node(minimum ? "min($, $)" : "max($, $)", type, {a.value, b.value});
        out.known = join(a.known, b.known);
        return out;
    }
    if (roll < 40) {
        // low is never above 0 and high never below it. Because the range contains zero, clamping
        // cannot enlarge a value, and the smaller of the two bounds holds.
        const int low = -below(24), high = below(24);
        const generated a = any_value(type, next);
        out.value = node("clamp($, " + float_literal(low / 8.0) + ", " + float_literal(high / 8.0) + ")", type,
                         {a.value});
        out.known = a.known;
        out.known.size = std::min(a.known.size, std::max(-low, high) / 8.0);
        // The result may be one of the limits, and those are eighths.
        out.known.grain = std::min(a.known.grain, 0.125);
        return out;
    }
    if (roll < 46) {
        // What can jump takes exact operands only.
        const char *forms[] = {"floor($)", "ceil($)", "trunc($)", "frac($)"};
        const int form = below(4);
        const generated a = exact_value(type, next);
        out.value = node(forms[form], type, {a.value});
        out.known = a.known;
        // frac stays below 1 and keeps the grain. The others give whole numbers and may go up by
        // less than one, as ceil turns 4.5 into 5, hence the size plus 1.
        if (form == 3)
            out.known.size = 1;
        else
            out.known.size += 1, out.known.grain = std::max(out.known.grain, 1.0);
        return out;
    }
    if (roll < 50) {
        const generated a = exact_value(type, next), b = exact_value(type, next);
        const int form = below(3);
        if (form == 0) {
            out.value = node("step($, $)", type, {a.value, b.value});
            out.known = {true, 1, 1};
        } else if (form == 1) {
            // HLSL's sign returns an int, so it is cast back to the float type.
            out.value = node("((" + name_of(type) + ")sign($))", type, {a.value});
            out.known = {true, 1, 1};
        } else if (reads_variables(print(a.value))) {
            // glslang folds % of constant floats wrongly: the dividend is never one.
            generated dividend = a;
            // Set once the dividend is known to read a variable; it marks the operand that must
            // stay as it is for the pattern to remain usable.
            dividend.value.keep = true;
            // The divisor is at least 1, so there is no division by zero, and the remainder is
            // below it. Both sides are multiples of the finer grain, and so is the result.
            out.value = node("(abs($) % (abs($) + 1.0))", type, {dividend.value, b.value});
            out.known = arithmetic(true, b.known.size + 1, std::min(a.known.grain, b.known.grain));
        } else {
            out.value = node("step($, $)", type, {a.value, b.value});
            out.known = {true, 1, 1};
        }
        return out;
    }
    if (roll < 54)
        return conversion(type, next);
    if (roll < 57)
        return conditional(type, next, exact);
    if (roll < 60) {
        // Scalars always take the pick; wider types share this range with calls.
        if (type.single() || chance(50))
            return component_pick(type, next, exact);
        return call(type, next, exact);
    }
    // Values that are not exact from here on.
    if (roll < 64) {
        const generated a = any_value(type, next), b = any_value(type, next);
        // The divisor is at least 1, so the quotient is no larger than the dividend. Grain 0 marks
        // that nothing is known of its fineness.
        out.value = node("($ / (abs($) + 1.0))", type, {a.value, b.value});
        out.known = {false, a.known.size, 0};
        return out;
    }
    if (roll < 76) {
        struct unary {
            const char *pattern;
            double size; // 0: the size of the operand
        };
        // Inner clamps and added ones keep arguments inside each function's domain, and the sizes
        // are rounded up: exp(4) is about 54.6, so 55; half of pi is about 1.571, so 1.6; pi gives
        // 3.2.
        static const unary forms[] = {
            {"sin($)", 1},
            {"cos($)", 1},
            {"sqrt(abs($))", 0},
            {"exp(clamp($, -4.0, 4.0))", 55},
            {"log(abs($) + 1.0)", 0},
            {"rsqrt(abs($) + 1.0)", 1},
            {"atan($)", 1.6},
            {"tanh($)", 1},
            {"exp2(clamp($, -4.0, 4.0))", 16},
            {"log2(abs($) + 1.0)", 0},
            {"asin(clamp($, -1.0, 1.0))", 1.6},
            {"acos(clamp($, -1.0, 1.0))", 3.2},
            {"rcp(abs($) + 1.0)", 1},
            {"smoothstep(-1.0, 2.0, $)", 1},
        };
        const unary &form = forms[below(int(std::size(forms)))];
        const generated a = any_value(type, next);
        out.value = node(form.pattern, type, {a.value});
        // The added 1 matters for small operands: sqrt(0.25) is 0.5 and log2(1.5) about 0.58, both
        // larger than the value they started from.
        out.known = {false, form.size != 0 ? form.size : a.known.size + 1, 0};
        return out;
    }
    if (roll < 82) {
        const generated a = any_value(type, next), b = any_value(type, next), t = any_value(type, next);
        const int form = below(3);
        if (form == 0) {
            // The weight is saturated, so the result lies between the two ends and is no larger
            // than the larger one.
            out.value = node("lerp($, $, saturate($))", type, {a.value, b.value, t.value});
            out.known = {false, std::max(a.known.size, b.known.size), 0};
        } else if (form == 1) {
            out.value = node("pow(abs($) + 1.0, clamp($, -2.0, 2.0))", type, {a.value, b.value});
            out.known = {false, std::min(float_cap, (a.known.size + 1) * (a.known.size + 1)), 0};
        } else {
            // The second argument is at least 1, which keeps atan2 away from the undefined point
            // at zero and the angle within half a turn.
            out.value = node("atan2($, abs($) + 1.0)", type, {a.value, b.value});
            out.known = {false, 3.2, 0};
        }
        return out;
    }
    if (roll < 90 && type.single()) {
        // Vector and matrix products that give a scalar.
        const value_type vector = make_type(scalar::floating, uint8_t(2 + below(3)));
        const generated a = any_value(vector, next), b = any_value(vector, next);
        const int form = below(4);
        const char *patterns[] = {"dot($, $)", "length($)", "distance($, $)", "determinant($)"};
        if (form == 3) {
            const value_type square = make_type(scalar::floating, vector.rows, vector.rows);
            const generated m = any_value(square, next);
            out.value = node(patterns[3], type, {m.value});
            out.known = {false, std::pow(m.known.size, vector.rows) * 6, 0};
            return out;
        }
        out.value = form == 1 ? node(patterns[1], type, {a.value}) : node(patterns[form], type, {a.value, b.value});
        // A dot product adds one product per component, so three components of size 2 and 4 give
        // 24.
        const double sum = vector.rows * a.known.size * (form == 0 ? b.known.size : 1);
        // Only the dot product can stay exact; length and distance take a square root. A vector of
        // four components is at most twice as long as its largest component, which gives the
        // factor 2.
        out.known = form == 0 ? arithmetic(a.known.exact && b.known.exact, sum, a.known.grain * b.known.grain)
                              : facts{false, a.known.size * 2 + b.known.size * 2, 0};
        return out;
    }
    if (roll < 90 && type.vector()) {
        const int form = below(type.rows == 3 ? 4 : 3);
        if (form == 0) {
            const generated a = any_value(type, next);
            out.value = node("normalize(abs($) + 1.0)", type, {a.value});
            out.known = {false, 1, 0};
        } else if (form == 1) {
            const generated a = any_value(type, next), b = any_value(type, next);
            // Adding 1 to the absolute value keeps the vector away from zero length, which cannot
            // be normalized.
            out.value = node("reflect($, normalize(abs($) + 1.0))", type, {a.value, b.value});
            // A reflection keeps the length, which for up to four components is at most twice the
            // size, so three times leaves room.
            out.known = {false, a.known.size * 3, 0};
        } else if (form == 2) {
            // The matrix must have as many rows as the result has components; its columns are free
            // and fix the length of the vector.
            const value_type matrix = make_type(scalar::floating, type.rows, uint8_t(2 + below(3)));
            const value_type vector = make_type(scalar::floating, matrix.cols);
            const generated m = any_value(matrix, next), v = any_value(vector, next);
            out.value = node("mul($, $)", type, {m.value, v.value});
            // Each result component sums one product per column.
            out.known = arithmetic(m.known.exact && v.known.exact, matrix.cols * m.known.size * v.known.size,
                                   m.known.grain * v.known.grain);
        } else {
            const generated a = any_value(type, next), b = any_value(type, next);
            out.value = node("cross($, $)", type, {a.value, b.value});
            // A component of a cross product is the difference of two products.
            out.known = arithmetic(a.known.exact && b.known.exact, 2 * a.known.size * b.known.size,
                                   a.known.grain * b.known.grain);
        }
        return out;
    }
    // Rolls from 90 up spend a level of depth and draw again.
    return any_value(type, next);
}

// exact matters only for what may be read, since integers do not round. The size is tracked so
// that later conversions and stores know how large a value can get.
generated generator::integer_value(const value_type &type, int depth, bool exact) {
    generated out;
    const bool is_signed = type.base == scalar::integer;
    const char *suffix = is_signed ? "" : "u";
    if (depth <= 0 || chance(18)) {
        if (chance(55) && read_variable(type, exact, out))
            return out;
        // The position is converted the same way at run time and at each use, and being an exact
        // half it truncates without doubt: 7.5 gives 7.
        if (in_main_ && is_signed && type.rows <= 2 && chance(30)) {
            out.value = node(type.rows == 2 ? "int2(pos.xy)" : (chance(50) ? "int(pos.x)" : "int(pos.y)"), type);
            out.known.size = 64;
            return out;
        }
        return literal(type);
    }
    const int next = depth - 1;
    const int roll = below(100);
    if (roll < 30) {
        const char *ops[] = {" + ", " - ", " * ", " & ", " | ", " ^ "};
        const int op = below(6);
        const value_type right_type = chance(25) ? make_type(type.base) : type;
        // operand_type may hand in a bool of the same shape, which arithmetic counts as 0 or 1.
        const generated a = any_value(operand_type(type), next), b = any_value(operand_type(right_type), next);
        out.value = node(std::string("($") + ops[op] + "$)", type, {a.value, b.value});
        // Bit operations can fill up the bits below the highest one, as 4 | 3 gives 7, so the
        // bound is twice the larger size plus 1.
        const double size = op == 2 ? a.known.size * b.known.size
                            : op < 2 ? a.known.size + b.known.size
                                     : std::max(a.known.size, b.known.size) * 2 + 1;
        out.known.size = size > 2147483647.0 ? unbounded : size;
        return out;
    }
    if (roll < 42) {
        // Divisors from 1 to 8 and shift counts below 16: no undefined results.
        const value_type right_type = chance(25) ? make_type(type.base) : type;
        const generated a = any_value(operand_type(type), next), b = any_value(operand_type(right_type), next);
        const int form = below(4);
        // The mask keeps a negative operand in range too: -3 & 7 is 5, and adding 1 makes the
        // divisor 6. Signed division cannot overflow either, as the divisor is never -1.
        const std::string seven = std::string("7") + suffix, fifteen = std::string("15") + suffix;
        const std::string one = std::string("1") + suffix;
        // glslang takes % of ints with the sign of the divisor: the dividend is never negative.
        const std::string dividend = is_signed ? "($ & 2147483647)" : "$";
        const std::string patterns[] = {"($ / (($ & " + seven + ") + " + one + "))",
                                        "(" + dividend + " % (($ & " + seven + ") + " + one + "))",
                                        "($ << ($ & " + fifteen + "))", "($ >> ($ & " + fifteen + "))"};
        out.value = node(patterns[form], type, {a.value, b.value});
        // A shift by at most 15 multiplies by at most 32768. Operands come from any_value and are
        // at most 256, so the product is 8388608 at most and stays inside an int.
        out.known.size = form == 2 ? (a.known.size * 32768 > 2147483647.0 ? unbounded : a.known.size * 32768)
                         : form == 1 ? std::min(a.known.size, 8.0)
                                     : a.known.size;
        return out;
    }
    if (roll < 50) {
        const generated a = any_value(type, next);
        if (is_signed) {
            const char *forms[] = {"(- $)", "abs($)", "(~$)"};
            const int form = below(3);
            out.value = node(forms[form], type, {a.value});
            // ~x is -x - 1, so the magnitude can grow by one: ~5 is -6.
            out.known.size = form == 2 ? a.known.size + 1 : a.known.size;
        } else {
            out.value = node("(~$)", type, {a.value});
            // Flipping the bits of a small unsigned number gives a huge one: ~0u is 4294967295.
            out.known.size = unbounded;
        }
        return out;
    }
    if (roll < 56 && is_signed) {
        const generated a = any_value(type, next), b = any_value(type, next);
        const int form = below(3);
        if (form < 2) {
            out.value = node(form == 0 ? "min($, $)" : "max($, $)", type, {a.value, b.value});
            out.known.size = std::max(a.known.size, b.known.size);
        } else {
            // The limits run from -29 to 29 with low never above high, which clamp needs.
            const int low = -below(30), high = below(30);
            out.value =
                node("clamp($, " + std::to_string(low) + ", " + std::to_string(high) + ")", type, {a.value});
            out.known.size = 30;
        }
        return out;
    }
    if (roll < 62) {
        // The bit functions are given an unsigned operand of the same shape, and for a signed
        // result the answer is cast back.
        const value_type uint_type = make_type(scalar::unsigned_integer, type.rows);
        const generated a = any_value(uint_type, next);
        const char *forms[] = {"countbits($)", "firstbitlow($)", "firstbithigh($)", "reversebits($)"};
        const int form = below(4);
        const std::string pattern =
            is_signed ? "((" + name_of(type) + ")" + forms[form] + ")" : std::string(forms[form]);
        out.value = node(pattern, type, {a.value});
        out.known.size = form == 3 ? unbounded : 32;
        return out;
    }
    if (roll < 64 && is_signed) {
        const generated a = any_value(type, next);
        out.value = node("sign($)", type, {a.value});
        out.known.size = 1;
        return out;
    }
    if (roll < 76)
        return conversion(type, next);
    if (roll < 84)
        return conditional(type, next, exact);
    if (roll < 94)
        return component_pick(type, next, exact);
    return call(type, next, exact);
}

// A bool must come out the same wherever it is computed, since it steers branches and selects
// values. It is therefore built from exact comparisons, literals, variables and other bools, and
// its size is always 1.
generated generator::bool_value(const value_type &type, int depth) {
    generated out;
    out.known.size = 1;
    if (depth <= 0 || chance(15)) {
        if (chance(50) && read_variable(type, true, out))
            return out;
        return literal(type);
    }
    const int next = depth - 1;
    const int roll = below(100);
    if (roll < 50) {
        // Comparisons of exact values; one side of a vector comparison is never a constant.
        const scalar bases[] = {scalar::floating, scalar::integer, scalar::unsigned_integer, scalar::boolean};
        const value_type operand = make_type(bases[below(4)], type.rows);
        const char *ops[] = {" < ", " > ", " <= ", " >= ", " == ", " != "};
        // A rounding difference in the last bit would flip a comparison, so both operands are
        // exact, with integers allowed any size.
        generated a = exact_value(operand, next), b = exact_value(operand, next);
        if (type.vector()) {
            // Looks for an operand that reads a variable, left side first, and marks it with keep.
            // If neither does, the comparison is dropped for a literal.
            generated *side = reads_variables(print(a.value)) ? &a : reads_variables(print(b.value)) ? &b : nullptr;
            if (side == nullptr)
                return literal(type);
            side->value.keep = true;
        }
        out.value = node(std::string("($") + ops[below(6)] + "$)", type, {a.value, b.value});
        return out;
    }
    if (roll < 62) {
        const generated a = any_value(type, next), b = any_value(type, next);
        out.value = node(chance(50) ? "($ && $)" : "($ || $)", type, {a.value, b.value});
        return out;
    }
    if (roll < 70) {
        const generated a = any_value(type, next);
        out.value = node("(!$)", type, {a.value});
        return out;
    }
    if (roll < 78 && type.single()) {
        // any and all reduce a bool vector of two to four components to the one bool wanted.
        const value_type vector = make_type(scalar::boolean, uint8_t(2 + below(3)));
        const generated a = any_value(vector, next);
        out.value = node(chance(50) ? "any($)" : "all($)", type, {a.value});
        return out;
    }
    if (roll < 86)
        return conversion(type, next);
    if (roll < 92)
        return component_pick(type, next, true);
    return conditional(type, next, true);
}

// Matrices are always floating. Apart from the leaves, each form works out the shapes its operands
// need from the shape of the result. Leaf literals lie between -3 and 3 in eighths, so products of
// products keep a fair chance of staying below float_cap.
generated generator::matrix_value(const value_type &type, int depth, bool exact) {
    generated out;
    if (depth <= 0 || chance(20)) {
        if (chance(60) && read_variable(type, exact, out))
            return out;
        return float_literal_value(type, -24, 24);
    }
    const int next = depth - 1;
    const int roll = below(100);
    if (roll < 25) {
        const bool add = chance(50);
        const generated a = any_value(type, next), b = any_value(type, next);
        out.value = node(add ? "($ + $)" : "($ - $)", type, {a.value, b.value});
        // Componentwise, so the rules are those of a scalar sum.
        out.known = arithmetic(a.known.exact && b.known.exact, a.known.size + b.known.size,
                               std::min(a.known.grain, b.known.grain));
        return out;
    }
    if (roll < 40) {
        // The * of a scalar and a matrix scales each component; the matrix product is written with
        // mul further down.
        const generated a = any_value(type, next), s = any_value(make_type(scalar::floating), next);
        out.value = node("($ * $)", type, {s.value, a.value});
        out.known =
            arithmetic(a.known.exact && s.known.exact, a.known.size * s.known.size, a.known.grain * s.known.grain);
        return out;
    }
    if (roll < 55) {
        // The operand has rows and columns swapped. Its facts carry over unchanged, as no
        // component is altered.
        const generated a = any_value(make_type(scalar::floating, type.cols, type.rows), next);
        out.value = node("transpose($)", type, {a.value});
        out.known = a.known;
        return out;
    }
    if (roll < 70) {
        // The inner dimension is free. Rows by inner times inner by columns gives the wanted
        // shape, and each component sums inner products: size 3 by size 3 with inner 4 gives 36.
        const uint8_t inner = uint8_t(2 + below(3));
        const generated a = any_value(make_type(scalar::floating, type.rows, inner), next);
        generated b = any_value(make_type(scalar::floating, inner, type.cols), next);
        // Lavapipe crashes on a product of two transposed matrices that are not both square.
        if (a.value.pattern == "transpose($)" && b.value.pattern == "transpose($)")
            b = float_literal_value(b.value.type, -24, 24);
        out.value = node("mul($, $)", type, {a.value, b.value});
        out.known = arithmetic(a.known.exact && b.known.exact, inner * a.known.size * b.known.size,
                               a.known.grain * b.known.grain);
        return out;
    }
    if (roll < 85) {
        // Built from its rows.
        std::string pattern = name_of(type) + "(";
        std::vector<expression> rows;
        for (uint32_t r = 0; r < type.rows; ++r) {
            const generated row = any_value(make_type(scalar::floating, type.cols), next);
            rows.push_back(row.value);
            pattern += r == 0 ? "$" : ", $";
            // The first row sets the facts and later ones are joined in. Joining with the default
            // instead would be harmless for size but would force the grain to 1 or finer from the
            // start.
            out.known = r == 0 ? row.known : join(out.known, row.known);
        }
        out.value = node(pattern + ")", type, std::move(rows));
        return out;
    }
    if (roll < 92) {
        const generated a = any_value(type, next);
        out.value = node("(- $)", type, {a.value});
        out.known = a.known;
        return out;
    }
    return call(type, next, exact);
}

// A value of another kind made into this one.
generated generator::conversion(const value_type &type, int depth) {
    generated out;
    const scalar bases[] = {scalar::boolean, scalar::integer, scalar::unsigned_integer, scalar::floating};
    // Drawing the wanted base itself would make the cast do nothing, so another one takes its
    // place: int for float, and float for the others.
    scalar from = bases[below(4)];
    if (from == type.base)
        from = type.base == scalar::floating ? scalar::integer : scalar::floating;
    const value_type source = make_type(from, type.rows);
    const std::string cast = "((" + name_of(type) + ")$)";
    if (type.base == scalar::floating) {
        const generated a = any_value(source, depth);
        out.value = node(cast, type, {a.value});
        // any_value holds the source to 256, far below the 2^24 up to which a float has each
        // integer, so the cast does not round. Converted integers have grain 1.
        out.known = {a.known.size <= 16777216.0, std::min(a.known.size, float_cap), 1};
        if (a.known.size > float_cap)
            out.known.exact = false, out.known.size = unbounded;
        if (from == scalar::boolean)
            out.known = {true, 1, 1};
        return out;
    }
    if (from == scalar::floating) {
        // Float to integer truncates: the value must be exact, and for uint not negative.
        const generated a = exact_value(source, depth);
        const std::string pattern =
            type.base == scalar::unsigned_integer ? "((" + name_of(type) + ")abs($))" : cast;
        out.value = node(type.base == scalar::boolean ? cast : pattern, type, {a.value});
        out.known.size = type.base == scalar::boolean ? 1 : a.known.size;
        return out;
    }
    const generated a = any_value(source, depth);
    out.value = node(cast, type, {a.value});
    // A cast between int and uint keeps the bits, so -1 becomes 4294967295 and the size is
    // unknown. A bool gives 0 or 1 in either direction.
    out.known.size = type.base == scalar::boolean ? 1 : from == scalar::boolean ? 1 : unbounded;
    // An unsigned value that fits an int keeps its value, and so its bound.
    if (type.base == scalar::integer && from == scalar::unsigned_integer && a.known.size < 2147483647.0)
        out.known.size = a.known.size;
    if (from == scalar::unsigned_integer && type.base == scalar::floating)
        out.known.size = a.known.size;
    return out;
}

// Components of a wider value: a swizzle of a vector expression, a component or row picked by
// index from a value that is not a variable.
generated generator::component_pick(const value_type &type, int depth, bool exact) {
    generated out;
    // There is no wider matrix to pick from, so the request goes back to value_for with the same
    // demand.
    if (type.matrix())
        return value_for(type, depth, exact ? facts{true, float_cap, 0} : loose());
    // At least as wide as the result and at least two wide, so a scalar always has a vector to be
    // picked from.
    const value_type wide = make_type(type.base, uint8_t(std::max<int>(type.rows, 2 + below(3))));
    const generated source =
        exact ? exact_value(wide, depth) : value_for(wide, depth, facts{false, float_cap, 0});
    if (type.single() && chance(40)) {
        out = index_into(source, depth);
        return out;
    }
    static const char letters[] = "xyzw";
    std::string swizzle;
    for (uint32_t i = 0; i < type.rows; ++i)
        swizzle += letters[below(wide.rows)];
    // The parentheses let the swizzle apply to the whole source expression. Letters may repeat but
    // stay within its width.
    out.value = node("($)." + swizzle, type, {source.value});
    out.known = source.known;
    return out;
}

// Chooses between two values of the wanted type. Either arm may be the result, so the facts are
// joined, and an exact request asks for exact arms.
generated generator::conditional(const value_type &type, int depth, bool exact) {
    generated out;
    if (type.matrix())
        return value_for(type, depth, exact ? facts{true, float_cap, 0} : loose());
    // Now and then the condition has one bool per component and selects componentwise; otherwise a
    // single bool selects the whole value.
    const value_type condition_type = make_type(scalar::boolean, chance(30) ? type.rows : 1);
    const generated condition = any_value(condition_type, depth);
    const generated a = exact ? exact_value(type, depth) : any_value(type, depth);
    const generated b = exact ? exact_value(type, depth) : any_value(type, depth);
    out.value = node("($ ? $ : $)", type, {condition.value, a.value, b.value});
    out.known = join(a.known, b.known);
    return out;
}

// A call of a helper function that returns the type and takes only inputs.
generated generator::call(const value_type &type, int depth, bool exact) {
    std::vector<const function_signature *> candidates;
    for (const function_signature &function : functions_) {
        const bool inputs_only = std::all_of(function.directions.begin(), function.directions.end(),
                                             [](int direction) { return direction == 0; });
        // Functions with out parameters are left to call_statement, since their arguments must be
        // variables.
        if (function.result == type && inputs_only && (!exact || function.returns.exact))
            candidates.push_back(&function);
    }
    // No helper returns this type yet, so a literal takes the place of the call. For structs this
    // does not arise, as add_structs gives each one a maker that takes inputs only.
    if (candidates.empty())
        return literal(type);
    const function_signature &function = *candidates[size_t(below(int(candidates.size())))];
    std::string pattern = function.name + "(";
    std::vector<expression> arguments;
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        // Arguments keep to the facts the body was made under. A larger or less exact argument
        // would make the function's returns facts untrue.
        arguments.push_back(value_for(function.parameters[i].type, depth, function.parameters[i].known).value);
        pattern += i == 0 ? "$" : ", $";
    }
    generated out;
    out.value = node(pattern + ")", type, std::move(arguments));
    out.known = function.returns;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Statements

std::vector<statement> generator::scoped(const std::function<void(std::vector<statement> &)> &fill) {
    // Variables declared while fill runs lie above this mark and vanish with the resize, as they
    // do at the closing brace in the shader. The statements themselves are returned and stay.
    const size_t outer = scope_.size();
    std::vector<statement> body;
    fill(body);
    scope_.resize(outer);
    return body;
}

std::vector<statement> generator::block(int depth, int count) {
    return scoped([&](std::vector<statement> &body) {
        for (int i = 0; i < count; ++i)
            add_statement(body, depth);
    });
}

// One roll chooses the kind, and a kind that is not possible falls through to the next. Depth
// drops by one for each nested block, so nesting ends at 0, and a declaration is the last resort
// because it always works.
void generator::add_statement(std::vector<statement> &out, int depth) {
    const int roll = below(100);
    if (roll < 28) {
        out.push_back(declaration(depth));
        return;
    }
    // Each kind of store starts from a fresh statement: one that gives up may leave some behind.
    using store_maker = bool (generator::*)(statement &, int);
    const struct {
        int below;
        store_maker maker;
    } stores[] = {{40, &generator::assignment},
                  {52, &generator::compound_assignment},
                  {62, &generator::component_store},
                  {68, &generator::call_statement}};
    // The limits only rise, so a failed store tries the later kinds as well. With a roll of 45 and
    // no variable for a compound assignment, a component store is tried next, then a call, then an
    // if when depth allows.
    for (const auto &store : stores) {
        statement attempt_line;
        if (roll < store.below && (this->*store.maker)(attempt_line, depth))
            return out.push_back(attempt_line);
    }
    statement line;
    if (depth > 0 && roll < 78)
        return out.push_back(if_statement(depth - 1));
    // A second loop may stand inside the first but not a third, which limits how often the
    // innermost body runs.
    if (depth > 0 && roll < 88 && loops_ < 2)
        return out.push_back(loop(depth - 1));
    if (depth > 0 && roll < 94)
        return out.push_back(switch_statement(depth - 1));
    // A jump needs a loop around it, and loops_ is 0 outside of loops and inside switch cases.
    if (loops_ > 0 && roll < 97) {
        line.pattern = chance(50) ? "if ($) break;" : "if ($) continue;";
        line.expressions.push_back(any_value(make_type(scalar::boolean), 2).value);
        return out.push_back(line);
    }
    // Early returns belong to helpers with a result; the entry point and void functions have the
    // flag off. The value must keep to the facts promised for the function.
    if (in_function_ && roll < 99) {
        line.pattern = "if ($) return $;";
        line.expressions.push_back(any_value(make_type(scalar::boolean), 2).value);
        line.expressions.push_back(value_for(function_result_, 2, function_returns_).value);
        return out.push_back(line);
    }
    out.push_back(declaration(depth));
}

// Makes a local and enters it into scope_ last, so its initializer cannot read it. What the
// initializer is known to be becomes the rule for later stores, unless the variable is free.
statement generator::declaration(int depth) {
    value_type type = local_type();
    variable declared;
    declared.name = fresh("l");
    declared.type = type;
    statement line;
    if (type.structure >= 0) {
        // Structs come from their maker, which sets every member.
        line.pattern = name_of(type) + " " + declared.name + " = $;";
        // Each member gets its value through the maker's parameters, so member_facts_ hold from
        // the start.
        line.expressions.push_back(call(type, 2, false).value);
    } else if (type.length != 0) {
        // An initializer list; its elements fix what the array may hold.
        const value_type element = type.element();
        declared.free = chance(40);
        line.pattern = name_of(element) + " " + declared.name + "[" + std::to_string(type.length) + "] = {";
        for (uint32_t i = 0; i < type.length; ++i) {
            const generated item = any_value(element, std::min(depth + 1, 3));
            // One set of facts covers the whole array, because an index chosen at run time may
            // reach any element.
            declared.known = i == 0 ? item.known : join(declared.known, item.known);
            line.expressions.push_back(item.value);
            line.pattern += i == 0 ? "$" : ", $";
        }
        line.pattern += "};";
    } else {
        const generated value = any_value(type, std::min(depth + 2, 4));
        declared.known = value.known;
        line.pattern = name_of(type) + " " + declared.name + " = $;";
        line.expressions.push_back(value.value);
    }
    // A free variable takes any value of its kind: it can be changed in loops and passed out.
    declared.free = declared.free || (type.structure < 0 && chance(45));
    // Facts are widened as soon as the variable exists, so reads made later already allow for
    // values stored in a loop or by a callee.
    if (declared.free) {
        declared.known = type.base == scalar::floating ? loose() : facts{true, unbounded, 1};
        if (type.base == scalar::boolean)
            declared.known.size = 1;
    }
    scope_.push_back(declared);
    return line;
}

// Stores into a whole variable. The new value must keep to the target's facts, because expressions
// already made rely on them, and in a loop those run again after this store. Gives false when no
// target or source can be found.
bool generator::assignment(statement &out, int depth) {
    const variable *target = pick_variable([](const variable &v) { return v.writable; });
    if (target == nullptr)
        return false;
    if (target->type.length != 0) {
        // A whole array takes another array of its type and of what it may hold.
        const variable *source = pick_variable([&](const variable &v) {
            // The name test prevents copying an array onto itself, and fits makes sure that its
            // elements are allowed in the target.
            return v.name != target->name && v.type == target->type && fits(v.known, target->known);
        });
        if (source == nullptr)
            return false;
        out.pattern = target->name + " = " + source->name + ";";
        return true;
    }
    // Structs are replaced whole by a new call of their maker. Other types draw a value that fits
    // the target.
    const generated value = target->type.structure >= 0 ? call(target->type, depth + 1, false)
                                                         : value_for(target->type, depth + 1, target->known);
    if (target->type.structure >= 0 && value.value.pattern.find('(') == std::string::npos)
        return false;
    out.pattern = target->name + " = $;";
    out.expressions.push_back(value.value);
    return true;
}

// Applies an operator to the target in place. The new value depends on the old one and may move on
// with each pass of a loop, so only free variables and bools are used, whose facts do not promise
// more.
bool generator::compound_assignment(statement &out, int depth) {
    // Every value fits a bool.
    const variable *target = pick_variable([](const variable &v) {
        return v.writable && v.type.numeric() && (v.free || v.type.base == scalar::boolean);
    });
    if (target == nullptr)
        return false;
    const value_type &type = target->type;
    if (type.base == scalar::boolean)
        return bool_compound_assignment(*target, out, depth);
    if (type.base == scalar::floating) {
        const int form = below(4);
        // The increment pattern has no $, so no expression goes with it.
        if (form == 3) {
            out.pattern = target->name + (chance(50) ? "++;" : "--;");
            return true;
        }
        // glslang takes matrix *= matrix as a product, and a scalar is no matrix here.
        if (type.matrix() && form == 2)
            return false;
        const value_type right = chance(30) && !type.matrix() ? make_type(scalar::floating) : type;
        facts small = loose();
        // A factor of at most 1 cannot enlarge the target, and a summand of at most 8 moves it
        // slowly even inside nested loops.
        small.size = form == 2 ? 1 : 8;
        const generated value = value_for(right, depth + 1, small);
        const char *ops[] = {" += $;", " -= $;", " *= $;"};
        out.pattern = target->name + ops[form];
        out.expressions.push_back(value.value);
        return true;
    }
    const bool is_signed = type.base == scalar::integer;
    const std::string suffix = is_signed ? "" : "u";
    int form = below(9);
    if (form == 7 && is_signed)
        form = 6; // % of a negative int differs in glslang
    // A scalar operand spreads over a vector target.
    const generated value = any_value(chance(30) ? make_type(type.base) : type, depth + 1);
    const std::string patterns[] = {" += $;", " -= $;", " *= $;", " &= $;", " |= $;", " ^= $;",
                                    " /= (($ & 7" + suffix + ") + 1" + suffix + ");",
                                    " %= (($ & 7" + suffix + ") + 1" + suffix + ");",
                                    " <<= ($ & 7" + suffix + ");"};
    out.pattern = target->name + patterns[form];
    out.expressions.push_back(value.value);
    // Replaces the statement chosen above, and the operand must go too, since the new pattern has
    // no $ for it.
    if (chance(15)) {
        out.pattern = target->name + (chance(50) ? "++;" : "--;");
        out.expressions.clear();
    }
    return true;
}

// Arithmetic on a bool works on it as an int of 0 or 1 and stores non-zero as true. glslang
// makes invalid modules of these statements, so its twin spells the rule out.
bool generator::bool_compound_assignment(const variable &target, statement &out, int depth) {
    const std::string &name = target.name;
    const std::string as_int = "(" + name_of(make_type(scalar::integer, target.type.rows)) + ")";
    // Start of the spelled-out form: cast to int, compute, cast back. For a scalar l3 and + the
    // two texts are l3 += $; and l3 = (bool)((int)l3 + (int)($)); with the same operand filled in.
    const std::string back = name + " = (" + name_of(target.type) + ")(" + as_int + name;
    const int form = below(12);
    // Form 9 writes the operator behind the name, 10 and 11 in front of it. As a statement of its
    // own both have the same effect, so one spelled-out text serves them.
    if (form >= 9) {
        const bool up = chance(50);
        out.pattern = form == 9 ? name + (up ? "++;" : "--;") : std::string(up ? "++" : "--") + name + ";";
        out.hlsl_pattern = back + (up ? " + 1);" : " - 1);");
        return true;
    }
    // The right side is a single int, a bool of the target's shape or an int of its shape.
    const value_type right = chance(30)   ? make_type(scalar::integer)
                             : chance(50) ? target.type
                                          : make_type(scalar::integer, target.type.rows);
    out.expressions.push_back(any_value(right, depth + 1).value);
    // Divisors from 1 to 8 and shift counts below 8.
    const std::string operands[] = {"$", "$", "$", "$", "$", "$", "(($ & 7) + 1)", "(($ & 7) + 1)", "($ & 7)"};
    const char *ops[] = {"+", "-", "*", "&", "|", "^", "/", "%", "<<"};
    out.pattern = name + " " + ops[form] + "= " + operands[form] + ";";
    out.hlsl_pattern = back + " " + ops[form] + " " + as_int + "(" + operands[form] + "));";
    return true;
}

// The type itself, or now and then a bool of its shape, which arithmetic takes as an int.
value_type generator::operand_type(const value_type &type) {
    // Unsigned types never change, so the mix of bool and int arises for signed arithmetic alone.
    if (type.base != scalar::integer || !chance(20))
        return type;
    return make_type(scalar::boolean, type.rows);
}

// A store into part of a variable: swizzles (chained too), indexes, matrix components.
bool generator::component_store(statement &out, int depth) {
    // Scalars have no parts and whole structs are left out, so the member facts of a struct cannot
    // be broken here.
    const variable *target = pick_variable([](const variable &v) {
        return v.writable && (v.type.length != 0 || v.type.vector() || v.type.matrix());
    });
    if (target == nullptr)
        return false;
    const value_type &type = target->type;
    if (type.length != 0) {
        const generated index = safe_index(type.length, 1);
        out.pattern = target->name + "[$] = $;";
        // The index is chosen at run time, so the stored value must suit the facts shared by all
        // elements.
        out.expressions = {index.value, value_for(type.element(), depth + 1, target->known).value};
        return true;
    }
    static const char letters[] = "xyzw";
    if (type.matrix()) {
        const int form = below(3);
        if (form == 0) {
            const generated index = safe_index(type.rows, 1);
            out.pattern = target->name + "[$] = $;";
            // A row has as many components as the matrix has columns.
            out.expressions = {index.value,
                               value_for(make_type(scalar::floating, type.cols), depth + 1, target->known).value};
        } else if (form == 1) {
            const generated row = safe_index(type.rows, 1), column = safe_index(type.cols, 1);
            out.pattern = target->name + "[$][$] = $;";
            out.expressions = {row.value, column.value,
                               value_for(make_type(scalar::floating), depth + 1, target->known).value};
        } else {
            // A matrix swizzle of distinct components.
            std::vector<std::string> all;
            // Lists each component once in the zero-based _m form, such as _m00 or _m21. Shuffling
            // and taking a prefix gives distinct ones, and a component may not appear twice in a
            // store.
            for (int r = 0; r < type.rows; ++r)
                for (int c = 0; c < type.cols; ++c)
                    all.push_back("_m" + std::to_string(r) + std::to_string(c));
            std::shuffle(all.begin(), all.end(), random_);
            // A swizzle holds at most four components, however large the matrix is.
            const int count = 1 + below(std::min<int>(4, int(all.size())));
            std::string swizzle;
            for (int i = 0; i < count; ++i)
                swizzle += all[size_t(i)];
            out.pattern = target->name + "." + swizzle + " = $;";
            out.expressions = {
                value_for(make_type(scalar::floating, uint8_t(count)), depth + 1, target->known).value};
        }
        return true;
    }
    // Distinct components, then maybe a second swizzle or an index over them.
    std::string first = std::string(letters, type.rows);
    // Shuffling the letters that exist and cutting the string gives distinct components in any
    // order.
    std::shuffle(first.begin(), first.end(), random_);
    first.resize(size_t(1 + below(type.rows)));
    std::string pattern = target->name + "." + first;
    uint8_t width = uint8_t(first.size());
    std::vector<expression> expressions;
    if (width >= 2 && chance(35)) {
        // The second swizzle counts within the first. In l0.zxy.yx, y means the second of z, x, y,
        // so x is written first and then z.
        std::string second = std::string(letters, width);
        std::shuffle(second.begin(), second.end(), random_);
        second.resize(size_t(1 + below(width)));
        pattern += "." + second;
        width = uint8_t(second.size());
    } else if (width >= 2 && chance(35)) {
        const generated index = safe_index(width, 1);
        pattern += "[$]";
        expressions.push_back(index.value);
        // An index leaves a single component, whatever the swizzle before it.
        width = 1;
    }
    const bool compound = target->free && type.base != scalar::boolean && chance(25);
    out.pattern = pattern + (compound ? " += $;" : " = $;");
    // For += the operand is limited to 8, as in compound_assignment; a plain store must keep to
    // the target's facts. The index expression, if there is one, has to come first to match the
    // order of the $ marks.
    expressions.push_back(value_for(make_type(type.base, width), depth + 1,
                               compound ? facts{type.base != scalar::floating, 8, 0} : target->known)
                              .value);
    out.expressions = std::move(expressions);
    return true;
}

// Each branch is made by block with a scope of its own, so what one declares is not visible in the
// other or afterwards. The number of @ marks must match the blocks.
statement generator::if_statement(int depth) {
    statement line;
    line.expressions.push_back(any_value(make_type(scalar::boolean), 3).value);
    line.blocks.push_back(block(depth, 1 + below(3)));
    if (chance(50)) {
        line.pattern = "if ($) @ else @";
        line.blocks.push_back(block(depth, 1 + below(3)));
    } else {
        line.pattern = "if ($) @";
    }
    return line;
}

// Loops run a few times, counted by a variable the body only reads.
statement generator::loop(int depth) {
    statement line;
    const std::string counter = fresh("i");
    const int count = 1 + below(5);
    variable index;
    index.name = counter;
    index.type = make_type(scalar::integer);
    // With a limit of 3 the body of a for sees 0, 1 and 2, while the bodies of while and do see 1,
    // 2 and 3, because they count first. The limit itself is therefore within the bound.
    index.known.size = count;
    // No store or out argument can pick the counter, so the loop is sure to end.
    index.writable = false;
    ++loops_;
    const int form = below(3);
    line.blocks.push_back(scoped([&](std::vector<statement> &body) {
        scope_.push_back(index);
        // The step stands first in the body, because a continue further down would skip a step at
        // the end and loop for ever. It is marked as not removable for the same reason.
        if (form != 0) {
            statement step;
            step.pattern = counter + "++;";
            step.removable = false;
            body.push_back(step);
        }
        const std::vector<statement> rest = block(depth, 1 + below(3));
        body.insert(body.end(), rest.begin(), rest.end());
    }));
    // Lowered once the body is complete, as jumps are allowed only inside it.
    --loops_;
    const std::string limit = std::to_string(count);
    if (form == 0) {
        line.pattern = "for (int " + counter + " = 0; " + counter + " < " + limit + "; " + counter + "++) @";
    } else if (form == 1) {
        // The counter is declared before the loop in the same statement, so it outlives the body
        // in the shader, although scope_ no longer offers it.
        line.pattern = "int " + counter + " = 0;\n    while (" + counter + " < " + limit + ") @";
    } else {
        line.pattern = "int " + counter + " = 0;\n    do @ while (" + counter + " < " + limit + ");";
    }
    return line;
}

// Three bodies for case 0, for cases 1 and 2 together, and for everything else. The selector may
// be any integer, negative ones included, as default takes the rest.
statement generator::switch_statement(int depth) {
    statement line;
    line.expressions.push_back(any_value(make_type(scalar::integer), 2).value);
    line.pattern = "switch ($) { case 0: @ break; case 1: case 2: @ break; default: @ break; }";
    // A break in a case would leave the switch, not a loop around it: no jumps in the cases.
    const int outer_loops = loops_;
    loops_ = 0;
    for (int i = 0; i < 3; ++i)
        line.blocks.push_back(block(depth, 1 + below(2)));
    loops_ = outer_loops;
    return line;
}

// A call of a helper function with out and inout arguments, which take free variables.
bool generator::call_statement(statement &out, int depth) {
    std::vector<const function_signature *> candidates;
    for (const function_signature &function : functions_)
        if (std::any_of(function.directions.begin(), function.directions.end(), [](int d) { return d != 0; }))
            candidates.push_back(&function);
    if (candidates.empty())
        return false;
    const function_signature &function = *candidates[size_t(below(int(candidates.size())))];
    std::string pattern = function.name + "(";
    std::vector<std::string> used;
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        pattern += i == 0 ? "" : ", ";
        const variable &parameter = function.parameters[i];
        if (function.directions[i] == 0) {
            out.expressions.push_back(value_for(parameter.type, depth + 1, parameter.known).value);
            pattern += "$";
            continue;
        }
        const variable *argument = pick_variable([&](const variable &v) {
            // The types must match exactly, since the callee writes through the parameter. Free is
            // required because the callee may store any value of the kind.
            return v.writable && v.free && v.type == parameter.type &&
                   std::find(used.begin(), used.end(), v.name) == used.end();
        });
        if (argument == nullptr)
            return false;
        // One variable passed for two output parameters would end up with a value that depends on
        // the order of copying back, so each is used once per call.
        used.push_back(argument->name);
        pattern += argument->name;
    }
    out.pattern = pattern + (function.result.rows == 0 ? ");" : ");");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Declarations

void generator::add_structs() {
    // Makes up to two structs of one to four members, each with a function that fills it. Makers
    // enter functions_ like other helpers, so call finds them by their result type.
    const int count = below(3);
    for (int s = 0; s < count; ++s) {
        struct_definition definition;
        definition.name = "S" + std::to_string(s);
        std::vector<facts> known;
        const int members = 1 + below(4);
        for (int m = 0; m < members; ++m) {
            value_type type = numeric_type(true);
            if (chance(15))
                type.length = uint8_t(2 + below(2));
            definition.members.push_back({"m" + std::to_string(m), type});
            // Member facts are fixed in advance, before any value exists, so that uniforms, makers
            // and reads agree on them: at most 64, floats in sixteenths.
            facts member_facts = type.base == scalar::floating ? facts{true, 64, 0.0625} : facts{true, 64, 1};
            if (type.base == scalar::boolean)
                member_facts.size = 1;
            known.push_back(member_facts);
        }
        program_.structs.push_back(definition);
        member_facts_.push_back(known);

        // Its maker sets every member from a parameter.
        value_type struct_type;
        struct_type.structure = int8_t(s);
        function_signature maker;
        maker.name = "make_" + definition.name;
        maker.result = struct_type;
        function_definition function;
        function.signature = definition.name + " " + maker.name + "(";
        statement declare;
        declare.pattern = definition.name + " made;";
        // The maker's statements are marked as not removable: without one of them a member would
        // be read before it is set.
        declare.removable = false;
        function.body.push_back(declare);
        // Arrays are passed element by element: a list is no argument in HLSL.
        for (size_t m = 0; m < definition.members.size(); ++m) {
            const member &field = definition.members[m];
            // A member that is no array counts as one element. With m0 a float and m1 an array of
            // two, p0 goes to m0, p1 to m1[0] and p2 to m1[1].
            const uint32_t count = field.type.length == 0 ? 1 : field.type.length;
            for (uint32_t e = 0; e < count; ++e) {
                variable parameter;
                parameter.name = "p" + std::to_string(maker.parameters.size());
                parameter.type = field.type.element();
                // Passing on the member's facts makes call choose arguments that the member may
                // hold.
                parameter.known = known[m];
                function.signature += std::string(maker.parameters.empty() ? "" : ", ") + name_of(parameter.type) +
                                      " " + parameter.name;
                statement store;
                store.pattern = "made." + field.name +
                                (field.type.length == 0 ? std::string() : "[" + std::to_string(e) + "]") + " = " +
                                parameter.name + ";";
                store.removable = false;
                function.body.push_back(store);
                maker.parameters.push_back(parameter);
                maker.directions.push_back(0);
            }
        }
        function.signature += ")";
        statement result;
        result.pattern = "return made;";
        result.removable = false;
        function.body.push_back(result);
        program_.functions.push_back(function);
        functions_.push_back(maker);
    }
}

// Uniforms hold floats in sixteenths up to 4, small integers, and booleans.
void generator::add_uniforms() {
    // Makes up to five uniforms together with their values. They enter the lowest part of scope_,
    // so helper functions and the entry point can read them.
    const int count = below(6);
    for (int u = 0; u < count; ++u) {
        value_type type = numeric_type(true);
        if (chance(15))
            type.length = uint8_t(2 + below(3));
        // Ranges from -1, which means no struct, to the last struct.
        const int structure = below(int(program_.structs.size()) + 1) - 1;
        if (structure >= 0 && chance(25) && packs_alike_in_hlsl(program_, program_.structs[size_t(structure)])) {
            type = value_type{};
            type.structure = int8_t(structure);
            if (chance(30))
                type.length = 2;
        }
        std::vector<double> values;
        // One value for each scalar inside the type, in the order component_kinds lists them.
        // Floats come from 0 to 128, less 64, over 16: -4 to 4 in sixteenths.
        for (scalar kind : component_kinds(program_, type)) {
            values.push_back(kind == scalar::floating           ? (below(129) - 64) / 16.0
                             : kind == scalar::integer          ? below(41) - 20
                             : kind == scalar::unsigned_integer ? below(41)
                                                                : below(2));
        }
        const std::string name = "u" + std::to_string(u);
        add_uniform(program_, name, type, values);
        variable readable;
        readable.name = name;
        readable.type = type;
        // These facts serve plain values and arrays. A struct is read through member_facts_, whose
        // 64 and sixteenths cover the values drawn above.
        readable.known = type.base == scalar::floating ? facts{true, 4, 0.0625} : facts{true, 40, 1};
        readable.writable = false;
        // An array of structs is added to the program but not offered for reading: read_variable
        // and output_part name a member straight after the variable, which would lack the index.
        if (type.structure < 0 || type.length == 0)
            scope_.push_back(readable);
    }
}

// Makes up to two static constants, built from literals alone so that a compiler may fold them.
// They are not writable, and reads_variables does not count them as variables.
void generator::add_constants() {
    const int count = below(3);
    for (int k = 0; k < count; ++k) {
        value_type type = numeric_type(false);
        // A length of 0 means no array; otherwise there are two to five elements.
        type.length = chance(60) ? uint8_t(2 + below(4)) : 0;
        variable constant;
        constant.name = "K" + std::to_string(k);
        constant.type = type;
        constant.writable = false;
        statement line;
        line.pattern = "static const " + name_of(type.element()) + " " + constant.name;
        if (type.length != 0) {
            line.pattern += "[" + std::to_string(type.length) + "] = {";
            for (uint32_t i = 0; i < type.length; ++i) {
                const generated item = literal(type.element());
                // An index may be chosen at run time, so the facts must hold for each element.
                constant.known = i == 0 ? item.known : join(constant.known, item.known);
                // A literal has no operands, so its pattern is already the finished text.
                line.pattern += (i == 0 ? "" : ", ") + item.value.pattern;
            }
            line.pattern += "};";
        } else {
            const generated item = literal(type);
            constant.known = item.known;
            line.pattern += " = " + item.value.pattern + ";";
        }
        program_.globals.push_back(line);
        scope_.push_back(constant);
    }
}

// Makes a helper with one to three parameters. The order matters: parameters enter the scope
// first, then the promised return facts are fixed, then the body is made under both, and only at
// the end does the signature become visible to callers.
void generator::add_function() {
    function_signature signature;
    // Makers are counted too, so with two structs the first helper is f2.
    signature.name = "f" + std::to_string(functions_.size());
    const bool returns_value = chance(75);
    signature.result = returns_value ? numeric_type(true) : value_type{scalar::floating, 0, 0, 0, -1};
    function_definition function;
    function.signature =
        (returns_value ? name_of(signature.result) : std::string("void")) + " " + signature.name + "(";
    const size_t outer = scope_.size();
    std::vector<statement> prologue;
    const int count = 1 + below(3);
    for (int p = 0; p < count; ++p) {
        variable parameter;
        parameter.name = "a" + std::to_string(p);
        parameter.type = numeric_type(true);
        int direction = chance(65) ? 0 : 1 + below(2);
        // A void function has no other way to give anything back, so its first parameter is always
        // out or inout.
        if (!returns_value && p == 0)
            direction = 1 + below(2);
        // Inputs take values of known size; outs and inouts take free variables.
        if (direction == 0) {
            parameter.known = parameter.type.base == scalar::floating ? facts{chance(70), 64, 0.0625}
                                                                      : facts{true, 64, 1};
            // An input that may be rounded has no known grain either.
            if (!parameter.known.exact)
                parameter.known.grain = 0;
            parameter.free = false;
        } else {
            // Callers pass only free variables here, and both sides assume nothing more than the
            // widest facts of the type.
            parameter.free = true;
            parameter.known =
                parameter.type.base == scalar::floating ? loose() : facts{true, unbounded, 1};
        }
        if (parameter.type.base == scalar::boolean)
            parameter.known.size = 1;
        const char *qualifiers[] = {"", "out ", "inout "};
        function.signature += std::string(p == 0 ? "" : ", ") + qualifiers[direction] + name_of(parameter.type) +
                              " " + parameter.name;
        signature.parameters.push_back(parameter);
        signature.directions.push_back(direction);
        variable local = parameter;
        // An input stays read-only in the body, so its facts hold from the first statement to the
        // last.
        local.writable = direction != 0;
        scope_.push_back(local);
        if (direction == 1) {
            // An out parameter is set before anything reads it.
            statement set;
            set.pattern = parameter.name + " = $;";
            set.removable = false;
            set.expressions.push_back(literal(parameter.type).value);
            // The prologue goes in front of the random statements, so out parameters are set even
            // when an early return follows.
            prologue.push_back(set);
        }
    }
    function.signature += ")";
    in_function_ = true;
    function_result_ = signature.result;
    function_returns_ = returns_value ? loose() : facts{};
    // Promising at most 64 in sixteenths lets such calls serve where an exact value is needed.
    // Integers always get an exact promise, without a limit on size; their grain of 1 satisfies
    // the sixteenths.
    if (returns_value && (signature.result.base != scalar::floating || chance(50)))
        function_returns_ = facts{true, signature.result.base == scalar::floating ? 64.0 : unbounded, 0.0625};
    if (signature.result.base == scalar::boolean)
        function_returns_.size = 1;
    // Turns off early returns, which would need a value.
    if (!returns_value)
        in_function_ = false;
    function.body = prologue;
    const std::vector<statement> body = block(2, 2 + below(4));
    function.body.insert(function.body.end(), body.begin(), body.end());
    if (returns_value) {
        statement result;
        result.pattern = "return $;";
        result.removable = false;
        // The block has closed its scope, so this value reads parameters, uniforms and constants,
        // not locals of the body.
        result.expressions.push_back(value_for(signature.result, 3, function_returns_).value);
        function.body.push_back(result);
    }
    in_function_ = false;
    // Drops the parameters; the uniforms and constants below them stay for the next function.
    scope_.resize(outer);
    signature.returns = function_returns_;
    if (!returns_value)
        signature.result.rows = 0;
    program_.functions.push_back(function);
    functions_.push_back(signature);
}

// One component of a variable as a float. A conversion of the same integer gives the same
// float in both, so such a channel is compared exactly.
generated generator::output_part(const variable &source) {
    // Narrows the text and the type step by step: member, array element, matrix row, component.
    // For u1 with a member m0 that is an array of float3x2, it may give u1.m0[1][2].x.
    value_type type = source.type;
    std::string text = source.name;
    facts known = source.known;
    if (type.structure >= 0) {
        const std::vector<member> &members = program_.structs[size_t(type.structure)].members;
        const size_t m = size_t(below(int(members.size())));
        text += "." + members[m].name;
        // The member's own facts replace those of the struct, which say nothing of its parts.
        known = member_facts_[size_t(type.structure)][m];
        type = members[m].type;
    }
    if (type.length != 0) {
        text += "[" + std::to_string(below(type.length)) + "]";
        type = type.element();
    }
    if (type.matrix())
        text += "[" + std::to_string(below(type.rows)) + "]";
    // A matrix row has cols components, a vector has rows; a scalar needs no letter.
    if (type.matrix() || type.rows > 1)
        text += std::string(".") + "xyzw"[below(type.matrix() ? type.cols : type.rows)];
    generated out;
    if (type.base == scalar::floating) {
        out.value = node(text, make_type(scalar::floating));
        out.known = known;
    } else {
        out.value = node("((float)" + text + ")", make_type(scalar::floating));
        out.known = {true, float_cap, 1};
    }
    return out;
}

// Sets in_main_ for the rest of the run, which allows pos in expressions, so it has to come after
// the helper functions. Up to ten statements are followed by a return whose four channels each
// carry their own exactness.
void generator::add_main() {
    in_main_ = true;
    program_.main_body = block(3, 3 + below(8));
    statement result;
    result.pattern = "return float4($, $, $, $);";
    result.removable = false;
    // Channels read what the body made, so that little of it is dead.
    std::vector<const variable *> made;
    for (const variable &candidate : scope_)
        made.push_back(&candidate);
    for (int channel = 0; channel < 4; ++channel) {
        generated value = made.empty() || chance(30) ? any_value(make_type(scalar::floating), 4)
                                                     : output_part(*made[size_t(below(int(made.size())))]);
        if (!made.empty() && chance(50)) {
            // One addition of two values that agree gives values that agree.
            const generated other = output_part(*made[size_t(below(int(made.size())))]);
            value.value = node("($ + $)", value.value.type, {value.value, other.value});
            value.known.exact = value.known.exact && other.known.exact;
        }
        result.expressions.push_back(value.value);
        // Marks the channel by the facts of the final expression, so it must come after the
        // optional sum has been taken into account.
        program_.exact_channels[size_t(channel)] = value.known.exact;
    }
    program_.main_body.push_back(result);
}

// Each step uses what the earlier ones left behind: uniforms may be of struct type, functions read
// uniforms and constants, and the entry point calls the functions.
shader_program generator::run() {
    add_structs();
    add_uniforms();
    add_constants();
    const int functions = below(4);
    for (int f = 0; f < functions; ++f)
        add_function();
    add_main();
    return program_;
}

} // namespace

// A new generator for each call, so programs do not influence one another and the seed alone
// decides the draws.
shader_program generate_program(uint64_t seed) { return generator(seed).run(); }

} // namespace differential
