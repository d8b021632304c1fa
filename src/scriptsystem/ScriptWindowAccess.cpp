/*
 * Holds the installed window access in an atomic pointer and finds the main window through it,
 * giving null when no access is installed.
 */
#include "scriptsystem/ScriptWindowAccess.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

namespace
{
    std::atomic<ScriptWindowAccess*> installedAccess { nullptr };
}

ScriptWindowAccess* ScriptWindowAccess::getInstance() noexcept                 { return installedAccess.load(); }
void ScriptWindowAccess::setInstance (ScriptWindowAccess* access) noexcept     { installedAccess = access; }

juce::ResizableWindow* ScriptWindowAccess::getScriptMainWindow()
{
    // ScriptWindowAccess is no component itself; the cast succeeds when the implementing class
    // also derives from juce::Component.
    auto* component = dynamic_cast<juce::Component*> (this);
    return component != nullptr ? component->findParentComponentOfClass<juce::ResizableWindow>() : nullptr;
}

juce::ResizableWindow* ScriptWindowAccess::findMainWindow()
{
    auto* access = getInstance();
    return access != nullptr ? access->getScriptMainWindow() : nullptr;
}
