/*
 * Finds extension libraries in a folder, loads the enabled ones, passes events, MIDI input, menu
 * commands and script calls to them, and unloads them. Calls from the rest of the program are
 * counted by a Use; unloading closes a gate, waits for the count to fall to zero and then closes
 * the libraries. While the gate is closed, the loading thread alone gets through. Subscriptions
 * are guarded by the MIDI-callback lock. Start-up scans the folder, stores the answers and loads,
 * and a reload works from the same scanned list.
 */
#include "extensions/ExternalAPI.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "extensions/ExtensionLibraryCatalogue.h"
#include "extensions/ExtensionText.h"
#include "extensions/HostFunctionTable.h"
#include "scripthost/GigScript.h"
#include "scripthost/SystemFunctionSources.h"

namespace
{
// Deferred closures and script calls look the manager up here each time they run, so one that
// outlives it finds null instead of a dangling pointer.
std::atomic<ExternalAPI*> instance { nullptr };
// How long unloadAll() waits for other threads to leave the libraries before it leaves those
// libraries open for good.
std::atomic<int> quiesceTimeoutMs { 5000 };

bool isLibraryFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.hasFileExtension ("dll");
   #elif JUCE_MAC
    return file.hasFileExtension ("dylib;so");
   #else
    return file.hasFileExtension ("so");
   #endif
}

/** The error that a KV_VM_ function met inside an extension's script function; thrown
    again once the extension has returned (never through its frames). */
thread_local juce::String pendingScriptError;
// Set and taken on the same thread, so scripts that run at once on different threads keep their
// errors apart.
thread_local bool hasPendingScriptError = false;
} // namespace

//==============================================================================
ExternalAPI::Use::Use (ExternalAPI& api) noexcept : owner (api), ok (enter (api, counted)) {}

ExternalAPI::Use::~Use()
{
    // A refused entry has already undone its own count and the loading thread's entry was never
    // counted, so neither may be subtracted here.
    if (counted)
        --owner.activeCalls;
}

bool ExternalAPI::Use::enter (ExternalAPI& api, bool& counted) noexcept
{
    // The thread that loads and unloads is the only one inside while the gate is closed.
    if (api.gateClosed.load() && api.loaderThread.load() == juce::Thread::getCurrentThreadId())
        return true;

    // The count goes up before the gate is read, while unloadAll() closes the gate before it reads
    // the count. So one side must notice the other: either this call is refused or the unloading
    // waits for it. With the gate read first, a call could slip in between the two and run in a
    // library that is being closed.
    ++api.activeCalls;
    // A nested entry is refused too when the gate has closed since the outer one; the outer entry
    // stays counted and still holds the unloading back.
    if (api.gateClosed.load())
    {
        --api.activeCalls;
        return false;
    }

    counted = true;
    return true;
}

//==============================================================================
ExternalAPI& ExternalAPI::initialise (EngineContext& context, bool loadLibraries, const juce::String& folder,
                                     std::function<void()> librariesChanged)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ExternalAPI* api = nullptr;
    {
        // No MIDI thread is inside the interceptor while the manager is made and published.
        const juce::ScopedLock sl (context.getMidiCallbackLock());

        jassert (instance.load() == nullptr);
        api = new ExternalAPI (context, folder.isNotEmpty() ? folder : getExtensionsFolder());
        api->onLibrariesChanged = std::move (librariesChanged);
        instance = api;
        GigScript::setExtensionInterceptor (api);
    }

    if (loadLibraries)
    {
        // A library the last run ended inside is left out before anything is opened.
        api->leaveOutLibrariesThatEndedARun();

        // The question is asked without the MIDI-callback lock: MIDI input goes on
        // while the box is up.
        api->scanLibraries (true);

        // The known list is rebuilt from this scan, so a library whose file has left the folder is
        // forgotten, and is asked about again if it comes back.
        juce::StringArray known;
        for (auto& info : api->scanned)
            known.add (info.name);
        for (auto& name : api->unknownDeclined)
            known.addIfNotAlreadyThere (name);
        getAppProperties().setKnownExtensionLibraries (known);

        // Loaded now, before start-up opens a gig: its scripts compile against the
        // libraries' script functions.
        api->reloadLibraries (false);
    }

    return *api;
}

ExternalAPI* ExternalAPI::getInstanceIfExists() noexcept
{
    return instance.load();
}

void ExternalAPI::shutdown()
{
    auto* api = instance.load();
    if (api == nullptr)
        return;

    // Done before the lock is taken. A library call still under way may need that lock, for
    // instance to change a subscription, and waiting for it with the lock held would end only by
    // the timeout.
    api->unloadAll();

    const juce::ScopedLock sl (api->context.getMidiCallbackLock());
    instance = nullptr;
    delete api;
}

void ExternalAPI::setQuiesceTimeoutMs (int ms) noexcept
{
    quiesceTimeoutMs = ms;
}

ExternalAPI::ExternalAPI (EngineContext& c, const juce::String& f)
    : context (c), folder (f)
{
    LifecycleTrace::created ("ExternalAPI");

    // Comes before any library is loaded, because KVRegister is handed the look-up function of
    // this table.
    HostFunctionTable::build();

    // The closure finds the manager at each call instead of capturing it, so a request for script
    // functions made after shutdown adds nothing.
    SystemFunctionSources::install (SystemFunctionSources::Slot::extensions, [] (ScriptOwnerKind kind, std::vector<SystemFunctionInfo>& functions)
    {
        if (auto* api = getInstanceIfExists())
            for (auto& entry : api->collectScriptFunctions (kind))
                functions.push_back (std::move (entry));
    });

    ExtensionPanelSource::install (this);
    context.state().extensionEvents = this;
    subscribeToNotifications();
}

