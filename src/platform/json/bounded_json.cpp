#include "platform/json/bounded_json.h"

#include <algorithm>

namespace boundedjson {

namespace {

// The most arrays and objects open at once anywhere in the text, counted as
// the parser counts them: brackets inside strings (escapes included) do not
// count. Past a syntax error the parser stops, so what the count makes of
// the rest does not matter.
int deepestNesting(QByteArrayView text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

} // namespace

Parsed parse(QByteArrayView text, int maxDepth)
{
    using Json = nlohmann::ordered_json;
    // A text within the limit (nearly every one) takes the plain parser,
    // which builds the value without a call per token.
    if (deepestNesting(text) <= maxDepth) {
        Json value = Json::parse(text.begin(), text.end(), nullptr, false);
        if (value.is_discarded())
            return Parsed{nullptr, Parsed::Outcome::notJson};
        return Parsed{std::move(value), Parsed::Outcome::ok};
    }
    bool tooDeep = false;
    // Refusing a container as it opens keeps everything inside it out of the
    // value, so nothing deeper than the limit is ever built.
    const Json::parser_callback_t guard = [&tooDeep, maxDepth](int depth, Json::parse_event_t event,
                                                               Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json value = Json::parse(text.begin(), text.end(), guard, false);
    if (tooDeep)
        return Parsed{nullptr, Parsed::Outcome::tooDeep};
    if (value.is_discarded())
        return Parsed{nullptr, Parsed::Outcome::notJson};
    return Parsed{std::move(value), Parsed::Outcome::ok};
}

} // namespace boundedjson
