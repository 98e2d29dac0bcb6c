/*
 * Translates between packets and text frames, and works out how long to wait before a
 * reconnection. decode() moves one position through the text, past type, namespace, id and JSON in
 * that order, and lets validate() judge the result; encode() writes the same order but checks
 * nothing. The functions share no state.
 */
#include "platform/socketio/socketio_packet.h"

#include "platform/json/bounded_json.h"

#include <algorithm>
#include <cmath>

namespace socketio {

namespace {

// An ack id longer than this is no id of ours; it would also overflow.
constexpr int kMaxIdDigits = 15;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns an empty text when the data fits the type. The socket relies on this: it reads an
// event's name and an acknowledgement's id without checking again.
QString validate(const Packet& packet)
{
    switch (packet.type) {
    case PacketType::connect:
        if (!packet.data.is_null() && !packet.data.is_object())
            return QStringLiteral("a connect packet whose data is not an object");
        return {};
    case PacketType::disconnect:
        return {};
    case PacketType::event:
        if (!packet.data.is_array() || packet.data.empty() || !packet.data.front().is_string())
            return QStringLiteral("an event packet without an event name");
        return {};
    case PacketType::ack:
        if (!packet.id)
            return QStringLiteral("an acknowledgement without an id");
        if (!packet.data.is_array())
            return QStringLiteral("an acknowledgement whose data is not an array");
        return {};
    case PacketType::connectError:
        if (!packet.data.is_object() && !packet.data.is_string())
            return QStringLiteral("a connect error without a message");
        return {};
    case PacketType::binaryEvent:
    case PacketType::binaryAck:
        return QStringLiteral("a binary packet");
    }
    return QStringLiteral("an unknown packet type");
}

} // namespace

QByteArray dump(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray encode(const Packet& packet)
{
    QByteArray frame;
    frame += char(EngineType::message);
    frame += char('0' + int(packet.type));
    // The default namespace is left out. An event with id 7 and data ["a"] becomes 427["a"] in
    // "/", and 42/sync,7["a"] in "/sync".
    if (packet.nsp != u"/") {
        frame += packet.nsp.toUtf8();
        frame += ',';
    }
    if (packet.id)
        frame += QByteArray::number(*packet.id);
    if (!packet.data.is_null()) {
        // Appended as written: a frame can hold a page of megabytes.
        const std::string data = packet.data.dump(-1, ' ', false, Json::error_handler_t::replace);
        frame.append(data.data(), qsizetype(data.size()));
    }
    return frame;
}

Decoded decode(QByteArrayView text)
{
    Decoded result;
    if (text.isEmpty() || !isDigit(text[0]) || text[0] > '6') {
        result.error = QStringLiteral("an unknown packet type");
        return result;
    }
    Packet packet;
    packet.type = PacketType(text[0] - '0');
    qsizetype pos = 1;
    if (packet.type == PacketType::binaryEvent || packet.type == PacketType::binaryAck) {
        result.error = QStringLiteral("a binary packet");
        return result;
    }
    if (pos < text.size() && text[pos] == '/') {
        // Without a comma the rest of the text is the namespace: "0/sync" gives "/sync", no id and
        // null data.
        const qsizetype comma = text.indexOf(',', pos);
        const qsizetype end = comma < 0 ? text.size() : comma;
        packet.nsp = QString::fromUtf8(text.sliced(pos, end - pos));
        pos = comma < 0 ? text.size() : comma + 1;
    }
    const qsizetype idStart = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    if (pos > idStart) {
        if (pos - idStart > kMaxIdDigits) {
            result.error = QStringLiteral("an acknowledgement id out of range");
            return result;
        }
        packet.id = text.sliced(idStart, pos - idStart).toLongLong();
    }
    if (pos < text.size()) {
        boundedjson::Parsed parsed = boundedjson::parse(text.sliced(pos));
        if (!parsed.ok()) {
            result.error = parsed.outcome == boundedjson::Parsed::Outcome::tooDeep
                               ? QStringLiteral("packet data nested too deep")
                               : QStringLiteral("packet data that is not JSON");
            return result;
        }
        packet.data = std::move(parsed.value);
    }
    // The packet is handed over only when validate() finds nothing wrong, so a result holds either
    // a packet or an error.
    result.error = validate(packet);
    if (result.error.isEmpty())
        result.packet = std::move(packet);
    return result;
}

int backoffDelay(int attempt, int minMs, int maxMs, double jitter, double random01)
{
    if (minMs <= 0 || maxMs <= 0)
        return 0;
    // Doubling past the cap is pointless and would overflow.
    const int exponent = std::clamp(attempt, 0, 30);
    // With minMs 1000, attempt 3 gives 8000. One random number sets both the size and the
    // direction of the jitter: at jitter 0.5, 0.25 means a deviation of 1000, and its first
    // decimal, 2, is even, so 7000; 0.75 means 3000 and an odd 7, so 11000.
    double ms = double(minMs) * std::pow(2.0, exponent);
    if (jitter > 0) {
        const double deviation = std::floor(random01 * jitter * ms);
        ms = (int(std::floor(random01 * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    // Clamped after the jitter, so 11000 with a cap of 10000 gives 10000, and while still a
    // double, because the doubled value may not fit an int.
    return int(std::clamp(ms, 0.0, double(maxMs)));
}

} // namespace socketio
