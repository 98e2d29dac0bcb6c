/*
 * Keeps one Socket.IO namespace connected over a websocket, reconnects after a loss and passes
 * events to handlers registered by name. An attempt runs from _startAttempt() through the server's
 * open frame, which starts the ping watchdog and sends the namespace request, to the server's
 * connect packet, which flushes the queued events. Incoming text goes through _onText() and
 * _onPacket() to _deliver(). Losses meet in _onLost(), which moves to the waiting state and
 * schedules a retry unless a handler chose otherwise. _teardown() ends each connection and raises
 * _generation, by which late signals of an old websocket are recognised.
 */
#include "platform/socketio/socketio_socket.h"

#include "core/utils/logger.h"
#include "core/utils/redact.h"
#include "platform/json/bounded_json.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslError>
#include <QWebSocket>

#include <algorithm>
#include <climits>

Q_LOGGING_CATEGORY(lcSocketIo, "penmoor.socketio")

namespace socketio {

namespace {

// How long a closed websocket may take over its closing handshake before it
// is dropped all the same.
constexpr int kCloseGraceMs = 5000;

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Used in both directions: send() refuses these names and _onPacket() drops them, so a handler for
// "connect" or "disconnect" hears the socket itself and not the server.
bool isReserved(const QString& event)
{
    static const QStringList reserved = {
        QStringLiteral("connect"),         QStringLiteral("connect_error"),
        QStringLiteral("connect_timeout"), QStringLiteral("disconnect"),
        QStringLiteral("disconnecting"),   QStringLiteral("newListener"),
        QStringLiteral("removeListener")};
    return reserved.contains(event);
}

QString namespaceOf(const QUrl& address)
{
    QString path = address.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Whatever is not https or wss becomes plain ws, so the address has to pass checkAddress() first,
// as it does in the constructor.
QString secureScheme(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == u"https" || scheme == u"wss" ? QStringLiteral("wss") : QStringLiteral("ws");
}

Json text(const QString& value)
{
    return Json(value.toStdString());
}

} // namespace

// Returns why the address is refused, or an empty text when it is acceptable; the constructor
// throws the reason as an Error.
QString Socket::checkAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return QStringLiteral("the sync channel needs an address with a host");
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http" && scheme != u"https" && scheme != u"ws" && scheme != u"wss")
        return QStringLiteral("the sync channel does not speak \"%1\"; use wss").arg(scheme);
    if ((scheme == u"http" || scheme == u"ws") && !isLoopbackHost(address.host()))
        return QStringLiteral("plain ws is allowed only to a loopback host, not to %1; use wss")
            .arg(address.host());
    return {};
}

QUrl Socket::engineUrl(const QUrl& address, const QList<std::pair<QString, QString>>& query)
{
    QUrl url;
    url.setScheme(secureScheme(address));
    url.setHost(address.host());
    url.setPort(address.port());
    url.setPath(QStringLiteral("/socket.io/"));
    QByteArray encoded = "EIO=4&transport=websocket";
    for (const auto& [key, value] : query) {
        // These two are set above; a second value from the caller would make the query ambiguous.
        if (key == u"EIO" || key == u"transport")
            continue;
        // Key and value are encoded separately, so a value such as "a&b" becomes a%26b and cannot
        // start a parameter of its own.
        encoded += '&' + QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

Socket::Socket(const QUrl& address, SocketOptions options, QObject* parent)
    : QObject(parent), _options(std::move(options))
{
    const QString refused = checkAddress(address);
    if (!refused.isEmpty())
        throw Error(refused);
    _nsp = namespaceOf(address);
    _address = address;
    _engineUrl = engineUrl(address, _options.query);
    // The address used in logs and messages is built without the query and the user info, so
    // neither appears there.
    QUrl display;
    display.setScheme(secureScheme(address));
    display.setHost(address.host());
    display.setPort(address.port());
    display.setPath(_nsp);
    _display = display.toString();

    _watchdog.setSingleShot(true);
    _connectTimer.setSingleShot(true);
    _reconnectTimer.setSingleShot(true);
    connect(&_watchdog, &QTimer::timeout, this, [this] {
        _onLost(QStringLiteral("ping timeout"), QStringLiteral("no ping from the server in time"));
    });
    // The time covers the whole way to the server's connect packet, not just the opening of the
    // websocket: _onNamespaceConnected() is what stops this timer on success.
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        if (_state != State::connecting)
            return;
        _teardown(false);
        // Set before the handlers run. _retryUnlessChanged() schedules a retry only if the state
        // is still waiting, so a handler that calls open() or disconnectFromServer() has the last
        // word.
        _state = State::waiting;
        qCInfo(lcSocketIo) << "no connection to" << _display << "in time";
        const QPointer<Socket> self(this);
        if (!_deliver(QStringLiteral("connect_timeout"), Json(_options.connectTimeoutMs)))
            return;
        emit connectTimedOut();
        if (self)
            _retryUnlessChanged();
    });
    connect(&_reconnectTimer, &QTimer::timeout, this, [this] {
        if (_state == State::waiting)
            _startAttempt();
    });
}

Socket::~Socket()
{
    destroy();
}

std::shared_ptr<Socket> Socket::create(const QUrl& address, SocketOptions options)
{
    // Dead at once, deleted from the event loop: the last owner may let go
    // inside one of the socket's own handlers.
    return std::shared_ptr<Socket>(new Socket(address, std::move(options)), [](Socket* socket) {
        socket->destroy();
        socket->deleteLater();
    });
}

// Takes effect at the next attempt; a websocket that is already opening or open keeps the query it
// started with.
void Socket::setQuery(QList<std::pair<QString, QString>> query)
{
    _options.query = std::move(query);
    _engineUrl = engineUrl(_address, _options.query);
}

void Socket::open()
{
    if (_state != State::closed && _state != State::waiting)
        return;
    // Opening from closed starts the delays afresh. Opening while waiting cuts the wait short but
    // keeps the count, so if this attempt fails too, the delays go on growing.
    if (_state == State::closed)
        _attempts = 0;
    _disconnectedByServer = false;
    _refusedByServer = false;
    _startAttempt();
}

// Also ends a running attempt or a pending retry, but then silently: handlers and signal hear of
// it only if the namespace was connected.
void Socket::disconnectFromServer()
{
    _disconnectedByServer = false;
    _refusedByServer = false;
    if (_state == State::destroyed || _state == State::closed)
        return;
    const bool wasConnected = _state == State::connected;
    // Has to come before the change of state, since _teardown() sends the disconnect packet only
    // while the state is still connected.
    _teardown(true);
    _state = State::closed;
    // Waiting acknowledgement handlers are dropped uncalled. Events in _queue stay and go out
    // after the next connect.
    _acks.clear();
    if (!wasConnected)
        return;
    const QPointer<Socket> self(this);
    const QString reason = QStringLiteral("io client disconnect");
    if (_deliver(QStringLiteral("disconnect"), text(reason)) && self)
        emit disconnected(reason);
}

// Final and silent: afterwards open(), on() and send() return at once, and no handler or signal
// tells of the end. A second call does nothing, which matters because the deleter of create() and
// the destructor both make one.
void Socket::destroy()
{
    if (_state == State::destroyed)
        return;
    _teardown(true);
    _state = State::destroyed;
    _disconnectedByServer = false;
    _refusedByServer = false;
    _queue.clear();
    _acks.clear();
    _handlers.clear();
    ++_handlerEpoch;
}

void Socket::dispose()
{
    // The handlers go first: whoever disposes is not called back from inside.
    _handlers.clear();
    _queue.clear();
    // _deliver() walks a copy of the handler list, so clearing _handlers alone would not stop a
    // delivery in progress; the changed epoch does.
    ++_handlerEpoch;
    // The disconnected() signal is still emitted if the socket was connected. Unlike after
    // destroy(), the socket can be given handlers and opened again.
    disconnectFromServer();
}

// Handlers of one event run in the order they were added. One added during a delivery of that
// event is first called at the next, because the running delivery works on a copy.
void Socket::on(const QString& event, Handler handler)
{
    if (_state == State::destroyed || !handler)
        return;
    _handlers[event].append(std::move(handler));
}

void Socket::off(const QString& event)
{
    if (_handlers.remove(event) > 0)
        ++_handlerEpoch;
}

void Socket::send(const QString& event, Json arg)
{
    send(event, std::move(arg), {});
}

void Socket::send(const QString& event, Json arg, AckHandler ack)
{
    if (_state == State::destroyed)
        return;
    if (isReserved(event)) {
        qCWarning(lcSocketIo) << "the event name" << event << "is reserved; not sent";
        return;
    }
    Outgoing outgoing{event, std::move(arg), std::move(ack)};
    if (_state == State::connected) {
        _transmit(std::move(outgoing));
        return;
    }
    // A newer event of a name says all that an older one waiting said.
    _queue.removeIf([&event](const Outgoing& waiting) { return waiting.event == event; });
    // Appended at the end, so a replaced event loses its place: sending a, b, a leaves b and then
    // the newer a. The acknowledgement handler of the older one goes with it, uncalled.
    _queue.append(std::move(outgoing));
}

void Socket::_startAttempt()
{
    // Must precede the copy of _generation below: it raises the number, and handlers holding the
    // old one would ignore their own websocket.
    _teardown(false);
    _state = State::connecting;
    _lastError.clear();
    const quint64 generation = _generation;
    auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _ws = ws;
    // At least 1, because a negative option cast to an unsigned number would turn into an enormous
    // limit.
    const quint64 cap = quint64(std::max<qint64>(_options.maxPayloadBytes, 1));
    ws->setMaxAllowedIncomingMessageSize(cap);
    ws->setMaxAllowedIncomingFrameSize(cap);
    connect(ws, &QWebSocket::textMessageReceived, this, [this, generation](const QString& message) {
        if (generation == _generation)
            _onText(message);
    });
    connect(ws, &QWebSocket::binaryMessageReceived, this, [this, generation](const QByteArray&) {
        if (generation == _generation)
            _onLost(
                QStringLiteral("parse error"),
                QStringLiteral("the server sent a binary frame, which this client does not take"));
    });
    connect(ws, &QWebSocket::disconnected, this, [this, generation] {
        if (generation != _generation)
            return;
        _onLost(QStringLiteral("transport close"),
                _lastError.isEmpty() ? QStringLiteral("the connection to %1 closed").arg(_display)
                                     : _lastError);
    });
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The error signal was renamed in Qt 6.5; both forms carry the same argument.
    const auto errorSignal = &QWebSocket::errorOccurred;
#else
    const auto errorSignal = qOverload<QAbstractSocket::SocketError>(&QWebSocket::error);
#endif
    connect(ws, errorSignal, this, [this, generation, ws](QAbstractSocket::SocketError) {
        if (generation != _generation)
            return;
        // The TLS errors say more than the socket's last word.
        const QString message =
            QStringLiteral("the connection to %1 failed: %2")
                .arg(_display, _lastError.isEmpty() ? ws->errorString() : _lastError);
        _lastError = message;
        // _onLost() tears the websocket down and raises the generation, so a disconnected signal
        // following the error does not report the same loss twice.
        _onLost(QStringLiteral("transport error"), message);
    });
    // The errors are reported, never ignored: the handshake then fails.
    connect(ws, &QWebSocket::sslErrors, this, [this, generation](const QList<QSslError>& errors) {
        if (generation != _generation)
            return;
        QStringList texts;
        for (const QSslError& error : errors)
            texts.append(error.errorString());
        _lastError = QStringLiteral("TLS: ") + texts.join(QStringLiteral("; "));
    });
    // Zero or less means no limit of our own on how long the attempt may take.
    if (_options.connectTimeoutMs > 0)
        _connectTimer.start(_options.connectTimeoutMs);
    qCDebug(lcSocketIo) << "connecting to" << _display;
    ws->open(QNetworkRequest(_engineUrl));
}

// Ends the websocket, the timers and the Engine.IO session, but leaves _state, _queue and _acks to
// the caller, since a loss, a refusal and a destruction each treat them differently. Calling it
// without a websocket is fine.
void Socket::_teardown(bool tellServer)
{
    ++_generation;
    _watchdog.stop();
    _connectTimer.stop();
    _reconnectTimer.stop();
    if (QWebSocket* ws = std::exchange(_ws, nullptr)) {
        // Cut before closing, so that the end of this websocket does not come back as a lost
        // connection.
        QObject::disconnect(ws, nullptr, this, nullptr);
        if (tellServer && _state == State::connected)
            ws->sendTextMessage(
                QString::fromUtf8(encode(Packet{.type = PacketType::disconnect, .nsp = _nsp})));
        if (!QCoreApplication::instance()) {
            // The process is ending: no event loop is left to close it in.
            delete ws;
        } else {
            // The closing handshake goes on without this socket, which may be
            // on its way out; a server that does not answer it has a few
            // seconds.
            ws->setParent(nullptr);
            // Whichever comes first deletes the websocket: its disconnected signal, or the timer
            // when that signal stays away. Both are set up before close(), which may finish at
            // once.
            connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
            QTimer::singleShot(kCloseGraceMs, ws, &QObject::deleteLater);
            ws->close();
        }
    }
    _engineOpen = false;
    _sid.clear();
}

void Socket::_onText(const QString& message)
{
    // The limit counts bytes, while a QString counts UTF-16 units, so the size is taken after the
    // conversion.
    const QByteArray frame = message.toUtf8();
    if (frame.size() > _options.maxPayloadBytes) {
        _onLost(QStringLiteral("transport error"),
                QStringLiteral("the server sent a frame larger than %1 bytes")
                    .arg(_options.maxPayloadBytes));
        return;
    }
    if (frame.isEmpty()) {
        _onLost(QStringLiteral("parse error"), QStringLiteral("the server sent an empty frame"));
        return;
    }
    const QByteArrayView rest = QByteArrayView(frame).sliced(1);
    switch (EngineType(frame[0])) {
    case EngineType::open:
        _onEngineOpen(rest);
        return;
    case EngineType::close:
        _onLost(QStringLiteral("transport close"),
                QStringLiteral("the server closed the connection"));
        return;
    case EngineType::ping:
        // Before the open frame there is no ping window to restart and no namespace asked for, so
        // pings and messages are ignored until then.
        if (!_engineOpen)
            return;
        // The pong returns the data of the ping: "2abc" is answered with "3abc".
        _sendFrame(QByteArray(1, char(EngineType::pong)) + rest.toByteArray());
        _watchdog.start(_pingWindowMs);
        return;
    case EngineType::pong:
    case EngineType::upgrade:
    case EngineType::noop:
        return;
    case EngineType::message: {
        if (!_engineOpen)
            return;
        Decoded decoded = decode(rest);
        // One unreadable packet costs the whole connection: it counts as a loss and leads to a
        // retry.
        if (!decoded.packet) {
            _onLost(QStringLiteral("parse error"),
                    QStringLiteral("the server sent %1").arg(decoded.error));
            return;
        }
        // This socket joins a single namespace; packets for another are dropped without an error.
        if (decoded.packet->nsp == _nsp)
            _onPacket(std::move(*decoded.packet));
        return;
    }
    }
    // The cast above accepts any character, so one that no case names leaves the switch and ends
    // here.
    _onLost(QStringLiteral("parse error"),
            QStringLiteral("the server sent a frame of an unknown type"));
}

void Socket::_onEngineOpen(QByteArrayView data)
{
    // A repeated open frame is ignored, so the ping window stays fixed for the life of the
    // connection.
    if (_engineOpen)
        return;
    const boundedjson::Parsed parsed = boundedjson::parse(data);
    // Gives -1 for a field that is missing, not an integer or, when unsigned, beyond INT_MAX. A
    // negative number passes through unchanged, and the callers below treat it like -1.
    const auto number = [&parsed](const char* key) -> qint64 {
        if (!parsed.ok() || !parsed.value.is_object())
            return -1;
        const auto it = parsed.value.find(key);
        if (it == parsed.value.end() || !it->is_number_integer())
            return -1;
        if (it->is_number_unsigned())
            return it->get<quint64>() > quint64(INT_MAX) ? -1 : qint64(it->get<quint64>());
        return it->get<qint64>();
    };
    const qint64 interval = number("pingInterval");
    const qint64 timeout = number("pingTimeout");
    // Added as 64-bit numbers, because two values that each fit an int may not fit together:
    // 2000000000 and 2000000000 are refused here.
    if (interval < 0 || timeout < 0 || interval + timeout > INT_MAX) {
        _onLost(QStringLiteral("parse error"),
                QStringLiteral("the server's open frame lacks its ping times"));
        return;
    }
    // The server pings once per interval and may be late by the timeout: 25000 and 20000 allow
    // 45000 ms of silence before the watchdog reports a loss.
    _pingWindowMs = int(interval + timeout);
    // An open frame without this field gives 0, which _transmit() takes as no limit.
    _serverMaxPayload = std::max<qint64>(number("maxPayload"), 0);
    _engineOpen = true;
    _watchdog.start(_pingWindowMs);
    // The websocket is usable now, but the state remains connecting until the server answers with
    // its own connect packet.
    _sendFrame(encode(Packet{.type = PacketType::connect, .nsp = _nsp}));
}

// Takes packets that validate() has passed, which is why ids, names and data are read here without
// further checks. State changes come before handlers, and handlers before the signal, which is
// skipped if a handler ended the socket.
void Socket::_onPacket(Packet packet)
{
    const QPointer<Socket> self(this);
    switch (packet.type) {
    case PacketType::connect:
        // A second connect packet is ignored; it would reset the attempts and announce the
        // connection again.
        if (_state == State::connecting)
            _onNamespaceConnected(packet);
        return;
    case PacketType::connectError: {
        QString message = QStringLiteral("the server refused the connection");
        if (packet.data.is_string())
            message = QString::fromStdString(packet.data.get<std::string>());
        else if (const auto it = packet.data.find("message");
                 it != packet.data.end() && it->is_string())
            message = QString::fromStdString(it->get<std::string>());
        // The text comes from the server and goes to the log, the handlers and the signal, so it
        // is scrubbed once before all three.
        message = redact::scrub(message);
        _teardown(false);
        // Closed, not waiting: after a refusal there is no automatic retry, and a new attempt
        // needs a call to open(). The same holds for a disconnect by the server below.
        _state = State::closed;
        _refusedByServer = true;
        _acks.clear();
        qCInfo(lcSocketIo) << _display << "refused the connection:" << message;
        if (_deliver(QStringLiteral("connect_error"), text(message)) && self)
            emit connectError(message);
        return;
    }
    case PacketType::disconnect: {
        const bool wasConnected = _state == State::connected;
        _teardown(false);
        _state = State::closed;
        _disconnectedByServer = true;
        _acks.clear();
        const QString reason = QStringLiteral("io server disconnect");
        if (wasConnected && _deliver(QStringLiteral("disconnect"), text(reason)) && self)
            emit disconnected(reason);
        return;
    }
    case PacketType::event: {
        if (_state != State::connected)
            return;
        const QString event = QString::fromStdString(packet.data.front().get<std::string>());
        // The server cannot fake the socket's own events.
        if (isReserved(event))
            return;
        // Handlers get the first argument after the name: ["pull",1,2] delivers 1, and ["pull"]
        // delivers null.
        const Json arg = packet.data.size() > 1 ? packet.data[1] : Json();
        if (_deliver(event, arg) && self)
            emit eventReceived(event);
        return;
    }
    case PacketType::ack: {
        // Taken out before it is called, so a repeated acknowledgement finds nothing, and a
        // handler that disconnects, which clears _acks, does not delete itself while running.
        const AckHandler ack = _acks.take(*packet.id);
        if (!ack)
            return;
        try {
            // Gets the whole data array, not just its first element as an event handler does.
            ack(packet.data);
        } catch (...) {
            Logger::error(QStringLiteral("socket acknowledgement handler error"),
                          std::current_exception());
        }
        return;
    }
    case PacketType::binaryEvent:
    case PacketType::binaryAck:
        return;
    }
}

void Socket::_onNamespaceConnected(const Packet& packet)
{
    _connectTimer.stop();
    _state = State::connected;
    // The next loss starts again from the shortest delay.
    _attempts = 0;
    if (const auto it = packet.data.is_object() ? packet.data.find("sid") : packet.data.end();
        packet.data.is_object() && it != packet.data.end() && it->is_string())
        _sid = QString::fromStdString(it->get<std::string>());
    qCDebug(lcSocketIo) << "connected to" << _display;
    // Queued events leave before the "connect" handlers run, so what those handlers send comes
    // after what was waiting. The state is tested again below in case sending lost the connection.
    _flushQueue();
    const QPointer<Socket> self(this);
    if (_state == State::connected && _deliver(QStringLiteral("connect"), Json()) && self)
        emit connected();
}

void Socket::_onLost(const QString& reason, const QString& message)
{
    // Losses are reported once: in the waiting, closed and destroyed states there is no connection
    // left to lose.
    if (_state != State::connecting && _state != State::connected)
        return;
    const bool wasConnected = _state == State::connected;
    _teardown(false);
    _state = State::waiting;
    _acks.clear();
    const QPointer<Socket> self(this);
    // A connection that stood reports "disconnect" with the short reason; an attempt that never
    // got that far reports "connect_error" with the detailed message.
    if (wasConnected) {
        qCInfo(lcSocketIo) << "lost the connection to" << _display << ":" << reason;
        if (!_deliver(QStringLiteral("disconnect"), text(reason)) || !self)
            return;
        emit disconnected(reason);
    } else {
        const QString scrubbed = redact::scrub(message);
        qCInfo(lcSocketIo).noquote() << scrubbed;
        if (!_deliver(QStringLiteral("connect_error"), text(scrubbed)) || !self)
            return;
        emit connectError(scrubbed);
    }
    if (self)
        _retryUnlessChanged();
}

void Socket::_retryUnlessChanged()
{
    // A handler may have closed, reopened or destroyed the socket.
    if (_state != State::waiting)
        return;
    // Without reconnection a loss ends in closed, from where open() can start again.
    if (_options.reconnection)
        _scheduleReconnect();
    else
        _state = State::closed;
}

void Socket::_scheduleReconnect()
{
    // Counted up after the delay is computed, so the first retry uses attempt 0: with a minimum of
    // 1000 and no jitter the waits are 1000, 2000, 4000 and so on up to the maximum.
    const int delay =
        backoffDelay(_attempts, _options.reconnectionDelayMs, _options.reconnectionDelayMaxMs,
                     _options.randomizationFactor, QRandomGenerator::global()->generateDouble());
    if (_attempts < INT_MAX)
        ++_attempts;
    _state = State::waiting;
    _reconnectTimer.start(delay);
}

void Socket::_transmit(Outgoing outgoing)
{
    Packet packet{.type = PacketType::event, .nsp = _nsp};
    if (outgoing.ack)
        packet.id = _nextAckId++;
    // The data is the name followed by exactly one argument, so an event sent without a value
    // carries null: ["pull",null].
    packet.data = Json::array();
    packet.data.push_back(outgoing.event.toStdString());
    packet.data.push_back(std::move(outgoing.arg));
    const QByteArray frame = encode(packet);
    // The frame holds it all now; a page of megabytes is not kept twice while
    // it is sent.
    packet.data = Json();
    // The server drops a connection whose frame is larger than it takes;
    // keeping the connection lets everything else still get through.
    if (_serverMaxPayload > 0 && frame.size() > _serverMaxPayload) {
        Logger::info(QStringLiteral("the event \"%1\" (%2 bytes) is larger than %3 takes (%4 "
                                    "bytes) and was not sent")
                         .arg(outgoing.event)
                         .arg(frame.size())
                         .arg(_display)
                         .arg(_serverMaxPayload));
        // The acknowledgement handler is not registered yet at this point, so it is dropped and no
        // answer is waited for.
        return;
    }
    // Registered before the frame goes out, so the answer is sure to find it.
    if (packet.id)
        _acks.insert(*packet.id, std::move(outgoing.ack));
    _sendFrame(frame);
}

void Socket::_sendFrame(const QByteArray& frame)
{
    if (_ws)
        _ws->sendTextMessage(QString::fromUtf8(frame));
}

void Socket::_flushQueue()
{
    // Taken out whole, so the loop does not walk a list that a send() in the meantime could
    // change.
    QList<Outgoing> queue = std::exchange(_queue, {});
    for (Outgoing& outgoing : queue)
        if (_state == State::connected)
            _transmit(std::move(outgoing));
}

// Returns false when the socket was deleted or destroyed by a handler; the caller must then leave
// without touching a member. Removed handlers end the loop early but still give true, so the
// signal follows. An exception is logged and the next handler runs.
bool Socket::_deliver(const QString& event, const Json& arg)
{
    const QPointer<Socket> self(this);
    const QList<Handler> handlers = _handlers.value(event);
    const quint64 epoch = _handlerEpoch;
    for (const Handler& handler : handlers) {
        try {
            handler(arg);
        } catch (...) {
            Logger::error(QStringLiteral("socket handler error"), std::current_exception());
        }
        // The pointer is tested first, because _state can no longer be read once the socket is
        // deleted.
        if (!self || _state == State::destroyed)
            return false;
        if (epoch != _handlerEpoch)
            break;
    }
    return true;
}

} // namespace socketio
