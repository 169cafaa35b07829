/*
 * The one TLS configuration of every HTTPS client: TLS only (no SSL 2 or 3),
 * automatic elliptic-curve key exchange.
 */
#pragma once

#include <QSslConfiguration>

// The shared configuration, made on first use.
const QSslConfiguration &getSslContext();
// Applies those rules to a configuration.
void configureSslContext(QSslConfiguration &context);
// Forgets the shared configuration (made again on next use).
void forgetSslContext();