ExternalAPI::~ExternalAPI()
{
    // Unsubscribing comes first, so that no notification starts a round of hooks while the
    // libraries are going.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    unloadAll();

    {
        // The MIDI thread holds this lock while it is in the interceptor, so no callback can still
        // be using this object once the pointer is cleared.
        const juce::ScopedLock sl (context.getMidiCallbackLock());
        GigScript::setExtensionInterceptor (nullptr);
    }

    // Cleared only when it still points at this object; a receiver that someone else has put there
    // stays.
    ExtensionEvents* self = this;
    context.state().extensionEvents.compare_exchange_strong (self, nullptr);
    ExtensionPanelSource::uninstall (this);
    SystemFunctionSources::uninstall (SystemFunctionSources::Slot::extensions);

    if (instance.load() == this)
        instance = nullptr;

    LifecycleTrace::deleted ("ExternalAPI");
}

juce::CriticalSection& ExternalAPI::getSubscriptionLock() const
{
    // The MIDI callback already holds this lock when it reads the subscriptions, so sharing it
    // spares interceptIncomingMidi() a second one.
    return context.getMidiCallbackLock();
}

//==============================================================================
bool ExternalAPI::parseLibraryInfo (const juce::String& text, ExtensionLibraryInfo& info)
{
    // The text must be a Library element with a Product child. A Description beside Product is
    // optional, and without one the description in info stays as it was. On failure info is
    // untouched, because nothing is written to it before both elements are found.
    auto xml = parseXmlText (text);
    if (xml == nullptr || xml->getTagName() != "Library")
        return false;

    auto* product = xml->getChildByName ("Product");
    if (product == nullptr)
        return false;

    info.name = product->getStringAttribute ("Name");
    // Only a missing Name becomes "(Unnamed)"; one that is present but empty stays empty.
    if (! product->hasAttribute ("Name"))
        info.name = "(Unnamed)";
    info.version = product->getStringAttribute ("Version");
    info.buildDate = product->getStringAttribute ("BuildDate");

    if (auto* description = xml->getChildByName ("Description"))
        info.description = description->getAllSubText();

    info.infoRead = true;
    return true;
}

namespace
{
// Asks an open library about itself. A false result, for a missing export or a text that does not
// parse, leaves info as it was, so callers may go on using what they had.
bool queryOpenLibrary (juce::DynamicLibrary& library, ExtensionLibraryInfo& info)
{
    auto query = reinterpret_cast<KVQueryLibraryFunction> (library.getFunction ("KVQueryLibrary"));
    if (query == nullptr)
        return false;

    // One byte more than the library is told, always NUL: a library that fills the
    // buffer without terminating it is still read within it.
    std::vector<char> buffer ((size_t) ExternalAPI::queryBufferSize + 1, 0);
    query (buffer.data(), ExternalAPI::queryBufferSize);
    buffer[(size_t) ExternalAPI::queryBufferSize] = 0;

    return ExternalAPI::parseLibraryInfo (ExtensionText::fromBuffer (buffer.data(), ExternalAPI::queryBufferSize), info);
}
} // namespace

// Opens the library just long enough to ask it about itself. Opening runs the library's own code,
// which is why scanLibraries() holds a load mark around this call.
bool ExternalAPI::readLibraryInfo (const juce::String& path, ExtensionLibraryInfo& info)
{
    juce::DynamicLibrary library;
    if (! library.open (path))
        return false;

    const bool ok = queryOpenLibrary (library, info);
    library.close();

    if (ok)
        info.path = path;
    return ok;
}

// Sorts each library file into one of these cases: described in the catalogue and answered before,
// known by its file name alone, new and declined, or new and accepted. Only a new file that the
// performer accepts is opened here. With askAboutNew false, new files are left out of the list
// altogether.
void ExternalAPI::scanLibraries (bool askAboutNew)
{
    scanned.clear();
    folderScanned = true;

    juce::StringArray known;
    getAppProperties().getKnownExtensionLibraries (known);

    ExtensionLibraryCatalogue catalogue (ExtensionLibraryCatalogue::getDefaultFile());

    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (folder), false, "*", juce::File::findFiles))
        if (isLibraryFile (entry.getFile()))
            files.add (entry.getFile());

    // A stable order: the file system's listing order differs between machines.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    });

    for (auto& file : files)
    {
        ExtensionLibraryInfo info;
        info.path = file.getFullPathName();

        bool fresh = false;
        // A stale entry is good enough here, so fresh is not looked at: loadLibrary() reads the
        // information again when it opens the library. A file that is in the catalogue but known
        // by neither name falls through and is treated as new.
        if (catalogue.find (file, info, fresh) && (known.contains (info.name) || known.contains (file.getFileName())))
        {
            // Seen and answered before: known by what it said when it was last opened.
            info.enabled = getAppProperties().isExtensionLibraryEnabled (info.name);
            scanned.push_back (info);
            continue;
        }

        if (known.contains (file.getFileName()))
        {
            // Declined before it was ever opened: listed by its file name.
            info.name = file.getFileName();
            info.enabled = getAppProperties().isExtensionLibraryEnabled (info.name);
            scanned.push_back (info);
            continue;
        }

        if (! askAboutNew)
            continue;

        // A new library is asked about before it is opened: opening runs its code.
        DialogService::Request request (DialogService::Icon::question, "New Extension",
                                        "Do you want to install the library '" + file.getFileName() + "'?",
                                        { "Yes", "No" });
        // Yes is the first button, index 0; any other result counts as a refusal.
        if (DialogService::show (request) != 0)
        {
            // Listed with enabled still false, so nothing is loaded, while unknownDeclined carries
            // the file name into the known list and stops the question from coming up at the next
            // start.
            info.name = file.getFileName();
            unknownDeclined.add (info.name);
            scanned.push_back (info);
            continue;
        }

        ExtensionLibraryInfo read;
        bool readOk = false;
        {
            // The inner block ends the mark as soon as the library is closed again, so it is not
            // standing while the next question waits for an answer.
            const ExtensionLoadMark::Scope marked (loadMark, info.path);
            readOk = readLibraryInfo (info.path, read);
        }

        if (! readOk)
        {
            // Not an extension after all: remembered, so it is not asked about again.
            unknownDeclined.add (file.getFileName());
            continue;
        }

        // Accepting also enables the library. The flag reaches the stored list when the reload
        // that follows start-up's scan calls unloadAll(), which saves the enabled names.
        read.enabled = true;
        catalogue.store (file, read);
        scanned.push_back (read);
    }

    catalogue.save();
}

