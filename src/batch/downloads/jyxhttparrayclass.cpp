/*
 * Tracks one HTTP request through its state bits: new until restartIfNew starts the clock, then
 * running until setRequestDone marks it done. The client's tag leads from its events back to the
 * slot.
 */
#include "batch/downloads/jyxhttparrayclass.h"

#include "core/globalconfigclass.h"

#include <QIODevice>

using qx::platform::HttpClient;

JyxHttpArrayClass::JyxHttpArrayClass() : client(std::make_unique<HttpClient>())
{
    client->tag = this;
}

JyxHttpArrayClass::~JyxHttpArrayClass()
{
    if (!client)
        return;
    // The handlers go before abandon, so that dropping the request cannot call into a target
    // through them.
    client->onCommand = nullptr;
    client->onHeaderData = nullptr;
    client->onHeaderEnd = nullptr;
    client->onCookie = nullptr;
    client->onLocationChange = nullptr;
    client->onSslHandshakeDone = nullptr;
    client->onRequestDone = nullptr;
    client->abandon();
    client->tag = nullptr;
}

void JyxHttpArrayClass::restartIfNew()
{
    state &= ~kNew;
    startTick = tickCount64();
}

std::unique_ptr<QIODevice> JyxHttpArrayClass::setRequestDone()
{
    state |= kRequestDone;
    return client ? client->takeReceiveStream() : nullptr;
}

double JyxHttpArrayClass::getSecondsSinceStart() const
{
    return double(tickCount64() - startTick) / 1000.0;
}

bool JyxHttpArrayClass::isActive() const
{
    if (!(state & (kNew | kRequestDone)))
        return true;
    // Done but still busy: after 120 s the slot counts as active, after 301 s isReusable releases
    // it instead.
    return (state & kRequestDone) && client && client->busy() && getSecondsSinceStart() <= kStaleSeconds;
}

bool JyxHttpArrayClass::isReusable() const
{
    if (state & kNew)
        return true;
    if (!(state & kRequestDone))
        return false;
    return !client || !client->busy() || getSecondsSinceStart() > kStaleSeconds;
}

JyxHttpArrayClass *JyxHttpArrayClass::ofClient(const HttpClient *c)
{
    return c ? static_cast<JyxHttpArrayClass *>(c->tag) : nullptr;
}
