#pragma once

#include <juce_core/juce_core.h>

/**
    The extension manager's dead-man's pedal: while a library's code runs for the first
    time in a load (opening it runs its constructors, then KVQueryLibrary,
    GetKVSDKVersion, KVRegister, OnOpen), its path is a line of this file, written to
    disk before the library is called and removed once the call returns. A path still
    listed when the program starts again is a library that ended the last run while it
    loaded; start-up then leaves it out and says so, as the plug-in scan does with a
    plug-in that took it down.

    The file lies beside the options file, named after it ("Korvane.settings" gives
    "Korvane.settings.LoadingExtensions"), so each named instance has its own; its
    format is that of CrashedPluginsFile. Without an options file nothing is marked.

    Threads: message thread.
*/
class ExtensionLoadMark
{
public:
    explicit ExtensionLoadMark (const juce::File& file);

    /** The file beside this instance's options file (none without one). */
    static juce::File getDefaultFile();

    /** The paths listed: the libraries a run ended inside, when read at start-up. */
    juce::StringArray read() const;

    /** Removes every mark. */
    void clear() const;

    /** Marks the library for its lifetime. */
    class Scope
    {
    public:
        Scope (const ExtensionLoadMark& mark, const juce::String& libraryPath);
        ~Scope();

    private:
        const ExtensionLoadMark& mark;
        const juce::String path;

        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

private:
    const juce::File file;
};