// Turns the marks left by the last run into disabled libraries. It has to run before
// scanLibraries(), which takes each library's enabled state from the lists stored here.
void ExternalAPI::leaveOutLibrariesThatEndedARun()
{
    const auto paths = loadMark.read();

    if (paths.isEmpty())
        return;

    // Taken once: from here on, a path in the mark file comes from a load in this run.
    loadMark.clear();

    auto& store = getAppProperties();
    juce::StringArray known;
    store.getKnownExtensionLibraries (known);
    auto enabled = store.getNumberedValues (OptionKeys::thirdPartyEnabledLibraryindex_);
    ExtensionLibraryCatalogue catalogue (ExtensionLibraryCatalogue::getDefaultFile());

    for (auto& path : paths)
    {
        const juce::File file (path);
        ExtensionLibraryInfo info;
        bool fresh = false;
        // The catalogue gives the library's own name even when the file has changed since; a
        // library that was never opened goes by its file name.
        const auto name = catalogue.find (file, info, fresh) && info.name.isNotEmpty() ? info.name : file.getFileName();

        // Disabled, and known (so that it is not asked about again): the performer
        // enables it on the options page to try it once more.
        enabled.removeString (name);
        // The enabled list may hold either name. A file "fx.so" that calls itself "Echo" was
        // listed as "fx.so" until it was first opened, so both are taken out.
        enabled.removeString (file.getFileName());

        if (! known.contains (name) && ! known.contains (file.getFileName()))
            known.add (file.getFileName());

        const auto text = "Korvane ended while it was loading the extension '" + name + "' (" + path
                          + ") the last time it ran, so it was not loaded this time.\n\n"
                            "Enable it on the Extensions page of the options to try it again.";
        juce::Logger::writeToLog ("Extension not loaded: " + text.replace ("\n\n", " "));
        context.getHost().showStatusMessage ("Extension not loaded (the last run ended while loading it): " + path);
        DialogService::showMessage (DialogService::Icon::warning, "Extension not loaded", text);
    }

    store.setEnabledExtensionLibraries (enabled);
    store.setKnownExtensionLibraries (known);
}

//==============================================================================
void ExternalAPI::setLibraryEnabled (int index, bool enabled)
{
    if (! juce::isPositiveAndBelow (index, (int) scanned.size()))
        return;

    // Only the choice is recorded and saved; a library already loaded keeps running, and a newly
    // enabled one stays out, until the next reload.
    scanned[(size_t) index].enabled = enabled;
    saveEnabledLibraryNames();
}

void ExternalAPI::saveEnabledLibraryNames()
{
    // Without a scan this run (extensions switched off at start) the stored list is the
    // performer's choice from an earlier run: kept.
    if (! folderScanned)
        return;

    // The list holds names, not files, so two files whose libraries give the same name share one
    // entry and are enabled or disabled together at the next scan.
    juce::StringArray names;
    for (auto& info : scanned)
        if (info.enabled)
            names.addIfNotAlreadyThere (info.name);

    getAppProperties().setEnabledExtensionLibraries (names);
}

