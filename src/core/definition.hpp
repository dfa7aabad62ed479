#pragma once

#include <string>
#include <string_view>
#include <vector>

// One preprocessor definition; an empty value stands for the name alone.
struct Definition {
    std::string name;
    std::string value;
    bool operator==(const Definition&) const = default;
};

// "A=1,B,C=" gives A with 1, B and C with empty values; items without a name are dropped.
std::vector<Definition> ParseDefinitions(std::string_view text);
std::string JoinDefinitions(const std::vector<Definition>& definitions);
