#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The frames of Socket.IO 5 over Engine.IO 4 on a websocket. An Engine.IO
// frame is one type digit and its data; a Socket.IO packet travels inside an
// Engine.IO "message" frame ('4'):
//
//   <type digit>[/<namespace>,][<ack id>][<JSON data>]
//
// e.g. "40/sync," (connect), "42/sync,[\"pull\",{...}]" (event),
// "43/sync,7[...]" (acknowledgement), "44/sync,{\"message\":...}" (refused).
namespace socketio {

using Json = nlohmann::ordered_json;

enum class EngineType : char {
    open = '0',
    close = '1',
    ping = '2',
    pong = '3',
    message = '4',
    upgrade = '5',
    noop = '6',
};

enum class PacketType {
    connect = 0,
    disconnect = 1,
    event = 2,
    ack = 3,
    connectError = 4,
    binaryEvent = 5,
    binaryAck = 6,
};

struct Packet {
    PacketType type = PacketType::event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    Json data; // null when the packet carries none
};

// The Engine.IO "message" frame of a packet, its leading '4' included.
QByteArray encode(const Packet& packet);

// The JSON text of a value. Invalid UTF-8 is replaced rather than failing.
QByteArray dump(const Json& value);

struct Decoded {
    std::optional<Packet> packet;
    QString error; // why the packet was refused, when it was
};

// Reads the Socket.IO packet inside a "message" frame (the text after the
// '4'). The data is parsed with the nesting bound of boundedjson; a packet
// whose data does not fit its type (an event that is not an array starting
// with a name, a connect that is not an object, ...) is refused. Binary
// packets are refused too: this client sends and takes JSON only.
Decoded decode(QByteArrayView text);

// The wait before reconnection attempt `attempt` (0 first): `minMs` doubled
// per attempt, moved by up to `jitter` of itself up or down as `random01`
// (in [0, 1)) says, and capped at `maxMs`.
int backoffDelay(int attempt, int minMs, int maxMs, double jitter, double random01);

} // namespace socketio