// Opens one library, refreshes what is known of it, checks its interface version and lets it
// register. An early return destroys the local DynamicLibrary, which closes it. The name in info
// can change even when loading then fails, since the library is asked for it before the version is
// checked.
bool ExternalAPI::loadLibrary (ExtensionLibraryInfo& info)
{
    // Marked from before its code first runs (opening it) until KVRegister has returned.
    const ExtensionLoadMark::Scope marked (loadMark, info.path);
    auto library = std::make_unique<juce::DynamicLibrary>();
    if (! library->open (info.path))
        return false;

    // An enabled library that was never opened, or changed since, tells its name now.
    {
        ExtensionLibraryInfo read;
        if (queryOpenLibrary (*library, read))
        {
            // The answer replaces info as a whole, so the two fields the library does not supply
            // are carried over first.
            read.path = info.path;
            read.enabled = info.enabled;
            info = read;

            ExtensionLibraryCatalogue catalogue (ExtensionLibraryCatalogue::getDefaultFile());
            catalogue.store (juce::File (info.path), info);
            catalogue.save();
        }
    }

    // Tells the performer in a box and in the status line, and returns false so that each check
    // can simply return its result.
    auto fail = [this, &info] (const juce::String& title, const juce::String& message, const juce::String& status)
    {
        DialogService::showMessage (DialogService::Icon::warning, title, message);
        context.getHost().showStatusMessage (status + info.path);
        return false;
    };

    auto version = reinterpret_cast<KVGetSDKVersionFunction> (library->getFunction ("GetKVSDKVersion"));
    // A library without GetKVSDKVersion counts as version 0 and is turned away like one that is
    // too old. Only an exact match with interfaceVersion gets past the two checks.
    const int v = version != nullptr ? version() : 0;

    if (v < interfaceVersion)
        return fail ("Extension too old",
                     "The extension implemented by '" + info.path + "' is too old to be used with this version of Korvane.\n\n"
                     "Please update this extension to a newer version.",
                     "Older version of extension not loaded: ");

    if (v > interfaceVersion)
        return fail ("Incompatible extension",
                     "The extension implemented by '" + info.path + "' is more recent than this version of Korvane.\n\n"
                     "You will need to upgrade Korvane to use this external.",
                     "Incompatible extension not loaded: ");

    auto registerFunction = reinterpret_cast<KVRegisterFunction> (library->getFunction ("KVRegister"));
    if (registerFunction == nullptr)
        return fail ("Broken extension", "The extension implemented by '" + info.path + "' is damaged.",
                     "Damaged extension not loaded: ");

    // The item joins the loaded list before KVRegister runs, because its address is the handle the
    // library receives, and findLibraryByHandle() must recognise that handle if the library calls
    // back at once. The gate is still closed then, but this is the loading thread, so its look-ups
    // go through. The library pointer has moved into the item and must not be used after this.
    auto* item = loaded.add (new APILibraryItem (info.path, std::move (library), info));
    registerFunction (&HostFunctionTable::lookup, item);
    return true;
}

juce::StringArray ExternalAPI::loadEnabledLibraries()
{
    juce::StringArray report;
    juce::StringArray known;
    getAppProperties().getKnownExtensionLibraries (known);
    bool renamed = false;

    for (auto& info : scanned)
        if (info.enabled)
        {
            // loadLibrary() may replace the name in info, so the old one is kept to find its place
            // in the known list.
            const auto previousName = info.name;
            const bool ok = loadLibrary (info);
            report.add (info.name + (ok ? " (OK)" : " (FAILED)"));

            // A library known so far by its file name now goes by its own name.
            if (info.name != previousName)
            {
                renamed = true;
                // The new name takes the place of the old one: with "fx.so" at index 2, "Echo" is
                // written at index 2 and the file name is gone from the list.
                const int index = known.indexOf (previousName);
                if (index >= 0)
                    known.set (index, info.name);
                else
                    known.addIfNotAlreadyThere (info.name);
            }
        }

    if (renamed)
    {
        // The enabled list goes by name as well. If it kept the old name, the next scan would look
        // for the new one, not find it and leave the library disabled.
        getAppProperties().setKnownExtensionLibraries (known);
        saveEnabledLibraryNames();
    }

    librariesChanged();
    return report;
}

bool ExternalAPI::waitForCallsToEnd()
{
    // A negative timeout counts as 0. The loop looks about once a millisecond, and false means
    // that a call was still running at the deadline.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, quiesceTimeoutMs.load());

    while (activeCalls.load() > 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (1);
    }

    return true;
}

// Ends every library's stay: closes the gate, waits, raises OnClose, drops the subscriptions and
// deletes the items. It is also the first half of a reload, so it returns with the gate still
// closed.
void ExternalAPI::unloadAll()
{
    const auto self = juce::Thread::getCurrentThreadId();
    // This thread is named as the loader before the gate closes, so that an OnClose hook which
    // calls back into the host is not refused by the gate.
    const auto previousLoader = loaderThread.exchange (self);
    gateClosed = true;

    const bool quiet = waitForCallsToEnd();

    // Every library hears that it is going, whatever the reason.
    for (auto* item : loaded)
        if (auto close = item->getEntryAs<KVOnVoid> (APILibraryItem::onClose))
            close();

    // The items leave the loaded list under the same lock as the subscriptions that point at them,
    // so a MIDI callback sees either both or neither. They are deleted after the lock is released,
    // which keeps the libraries' closing code from holding up MIDI input.
    juce::OwnedArray<APILibraryItem> going;
    {
        const juce::ScopedLock sl (getSubscriptionLock());
        midiInputSubscriptions.clear();
        widgetSubscriptions.clear();
        context.state().extensionsListenToWidgets = false;
        going.swapWith (loaded);
    }

    // Works from the scanned list, which unloading does not touch, so the performer's choices
    // survive although nothing is loaded any more.
    saveEnabledLibraryNames();

    if (! quiet)
    {
        // A thread is still inside a library: it stays mapped (never closed) rather
        // than pulled from under that thread.
        for (auto* item : going)
            item->releaseLibrary().release();
        DBG ("Extension libraries left open: a call into them did not end");
    }

    // Deleting an item closes the library it still owns; one released above is no longer owned and
    // stays open.
    going.clear();
    // Either way a thread remains named as the loader, because reloadLibraries() goes on loading
    // behind the closed gate and clears this itself.
    loaderThread = previousLoader == nullptr ? self : previousLoader;
}

