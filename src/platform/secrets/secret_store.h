#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

// Why a credential-store operation failed. Unavailable means there is no store
// to talk to at all (no backend, no session bus), which a caller may survive
// by keeping secrets elsewhere; Failed is any other refusal. The text names
// the entry and the store's reason, never the secret.
class SecretStoreError : public std::runtime_error {
  public:
    enum class Kind { Unavailable, Failed };

    SecretStoreError(Kind kind, const QString& message);

    Kind kind() const { return _kind; }
    QString message() const { return QString::fromUtf8(what()); }

  private:
    Kind _kind;
};

// Secrets kept under a name, such as an access token or a remembered password.
//
// Operations on one name take effect in the order they were issued, whether or
// not the caller awaits each before issuing the next: a read issued right after
// a write sees that write, and of two quick writes the second one stays.
//
// A read cannot tell an empty secret from none, so writing an empty text
// removes the entry. Removing a missing entry is not an error. A failure
// throws SecretStoreError.
//
// The store must outlive the operations issued on it.
class SecretStore {
  public:
    virtual ~SecretStore() = default;

    // The secret stored under the name, or an empty text when there is none.
    virtual QCoro::Task<QString> read(QString name) = 0;
    virtual QCoro::Task<void> write(QString name, QString secret) = 0;
    virtual QCoro::Task<void> remove(QString name) = 0;

    // Whether what is stored now is still there on the next run of the
    // program. The user is told when it is not.
    virtual bool isPersistent() const = 0;
};
