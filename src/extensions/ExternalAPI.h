#pragma once

#include "engine/ExtensionEvents.h"
#include "extensions/APILibraryItem.h"
#include "extensions/ExtensionLibraryInfo.h"
#include "extensions/ExtensionLoadMark.h"
#include "mididevice/MidiInputProxy.h"
#include "scripthost/SystemFunctionInfo.h"
#include "script/vm/ScriptOwnerKind.h"
#include "widgets/ExtensionPanelSource.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class EngineContext;

/**
    The manager of the native extension libraries (one at a time).

    Start-up (initialise, message thread) makes the manager and, unless the performer
    switched extensions off for this run, looks at the shared libraries directly in the
    extensions folder without opening any of them: a library seen before is known by
    the information stored when it was last opened; a new one is asked about ("New
    Extension") and opened only when the performer says Yes. The question is asked after
    the MIDI-callback lock is released. The libraries are then loaded at once, before
    start-up opens a gig, so that the gig's scripts compile against their functions.

    Loading opens an enabled library, checks GetKVSDKVersion (46), makes its
    APILibraryItem and calls KVRegister with the host-function lookup and the item's
    address (its ExtensionHandle). While a library is opened and first called (also
    when a new one tells its information, and in OnOpen) it is marked as being loaded
    (ExtensionLoadMark): a start that finds a library still marked, because the last
    run ended inside it, disables it, opens without it and says why. Unloading (every reload, and shut-down) first closes
    the gate that every call into a library passes: no new call starts, the calls under
    way are waited for, OnClose is called, the subscriptions go and only then are the
    libraries closed. A library a thread would not leave in time stays mapped.

    Calls into the libraries: the event hooks (forEachLibrary), MIDI input (offered
    through the gig script's interceptor, under the MIDI-callback lock), widget events
    (posted closures), panels and the Extensions menu, and the script functions, which
    are looked up by library and function name at each call, so a script compiled
    before a reload reaches the reloaded library, or fails cleanly when it is gone.

    The subscription maps are guarded by the MIDI-callback lock.

    Threads: made, reloaded and deleted on the message thread; hooks, host functions
    and script functions on any thread.
*/
class ExternalAPI : public ExtensionEvents,
                    public ExtensionPanelSource,
                    public KVMidiInputInterceptor
{
public:
    /** The one interface version accepted. */
    static constexpr int interfaceVersion = 46;

    /** The size of the buffer lent to KVQueryLibrary. */
    static constexpr int queryBufferSize = 8096;

    /** Makes the manager. With loadLibraries, scans the folder (the extensions folder
        when empty), asks about new libraries, stores the known list and loads the
        enabled libraries (OnOpen follows). Message thread. */
    static ExternalAPI& initialise (EngineContext& context, bool loadLibraries, const juce::String& folder = {},
                                    std::function<void()> librariesChanged = {});

    /** The manager, or null before start-up has made it and after shut-down. */
    static ExternalAPI* getInstanceIfExists() noexcept;

    /** Shut-down: unloads every library (OnClose first) and deletes the manager, under
        the MIDI-callback lock. */
    static void shutdown();

    //==============================================================================
    /** Every library found by the scan, in scan order. */
    const std::vector<ExtensionLibraryInfo>& getScannedLibraries() const noexcept   { return scanned; }

    /** Enables or disables a scanned library (options page) and stores the enabled
        names at once. */
    void setLibraryEnabled (int scannedIndex, bool enabled);

    /** Stores the names of the enabled libraries; nothing when the folder was not
        scanned this run (the stored list is kept). */
    void saveEnabledLibraryNames();

    /** Unloads every library and loads the enabled ones again; OnOpen follows. With
        showReport a box lists the libraries tried. Message thread. */
    void reloadLibraries (bool showReport);

    /** Posts reloadLibraries to the message thread. */
    static void reloadLibrariesAsync (bool showReport);

    /** The report lines of the last load ("name (OK)" / "name (FAILED)"). */
    const juce::StringArray& getLastReport() const noexcept   { return lastReport; }

    /** Unloads every library (OnClose first); the gate stays closed. */
    void unloadAll();

    //==============================================================================
    /** Calls the function for every loaded library in load order (nothing while the
        libraries are being unloaded). */
    void forEachLibrary (const std::function<void (APILibraryItem&)>& function);

    /** The same, stopping after the first call that returns true. */
    void forEachLibraryUntil (const std::function<bool (APILibraryItem&)>& function);

    /** The loaded library with that handle, or null. */
    APILibraryItem* findLibraryByHandle (const void* handle);

    /** The number of loaded libraries. */
    int getNumLoadedLibraries() const noexcept   { return loaded.size(); }

    /** Keeps a library from being unloaded while a call into it runs; ok is false
        (and nothing may be called) while the libraries are being unloaded. */
    class Use
    {
        ExternalAPI& owner;
        bool counted = false;   // before ok: enter() sets it while ok is made
        static bool enter (ExternalAPI&, bool& counted) noexcept;

    public:
        explicit Use (ExternalAPI&) noexcept;
        ~Use();
        const bool ok;

    private:
        JUCE_DECLARE_NON_COPYABLE (Use)
    };

    //==============================================================================
    // Subscriptions (the host functions). Guarded by the MIDI-callback lock.
    bool listenForMidi (APILibraryItem& library, const juce::String& deviceName, bool listen);
    bool isListeningForMidi (APILibraryItem& library, const juce::String& deviceName);
    bool listenForWidget (APILibraryItem& library, const juce::String& widgetHandle, bool listen);
    bool isListeningForWidget (APILibraryItem& library, const juce::String& widgetHandle);

    /** Offers a message of an input to the libraries that listen to it (MIDI thread,
        under the MIDI-callback lock). True: a library consumed it. */
    bool interceptIncomingMidi (MidiInputProxy& input, const juce::MidiMessage& message) override;

    /** The widget events, posted to the subscribers of the handle. */
    void notifyWidgetStateChanged (const juce::String& widgetHandle, int state) override;
    void notifyWidgetValueChanged (const juce::String& widgetHandle, double value) override;
    void notifyWidgetCaptionChanged (const juce::String& widgetHandle, const juce::String& caption) override;

    //==============================================================================
    // The engine's events.
    void rackspaceActivated (RackSpace& rackspace) override;
    void variationChanged (RackSpace& rackspace, int oldIndex, int newIndex) override;
    void songChanged (int oldIndex, int newIndex) override;
    void songPartChanged (int oldIndex, int newIndex) override;
    void tempoChanged (double bpm) override;
    void playStateChanged (double state) override;
    void gigStatusChanged (int status) override   { notifyStatusChanged (status); }
    void editStateChanged (bool editing) override;
    void viewModeChanged (int mode) override;
    void switchedToPanelView() override;
    void switchedToWiringView() override;
    void tunerModeChanged (bool on) override;

    /** Raises OnStatusChanged on every library. */
    void notifyStatusChanged (int status);

    //==============================================================================
    // Panels and menus.
    bool addPanelMenuItems (juce::PopupMenu& menu, PanelAction action) override;

    /** One entry of the Extensions menu: the library's name, the command's text, its
        action. */
    struct MenuEntry
    {
        juce::String library, text;
        std::function<void()> action;
    };
    std::vector<MenuEntry> getMenuEntries();


    //==============================================================================
    // Script functions.
    /** The functions the loaded libraries declare for an owner of that kind. */
    std::vector<SystemFunctionInfo> collectScriptFunctions (ScriptOwnerKind kind);

    /** The prefix of a library's script functions: its name reduced to ASCII letters
        and digits, and "_"; empty when that begins with a digit. */
    static juce::String getScriptPrefix (const juce::String& libraryName);

    //==============================================================================
    /** Reads a library's information: opens it, calls KVQueryLibrary, closes it.
        False when it cannot be opened or gives no "Library" with a "Product". */
    static bool readLibraryInfo (const juce::String& path, ExtensionLibraryInfo& info);

    /** Reads the information from the XML text of KVQueryLibrary. */
    static bool parseLibraryInfo (const juce::String& text, ExtensionLibraryInfo& info);

    EngineContext& getContext() const noexcept   { return context; }

    /** A KV_VM_ function met an error inside an extension's script function: it is
        raised as the script's run-time error once the extension has returned. */
    static void reportScriptError (const juce::String& message);

    /** How long an unload waits for the calls under way. */
    static void setQuiesceTimeoutMs (int ms) noexcept;

private:
    ExternalAPI (EngineContext&, const juce::String& folder);
    ~ExternalAPI() override;

    void scanLibraries (bool askAboutNew);
    void leaveOutLibrariesThatEndedARun();
    bool loadLibrary (ExtensionLibraryInfo& info);
    juce::StringArray loadEnabledLibraries();
    void subscribeToNotifications();
    void librariesChanged();
    bool waitForCallsToEnd();
    juce::CriticalSection& getSubscriptionLock() const;

    template <typename Key, typename Map>
    static bool subscribe (Map& map, const Key& key, APILibraryItem* library, bool listen);

    EngineContext& context;
    const juce::String folder;
    std::vector<ExtensionLibraryInfo> scanned;
    bool folderScanned = false;
    juce::StringArray unknownDeclined;   ///< files declined (or not extensions) before they were opened
    juce::OwnedArray<APILibraryItem> loaded;
    juce::StringArray lastReport;
    const ExtensionLoadMark loadMark { ExtensionLoadMark::getDefaultFile() };

    std::map<std::string, std::set<APILibraryItem*>, std::less<>> midiInputSubscriptions;
    std::map<juce::String, std::set<APILibraryItem*>> widgetSubscriptions;

    std::function<void()> onLibrariesChanged;   ///< after every load: the main window rebuilds its menus
    std::atomic<int> activeCalls { 0 };
    std::atomic<bool> gateClosed { false };
    std::atomic<juce::Thread::ThreadID> loaderThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalAPI)
};