void ExternalAPI::reloadLibraries (bool showReport)
{
    JUCE_ASSERT_MESSAGE_THREAD

    unloadAll();
    // Loading happens with the gate still closed, so other threads cannot raise an event in a
    // library that has registered only some of its hooks.
    lastReport = loadEnabledLibraries();

    // The loader's privilege ends before the gate opens; from here on this thread's calls are
    // counted like those of any other.
    loaderThread = nullptr;
    gateClosed = false;

    // OnOpen waits until all the enabled libraries have registered and the gate is open. Each
    // library gets a mark of its own around its hook, so if the run ends there the file names the
    // one that was being called.
    forEachLibrary ([this] (APILibraryItem& item)
    {
        if (auto open = item.getEntryAs<KVOnVoid> (APILibraryItem::onOpen))
        {
            const ExtensionLoadMark::Scope marked (loadMark, item.libraryPath);
            open();
        }
    });

    // loadEnabledLibraries() has raised this once already. It is raised again after the OnOpen
    // hooks, in which a library can still change what it offers.
    librariesChanged();

    if (showReport)
    {
        const auto text = lastReport.isEmpty() ? juce::String ("No enabled libraries found.")
                                               : "Reloaded " + juce::String (lastReport.size()) + " libraries:\n\n" + lastReport.joinIntoString ("\n");
        // The box is shown from the message loop, so the reload returns without waiting for it;
        // the text is copied because this function has ended by then.
        juce::MessageManager::callAsync ([text] { DialogService::showMessage (DialogService::Icon::info, "External libraries", text); });
    }
}

void ExternalAPI::reloadLibrariesAsync (bool showReport)
{
    // Deferring lets a library ask for a reload from inside one of its own calls. Run directly,
    // unloadAll() would wait for that very call to end and give up at the timeout. The manager is
    // looked up again because it may be gone when the message is handled.
    juce::MessageManager::callAsync ([showReport]
    {
        if (auto* api = getInstanceIfExists())
            api->reloadLibraries (showReport);
    });
}

void ExternalAPI::librariesChanged()
{
    if (onLibrariesChanged)
        onLibrariesChanged();
}

//==============================================================================
void ExternalAPI::forEachLibrary (const std::function<void (APILibraryItem&)>& function)
{
    // Held for the whole loop, so no item can be deleted while function runs on it. During a
    // reload on another thread the entry is refused and the event is dropped, not kept for later.
    Use use (*this);
    if (! use.ok)
        return;

    for (int i = 0; i < loaded.size(); ++i)
        function (*loaded.getUnchecked (i));
}

// Works like forEachLibrary() but stops at the first library for which function returns true;
// callers that want to visit them all return false throughout.
void ExternalAPI::forEachLibraryUntil (const std::function<bool (APILibraryItem&)>& function)
{
    Use use (*this);
    if (! use.ok)
        return;

    for (int i = 0; i < loaded.size(); ++i)
        if (function (*loaded.getUnchecked (i)))
            return;
}

// Tells whether a handle belongs to a library that is loaded now. The Use ends on return, so a
// caller that goes on to call into the item needs one of its own.
APILibraryItem* ExternalAPI::findLibraryByHandle (const void* handle)
{
    if (handle == nullptr)
        return nullptr;

    Use use (*this);
    if (! use.ok)
        return nullptr;

    // The handle is compared and never followed, so one kept from a library that has since been
    // unloaded can be passed in.
    for (auto* item : loaded)
        if (item == handle)
            return item;

    return nullptr;
}

//==============================================================================
template <typename Key, typename Map>
bool ExternalAPI::subscribe (Map& map, const Key& key, APILibraryItem* library, bool listen)
{
    // The result says whether anything changed: subscribing twice gives true and then false, and
    // so does unsubscribing twice.
    if (listen)
        return map[key].insert (library).second;

    auto it = map.find (key);
    if (it == map.end() || it->second.erase (library) == 0)
        return false;

    // A key with no subscribers left is removed, so that an empty map means nobody is listening;
    // listenForWidget() relies on this.
    if (it->second.empty())
        map.erase (it);
    return true;
}

bool ExternalAPI::listenForMidi (APILibraryItem& library, const juce::String& deviceName, bool listen)
{
    // The key is built before the lock is taken, so the MIDI thread does not wait for the
    // allocation.
    const std::string key (deviceName.toStdString());
    const juce::ScopedLock sl (getSubscriptionLock());
    return subscribe (midiInputSubscriptions, key, &library, listen);
}

bool ExternalAPI::isListeningForMidi (APILibraryItem& library, const juce::String& deviceName)
{
    const std::string key (deviceName.toStdString());
    const juce::ScopedLock sl (getSubscriptionLock());
    auto it = midiInputSubscriptions.find (key);
    return it != midiInputSubscriptions.end() && it->second.count (&library) > 0;
}

bool ExternalAPI::listenForWidget (APILibraryItem& library, const juce::String& widgetHandle, bool listen)
{
    const juce::ScopedLock sl (getSubscriptionLock());
    const bool changed = subscribe (widgetSubscriptions, widgetHandle, &library, listen);
    // Updated under the same lock as the map, so that the flag and the map agree; unloadAll()
    // resets the two together as well.
    context.state().extensionsListenToWidgets = ! widgetSubscriptions.empty();
    return changed;
}

bool ExternalAPI::isListeningForWidget (APILibraryItem& library, const juce::String& widgetHandle)
{
    const juce::ScopedLock sl (getSubscriptionLock());
    auto it = widgetSubscriptions.find (widgetHandle);
    return it != widgetSubscriptions.end() && it->second.count (&library) > 0;
}

