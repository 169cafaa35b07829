/*
 * Keeps one TLS configuration for the process: the first call copies Qt's default and narrows it,
 * and later calls return the same object.
 */
#include "netmodule/sslcontext.h"

#include <QSslEllipticCurve>

#include <memory>

namespace {
std::unique_ptr<QSslConfiguration> g_sslContext;
} // namespace

void configureSslContext(QSslConfiguration &context)
{
    context.setProtocol(QSsl::TlsV1_2OrLater);
    // Qt negotiates the elliptic curves itself (the automatic choice).
    context.setEllipticCurves({});
}

const QSslConfiguration &getSslContext()
{
    if (!g_sslContext) {
        g_sslContext = std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration());
        configureSslContext(*g_sslContext);
    }
    return *g_sslContext;
}

// References obtained from getSslContext() before this call are no longer valid.
void forgetSslContext() { g_sslContext.reset(); }
