#include "osc/OSCServer.h"

#include "base/LifecycleTrace.h"

namespace
{
std::atomic<OSCServer*> instance { nullptr };
}

OSCServer* OSCServer::getInstance()
{
    if (auto* s = instance.load())
        return s;
    auto* s = new OSCServer();
    instance = s;
    return s;
}

OSCServer* OSCServer::getInstanceIfExists() noexcept
{
    return instance.load();
}

void OSCServer::deleteInstance()
{
    if (auto* s = instance.exchange (nullptr))
    {
        s->disconnect();
        delete s;
    }
}

OSCServer::OSCServer()
{
    LifecycleTrace::created ("OSCServer");
    sendQueue.startThread();
}

OSCServer::~OSCServer()
{
    sendQueue.stopThread (1000);
    LifecycleTrace::deleted ("OSCServer");
}

bool OSCServer::disconnect()
{
    const bool was = connected;
    connected = false;
    return was;
}

void OSCServer::SendQueue::run()
{
    while (! threadShouldExit())
        wait (-1);
}
