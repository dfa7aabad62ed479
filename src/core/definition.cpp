#include "core/definition.hpp"

std::vector<Definition> ParseDefinitions(std::string_view text) {
    std::vector<Definition> definitions;
    if (text.empty()) return definitions;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view item = text.substr(start, comma - start);
        const std::size_t equals = item.find('=');
        Definition definition{std::string(item.substr(0, equals)), {}};
        if (equals != std::string_view::npos) definition.value = item.substr(equals + 1);
        if (!definition.name.empty()) definitions.push_back(std::move(definition));
        start = comma + 1;
    }
    return definitions;
}

std::string JoinDefinitions(const std::vector<Definition>& definitions) {
    std::string text;
    for (const Definition& definition : definitions) {
        if (!text.empty()) text += ',';
        text += definition.name;
        if (!definition.value.empty()) text += "=" + definition.value;
    }
    return text;
}
