#pragma once

#include <nlohmann/json.hpp>

#include <QByteArrayView>

// Parsing of JSON texts that come from outside: a reply, a stored text. The
// parser itself is iterative, but copying, comparing and dumping a value
// recurse once per level of nesting, so a hostile text a few hundred
// kilobytes long could overflow the stack long after it was read. A text that
// nests deeper than any of ours ever does is refused as it is read.
namespace boundedjson {

// Arrays and objects inside one another; the deepest reply or stored form of
// ours nests about twenty.
inline constexpr int kMaxDepth = 512;

struct Parsed {
    enum class Outcome { ok, notJson, tooDeep };
    nlohmann::ordered_json value; // null unless the text was taken
    Outcome outcome = Outcome::ok;

    bool ok() const { return outcome == Outcome::ok; }
};

Parsed parse(QByteArrayView text, int maxDepth = kMaxDepth);

} // namespace boundedjson
