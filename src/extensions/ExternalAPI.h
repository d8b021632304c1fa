#pragma once

#include <juce_core/juce_core.h>

/**
    The manager of the native extension libraries, a singleton created on first use.

    This is the minimal form that the extensions subsystem will replace: no library is
    ever loaded.

    Threads: message thread; the application deletes it at quit under the Globals MIDI
    lock.
*/
class ExternalAPI
{
public:
    /** One loaded library. */
    struct Library
    {
        juce::String name;
    };

    /** The manager, created on first use. */
    static ExternalAPI* getInstance();

    /** The manager when it exists. */
    static ExternalAPI* getInstanceIfExists() noexcept;

    /** Deletes the manager (unloading every library). */
    static void deleteInstance();

    /** Calls the function for every loaded library, in load order. */
    void forEachLibrary (const std::function<void (Library&)>& function);

    /** Tells every loaded library that the host is closing. */
    void notifyHostClosing();

private:
    ExternalAPI();
    ~ExternalAPI();

    std::vector<Library> libraries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalAPI)
};
