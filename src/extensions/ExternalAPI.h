#pragma once

#include "engine/ExtensionEvents.h"
#include "scripthost/SystemFunctionInfo.h"
#include "widgets/ExtensionPanelSource.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

/**
    The manager of the native extension libraries, a singleton created on first use.

    This is the minimal form that the extensions subsystem will replace: no library is
    ever loaded.

    Threads: message thread; the application deletes it at quit under the Globals MIDI
    lock.
*/
class EngineContext;

class ExternalAPI : public ExtensionEvents,
                    public ExtensionPanelSource
{
public:
    /** One loaded library. */
    struct Library
    {
        juce::String name;

        /** The script functions the library adds for a script scope (rackspace 0,
            global rackspace 1, gig script 2, song 3, scriptlet 4); may be empty. */
        std::function<std::vector<SystemFunctionInfo> (int scopeCode)> scriptFunctions;

        /** The names of the panels the library offers, in its order. */
        juce::StringArray panelNames;

        /** The "RACKUNIT" text of a panel by index; may be empty (no panels). */
        std::function<juce::String (int index)> getPanelXML;
    };

    /** Adds one sub-menu per library that offers panels, named after the library and
        listing its panels; choosing one calls the function with the library and the
        panel's index. True when a sub-menu was added. */
    bool addPanelMenuItems (juce::PopupMenu& menu, std::function<bool (Library&, int panelIndex)> function);

    /** The add-panel strip's form: the action gets the panel's text. */
    bool addPanelMenuItems (juce::PopupMenu& menu, PanelAction action) override;

    /** The manager, created on first use. */
    static ExternalAPI* getInstance();

    /** The manager when it exists. */
    static ExternalAPI* getInstanceIfExists() noexcept;

    /** Deletes the manager (unloading every library). */
    static void deleteInstance();

    /** Calls the function for every loaded library, in load order. */
    void forEachLibrary (const std::function<void (Library&)>& function);

    /** Calls the function for each loaded library in load order until one returns
        true. */
    void forEachLibraryUntil (const std::function<bool (Library&)>& function);

    /** Adds a library that is already loaded (the loader, and tests). */
    void addLibrary (Library library);

    /** Tells every loaded library that the host is closing. */
    void notifyHostClosing();

    /** Makes the engine tell the libraries of its events (once, by whoever loads the
        extensions); they stop when the extensions go. */
    void attachToEngine (EngineContext& context);

    /** The engine's events, passed on to the libraries. */
    void rackspaceActivated (RackSpace& rackspace) override;
    void variationChanged (RackSpace& rackspace, int oldIndex, int newIndex) override;

private:
    ExternalAPI();
    ~ExternalAPI() override;

    std::vector<Library> libraries;
    EngineContext* attachedEngine = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalAPI)
};