bool ExternalAPI::interceptIncomingMidi (MidiInputProxy& input, const juce::MidiMessage& message)
{
    // MIDI thread, under the MIDI-callback lock (which also guards the map): no
    // allocation, the input's name is the stored one.
    Use use (*this);
    // While the libraries are being reloaded the message is reported as not taken, so MIDI input
    // goes on without them.
    if (! use.ok)
        return false;

    auto it = midiInputSubscriptions.find (input.deviceName);
    if (it == midiInputSubscriptions.end())
        return false;

    // The subscribers of this input are asked in turn, and the first one whose hook returns true
    // takes the message; those after it do not see it.
    for (auto* library : it->second)
        if (auto onMidiIn = library->getEntryAs<KVOnMidiIn> (APILibraryItem::onMidiIn))
            if (onMidiIn (input.deviceName.c_str(), message.getRawData(), message.getRawDataSize()))
                return true;

    return false;
}

namespace
{
// Shared path of the widget events. Nothing is posted when no library is loaded or the widget has
// no handle; otherwise the hooks run later on the message thread, whichever thread the change came
// from.
template <typename Deliver>
void postWidgetEvent (const juce::String& widgetHandle, Deliver deliver)
{
    auto* api = ExternalAPI::getInstanceIfExists();
    if (api == nullptr || api->getNumLoadedLibraries() == 0 || widgetHandle.isEmpty())
        return;

    // The handle and the deliver closure are copied into the message, since the widget and the
    // caller's values may be gone when it is handled.
    juce::MessageManager::callAsync ([widgetHandle, deliver]
    {
        // The subscribers as they are when the closure runs.
        auto* current = ExternalAPI::getInstanceIfExists();
        if (current == nullptr)
            return;

        const auto utf8 = widgetHandle.toStdString();
        // isListeningForWidget() holds the subscription lock just for its look-up, so the hook is
        // called without it and other threads are not held up by a slow library.
        current->forEachLibrary ([&] (APILibraryItem& library)
        {
            if (current->isListeningForWidget (library, widgetHandle))
                deliver (library, utf8.c_str());
        });
    });
}
} // namespace

void ExternalAPI::notifyWidgetStateChanged (const juce::String& widgetHandle, int state)
{
    postWidgetEvent (widgetHandle, [state] (APILibraryItem& library, const char* handle)
    {
        if (auto hook = library.getEntryAs<KVOnWidgetState> (APILibraryItem::onWidgetStateChanged))
            hook (handle, state);
    });
}

void ExternalAPI::notifyWidgetValueChanged (const juce::String& widgetHandle, double value)
{
    postWidgetEvent (widgetHandle, [value] (APILibraryItem& library, const char* handle)
    {
        if (auto hook = library.getEntryAs<KVOnWidgetValue> (APILibraryItem::onWidgetValueChanged))
            hook (handle, value);
    });
}

void ExternalAPI::notifyWidgetCaptionChanged (const juce::String& widgetHandle, const juce::String& caption)
{
    // Converted once and owned by the closure. The pointer a library receives is valid only during
    // its hook, so it has to copy a caption that it wants to keep.
    postWidgetEvent (widgetHandle, [text = caption.toStdString()] (APILibraryItem& library, const char* handle)
    {
        if (auto hook = library.getEntryAs<KVOnWidgetCaption> (APILibraryItem::onWidgetCaptionChanged))
            hook (handle, text.c_str());
    });
}

//==============================================================================
void ExternalAPI::rackspaceActivated (RackSpace&)
{
    // Called at once on the caller's thread, unlike the widget events, so the caller waits until
    // each library's hook has returned.
    forEachLibrary ([] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnVoid> (APILibraryItem::onRackspaceActivated))
            hook();
    });
}

void ExternalAPI::variationChanged (RackSpace&, int oldIndex, int newIndex)
{
    forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnIndexChanged> (APILibraryItem::onVariationChanged))
            hook (oldIndex, newIndex);
    });
}

void ExternalAPI::songChanged (int oldIndex, int newIndex)
{
    forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnIndexChanged> (APILibraryItem::onSongChanged))
            hook (oldIndex, newIndex);
    });
}

void ExternalAPI::songPartChanged (int oldIndex, int newIndex)
{
    forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnIndexChanged> (APILibraryItem::onSongPartChanged))
            hook (oldIndex, newIndex);
    });
}

void ExternalAPI::tempoChanged (double bpm)
{
    forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnDouble> (APILibraryItem::onTempoChanged))
            hook (bpm);
    });
}

void ExternalAPI::playStateChanged (double state)
{
    forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnDouble> (APILibraryItem::onGlobalPlayStateChanged))
            hook (state);
    });
}

namespace
{
// Hook must be the function type that belongs to the entry index. getEntryAs() casts without any
// check, so a wrong pair compiles and then calls the library with the wrong arguments.
template <typename Hook, typename... Args>
void raiseOnEveryLibrary (ExternalAPI& api, int hook, Args... args)
{
    api.forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto function = library.getEntryAs<Hook> (hook))
            function (args...);
    });
}
} // namespace

void ExternalAPI::editStateChanged (bool editing)   { raiseOnEveryLibrary<KVOnBool> (*this, APILibraryItem::onEditStateChanged, editing); }
void ExternalAPI::viewModeChanged (int mode)        { raiseOnEveryLibrary<KVOnInt> (*this, APILibraryItem::onModeChanged, mode); }
void ExternalAPI::switchedToPanelView()             { raiseOnEveryLibrary<KVOnVoid> (*this, APILibraryItem::onSwitchToPanelView); }
void ExternalAPI::switchedToWiringView()            { raiseOnEveryLibrary<KVOnVoid> (*this, APILibraryItem::onSwitchToWiringView); }
void ExternalAPI::tunerModeChanged (bool on)        { raiseOnEveryLibrary<KVOnBool> (*this, APILibraryItem::onTunerModeChanged, on); }

