#include "extensions/ExternalAPI.h"

#include "app/LifecycleTrace.h"

namespace
{
std::atomic<ExternalAPI*> instance { nullptr };
}

ExternalAPI* ExternalAPI::getInstance()
{
    if (auto* e = instance.load())
        return e;
    auto* e = new ExternalAPI();
    instance = e;
    return e;
}

ExternalAPI* ExternalAPI::getInstanceIfExists() noexcept
{
    return instance.load();
}

void ExternalAPI::deleteInstance()
{
    delete instance.exchange (nullptr);
}

ExternalAPI::ExternalAPI()   { LifecycleTrace::created ("ExternalAPI"); }
ExternalAPI::~ExternalAPI()  { LifecycleTrace::deleted ("ExternalAPI"); }

void ExternalAPI::forEachLibrary (const std::function<void (Library&)>& function)
{
    for (auto& library : libraries)
        function (library);
}

void ExternalAPI::notifyHostClosing()
{
    forEachLibrary ([] (Library&) {});
}
