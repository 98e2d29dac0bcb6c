/*
 * Keeps the message as UTF-8 in std::runtime_error, where message() decodes it again.
 */
#include "platform/secrets/secret_store.h"

SecretStoreError::SecretStoreError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), _kind(kind)
{
}