void ExternalAPI::notifyStatusChanged (int status)
{
    forEachLibrary ([=] (APILibraryItem& library)
    {
        if (auto hook = library.getEntryAs<KVOnStatusChanged> (APILibraryItem::onStatusChanged))
            hook (status);
    });
}

void ExternalAPI::subscribeToNotifications()
{
    auto* bus = KorvaneNotificationSystem::getGlobalsBus();
    if (bus == nullptr)
        return;

    bus->subscribe (NotificationNames::setlistChanged, this, [this]
    {
        // The name is read now and travels with the message, so the hook gets the setlist that was
        // current at the notification. An empty name raises no hook.
        const auto name = HostFunctionTable::getCurrentSetlistName (context);
        if (name.isEmpty())
            return;

        juce::MessageManager::callAsync ([name]
        {
            if (auto* api = getInstanceIfExists())
                api->forEachLibrary ([text = name.toStdString()] (APILibraryItem& library)
                {
                    if (auto hook = library.getEntryAs<KVOnSetlistChanged> (APILibraryItem::onSetlistChanged))
                        hook (text.c_str());
                });
        });
    });

    bus->subscribe (NotificationNames::midiDeviceListChanged, this, [this]
    {
        const auto inputs = HostFunctionTable::getMidiDeviceNames (context, true);
        const auto outputs = HostFunctionTable::getMidiDeviceNames (context, false);

        std::vector<std::string> in, out;
        for (auto& n : inputs)  in.push_back (n.toStdString());
        for (auto& n : outputs) out.push_back (n.toStdString());
        // These point into the strings of in and out, so they are filled only after both vectors
        // have stopped growing; growth could move the strings and leave the pointers dangling.
        // They are valid during the hook and no longer.
        std::vector<const char*> inPointers, outPointers;
        for (auto& n : in)  inPointers.push_back (n.c_str());
        for (auto& n : out) outPointers.push_back (n.c_str());

        forEachLibrary ([&] (APILibraryItem& library)
        {
            if (auto hook = library.getEntryAs<KVOnMidiDeviceListChanged> (APILibraryItem::onMidiDeviceListChanged))
                hook (inPointers.data(), (int) inPointers.size(), outPointers.data(), (int) outPointers.size());
        });
    });

    // The numbers reach OnStatusChanged unchanged, so libraries depend on them and an existing one
    // must keep its meaning.
    const std::pair<const char*, int> statuses[] =
    {
        { NotificationNames::rackSpaceModified, 5 }, { NotificationNames::presetChanged, 7 },
        { NotificationNames::songChanged, 4 },       { NotificationNames::songPartChanged, 6 },
        { NotificationNames::metronomeChanged, 8 },  { NotificationNames::saveRequest, 9 }
    };

    // The number is copied by an init-capture because C++17 lambdas cannot capture a structured
    // binding by name, and by value because the array is local to this function.
    for (auto& [name, status] : statuses)
        bus->subscribe (name, this, [this, s = status] { notifyStatusChanged (s); });
}

//==============================================================================
bool ExternalAPI::addPanelMenuItems (juce::PopupMenu& menu, PanelAction action)
{
    bool added = false;

    forEachLibraryUntil ([&] (APILibraryItem& library)
    {
        // A library without the export, or with a count of 0 or less, gets no submenu and does not
        // count as added.
        auto count = library.getEntryAs<KVGetCount> (APILibraryItem::entryGetPanelCount);
        const int n = count != nullptr ? count() : 0;
        if (n <= 0)
            return false;

        juce::PopupMenu panels;
        auto* item = &library;

        for (int i = 0; i < n; ++i)
            panels.addItem (library.getIndexedName (APILibraryItem::entryGetPanelName, i), true, false, [item, i, action]
            {
                // The library may have been reloaded while the menu was open.
                auto* api = getInstanceIfExists();
                if (api == nullptr || api->findLibraryByHandle (item) == nullptr)
                    return;

                // findLibraryByHandle() held its own Use only for the look-up. This one keeps the
                // library loaded while the panel text is fetched and while action works on it.
                Use use (*api);
                if (use.ok)
                    action (item->getPanelXML (i));
            });

        menu.addSubMenu (library.info.name, panels);
        added = true;
        return false;
    });

    return added;
}

std::vector<ExternalAPI::MenuEntry> ExternalAPI::getMenuEntries()
{
    std::vector<MenuEntry> entries;

    forEachLibraryUntil ([&] (APILibraryItem& library)
    {
        auto count = library.getEntryAs<KVGetCount> (APILibraryItem::entryGetMenuCount);
        const int n = count != nullptr ? count() : 0;
        // The action keeps the bare address and the index. If the libraries are reloaded while the
        // entry is still on show, the address is no longer found among the loaded ones and
        // choosing the entry does nothing.
        auto* item = &library;

        for (int i = 0; i < n; ++i)
            entries.push_back ({ library.info.name, library.getIndexedName (APILibraryItem::entryGetMenuName, i), [item, i]
            {
                auto* api = getInstanceIfExists();
                if (api == nullptr || api->findLibraryByHandle (item) == nullptr)
                    return;

                Use use (*api);
                if (use.ok)
                    if (auto invoke = item->getEntryAs<KVInvokeMenu> (APILibraryItem::entryInvokeMenu))
                        invoke (i);
            } });

        return false;
    });

    return entries;
}

