#include "extensions/ExternalAPI.h"
#include "scripthost/SystemFunctionSources.h"

#include "base/LifecycleTrace.h"
#include "engine/EngineContext.h"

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

ExternalAPI::ExternalAPI()
{
    LifecycleTrace::created ("ExternalAPI");

    // The libraries' script functions join every prelude after the built-in ones.
    SystemFunctionSources::install (SystemFunctionSources::Slot::extensions, [] (ScriptOwnerKind kind, std::vector<SystemFunctionInfo>& functions)
    {
        auto* extensions = getInstanceIfExists();

        if (extensions == nullptr)
            return;

        const int scope = ScriptOwnerKinds::getScopeCode (kind);

        extensions->forEachLibraryUntil ([&] (Library& library)
        {
            if (library.scriptFunctions != nullptr)
                for (auto& entry : library.scriptFunctions (scope))
                    functions.push_back (entry);

            return false;
        });
    });

    ExtensionPanelSource::install (this);
}

ExternalAPI::~ExternalAPI()
{
    SystemFunctionSources::uninstall (SystemFunctionSources::Slot::extensions);
    ExtensionPanelSource::uninstall (this);

    if (attachedEngine != nullptr)
    {
        ExtensionEvents* self = this;
        attachedEngine->state().extensionEvents.compare_exchange_strong (self, nullptr);
    }

    LifecycleTrace::deleted ("ExternalAPI");
}

void ExternalAPI::attachToEngine (EngineContext& context)
{
    attachedEngine = &context;
    context.state().extensionEvents = this;
}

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

bool ExternalAPI::addPanelMenuItems (juce::PopupMenu& menu, std::function<bool (Library&, int)> function)
{
    bool added = false;

    // Libraries are never unloaded while the program runs, so a menu entry may keep
    // its library's index.
    for (size_t i = 0; i < libraries.size(); ++i)
    {
        auto& library = libraries[i];

        if (library.panelNames.isEmpty())
            continue;

        juce::PopupMenu panels;

        for (int p = 0; p < library.panelNames.size(); ++p)
            panels.addItem (library.panelNames[p], [this, i, p, function]
            {
                if (i < libraries.size())
                    function (libraries[i], p);
            });

        menu.addSubMenu (library.name, panels);
        added = true;
    }

    return added;
}

bool ExternalAPI::addPanelMenuItems (juce::PopupMenu& menu, PanelAction action)
{
    return addPanelMenuItems (menu, [action] (Library& library, int index)
    {
        const auto text = library.getPanelXML != nullptr ? library.getPanelXML (index) : juce::String();
        return action (text);
    });
}

void ExternalAPI::notifyHostClosing()
{
    forEachLibrary ([] (Library&) {});
}

void ExternalAPI::rackspaceActivated (RackSpace&)
{
    forEachLibrary ([] (Library&) {});
}

void ExternalAPI::variationChanged (RackSpace&, int, int)
{
    forEachLibrary ([] (Library&) {});
}
