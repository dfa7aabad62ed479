/*
 * Reads and writes a comma-separated list of NAME=VALUE items, keeping their order and any
 * duplicates.
 */
#include "core/definition.hpp"

#include "core/comma_list.hpp"

std::vector<Definition> ParseDefinitions(std::string_view text)
{
    std::vector<Definition> definitions;
    for (const std::string& item : SplitCommaList(text)) {
        const std::size_t equals = item.find('=');
        // Without "=" the position is npos and the whole item is the name. Only the first "="
        // splits: "A=1=2" gives "A" and "1=2".
        Definition definition{item.substr(0, equals), {}};
        if (equals != std::string::npos) definition.value = item.substr(equals + 1);
        if (!definition.name.empty()) definitions.push_back(std::move(definition));
    }
    return definitions;
}

std::string JoinDefinitions(const std::vector<Definition>& definitions)
{
    std::string text;
    for (const Definition& definition : definitions) {
        if (!text.empty()) text += ',';
        text += definition.name;
        // An empty value is written without "=", so "A=" comes back as "A".
        if (!definition.value.empty()) text += "=" + definition.value;
    }
    return text;
}