//==============================================================================
juce::String ExternalAPI::getScriptPrefix (const juce::String& libraryName)
{
    // "My Echo 2" becomes "MyEcho2_". A name with no letters or digits at all leaves just "_".
    const auto reduced = libraryName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // A script identifier cannot begin with a digit, so a name such as "2Echo" gives an empty
    // prefix, and collectScriptFunctions() then offers none of that library's functions.
    if (reduced.isNotEmpty() && juce::CharacterFunctions::isDigit (reduced[0]))
        return {};
    return reduced + "_";
}

namespace
{
/** Runs the extension's function of that name now: the library is found by name among
    the loaded ones at each call, so a script compiled before a reload reaches the
    library loaded now, and a call after the library went is a run-time error, never a
    jump into a closed library. */
void callExtensionFunction (RuntimeEngine& engine, const juce::String& libraryName, const juce::String& functionName, int scopeCode)
{
    auto* api = ExternalAPI::getInstanceIfExists();
    if (api == nullptr)
        throw KVScriptSystemFunctionRuntimeException ("The extension '" + libraryName + "' is not loaded");

    // Held until this function ends, by return or by exception. The search below releases its own
    // entry when it finishes, and without this one the library could be closed before its
    // implementation has run.
    ExternalAPI::Use use (*api);
    if (! use.ok)
        throw KVScriptSystemFunctionRuntimeException ("The extension '" + libraryName + "' is being reloaded");

    void (*implementation) (KVScriptEngine) = nullptr;

    api->forEachLibraryUntil ([&] (APILibraryItem& library)
    {
        if (library.info.name != libraryName)
            return false;

        auto request = library.getEntryAs<KVRequestScriptFunctions> (APILibraryItem::entryRequestScriptFunctions);
        KVExtensionFunctionSignature* list = nullptr;
        // The list is asked for anew at each call, with the scope code used when the function was
        // collected, so no pointer into the library is kept between calls.
        const int n = request != nullptr ? request (scopeCode, &list) : 0;

        // Trimmed in the same way as in collectScriptFunctions(), which made functionName;
        // otherwise a name with stray spaces would be offered to scripts but not found here.
        for (int i = 0; list != nullptr && i < n; ++i)
            if (ExtensionText::fromExtension (list[i].name).trim() == functionName && list[i].implementation != nullptr)
            {
                implementation = list[i].implementation;
                return true;
            }

        return false;
    });

    if (implementation == nullptr)
        throw KVScriptSystemFunctionRuntimeException ("The extension function '" + functionName + "' of '" + libraryName + "' is not loaded");

    // Cleared first, so that an error left by earlier code on this thread is not blamed on this
    // call.
    hasPendingScriptError = false;
    implementation (&engine);

    if (hasPendingScriptError)
    {
        // Cleared before the throw, since nothing after it runs and the next call must start
        // without an error.
        hasPendingScriptError = false;
        throw KVScriptSystemFunctionRuntimeException (pendingScriptError);
    }
}
} // namespace

void ExternalAPI::reportScriptError (const juce::String& message)
{
    // The first error of a call is kept; one that follows in the same call does not replace it.
    if (! hasPendingScriptError)
    {
        pendingScriptError = message;
        hasPendingScriptError = true;
    }
}

// Builds the script declarations of all loaded libraries for one kind of script. Each library is
// asked with that kind's scope code, so it can offer different functions to different kinds.
std::vector<SystemFunctionInfo> ExternalAPI::collectScriptFunctions (ScriptOwnerKind kind)
{
    std::vector<SystemFunctionInfo> functions;
    const int scopeCode = ScriptOwnerKinds::getScopeCode (kind);

    forEachLibraryUntil ([&] (APILibraryItem& library)
    {
        const auto prefix = getScriptPrefix (library.info.name);
        if (prefix.isEmpty())
            return false;

        auto request = library.getEntryAs<KVRequestScriptFunctions> (APILibraryItem::entryRequestScriptFunctions);
        if (request == nullptr)
            return false;

        KVExtensionFunctionSignature* list = nullptr;
        const int n = request (scopeCode, &list);

        for (int i = 0; list != nullptr && i < n; ++i)
        {
            const auto name = ExtensionText::fromExtension (list[i].name).trim();
            const auto parameters = ExtensionText::fromExtension (list[i].parameters);

            juce::StringArray hints;
            // Each parameter becomes one hint in angle brackets: "a, b" gives two, joined by a
            // comma. A blank parameter text gives none, and the hint is then a bare pair of
            // parentheses.
            if (parameters.trim().isNotEmpty())
                for (auto& piece : juce::StringArray::fromTokens (parameters, ",", {}))
                    hints.add ("<" + piece.trim() + ">");

            SystemFunctionInfo info;
            info.name = prefix + name;
            // For a library "Echo" with a function "Ping", parameters "n : Integer" and returns
            // text "returns Integer", this reads "function Echo_Ping(n : Integer) returns Integer
            // system".
            info.declaration = "function " + info.name + "(" + parameters + ") "
                             + ExtensionText::fromExtension (list[i].returns).trim() + " system";
            info.parameterHint = "(" + hints.joinIntoString (",") + ")";
            info.description = ExtensionText::fromExtension (list[i].description).trim();
            // Captures names and the scope code, not the list or its function pointer, so a
            // compiled script can outlive the library. The name goes without the prefix, because
            // callExtensionFunction() compares it with the library's own list.
            info.implementation = [libraryName = library.info.name, name, scopeCode] (RuntimeEngine& engine)
            {
                callExtensionFunction (engine, libraryName, name, scopeCode);
            };
            functions.push_back (std::move (info));
        }

        return false;
    });

    return functions;
}
