#include "extensions/ExternalAPI.h"

#include "base/LifecycleTrace.h"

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

void ExternalAPI::forEachLibraryUntil (const std::function<bool (Library&)>& function)
{
    for (auto& library : libraries)
        if (function (library))
            return;
}

void ExternalAPI::addLibrary (Library library)
{
    libraries.push_back (std::move (library));
}

void ExternalAPI::notifyHostClosing()
{
    forEachLibrary ([] (Library&) {});
}
