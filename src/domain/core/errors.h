#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// The errors that make an operation fail, rather than answer with a result:
// a value of the wrong kind, a text that does not parse, an index outside an
// enum's values, and a refusal of the local database. They propagate through
// co_await to the state holder that called. Their texts never carry a secret.
class PenmoorError : public std::runtime_error {
  public:
    explicit PenmoorError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

class TypeError : public PenmoorError {
  public:
    using PenmoorError::PenmoorError;
};

class FormatError : public PenmoorError {
  public:
    using PenmoorError::PenmoorError;
};

class RangeError : public PenmoorError {
  public:
    using PenmoorError::PenmoorError;
};

class DatabaseError : public PenmoorError {
  public:
    using PenmoorError::PenmoorError;
};

// A request to the web API or a download that failed in transport: no reply,
// a status outside 200 to 299, a broken transfer or an unreadable body. The
// HTTP hooks report it before the caller sees it. The text names the method,
// the address without query values and the reason, never a header or a body.
class TransportError : public PenmoorError {
  public:
    // Without a status nothing answered; with one, the server did.
    TransportError(int status, const QString& message)
        : TransportError(status, message, status != 0)
    {
    }
    TransportError(int status, const QString& message, bool answered)
        : PenmoorError(message), _status(status), _answered(answered)
    {
    }
    // The reply's status, 0 when no reply arrived.
    int status() const { return _status; }
    // Whether the server answered (an error status, an unreadable body):
    // false for a connection that was refused, reset or stalled, or a reply
    // that broke off. Only an answer can be a refusal; no answer says only
    // that the service cannot be reached now.
    bool answered() const { return _answered; }

  private:
    int _status;
    bool _answered;
};

// Whether the error is a TransportError that got no answer from the server.
bool isUnanswered(const std::exception_ptr& error);
