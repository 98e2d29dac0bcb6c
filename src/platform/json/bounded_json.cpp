#include "platform/json/bounded_json.h"

namespace boundedjson {

Parsed parse(QByteArrayView text, int maxDepth)
{
    using Json = nlohmann::ordered_json;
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
