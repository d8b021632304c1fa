#include "scripthost/SystemFunctionSources.h"
#include <mutex>

namespace
{
    struct InstalledSources
    {
        std::mutex lock;
        SystemFunctionSources::Source slots[(int) SystemFunctionSources::Slot::numSlots];
    };

    InstalledSources& installed()
    {
        static InstalledSources s;
        return s;
    }
}

void SystemFunctionSources::install (Slot slot, Source source)
{
    auto& s = installed();
    const std::lock_guard<std::mutex> l (s.lock);
    s.slots[(int) slot] = std::move (source);
}

void SystemFunctionSources::uninstall (Slot slot)
{
    install (slot, {});
}

std::vector<SystemFunctionInfo> SystemFunctionSources::collect (ScriptOwnerKind kind)
{
    std::vector<Source> sources;

    {
        auto& s = installed();
        const std::lock_guard<std::mutex> l (s.lock);
        sources.assign (std::begin (s.slots), std::end (s.slots));
    }

    std::vector<SystemFunctionInfo> functions;

    for (auto& source : sources)
        if (source != nullptr)
            source (kind, functions);

    return functions;
}
