/*
 * Holds a gig's rackspaces, its global and its background rackspace, and decides which one plays.
 * Switches and deletions are serialised by a switch lock that the same thread may enter again; a
 * switch request that finds it taken is kept in one atomic word, which is looked at again once the
 * lock is let go. What a device callback may read is first stopped or taken out of the list, then
 * the audio-callback lock is passed, and only then is it deleted. Tempo and transport go to the
 * play head first and on to Link, scripts and displays, while a timer loads and unloads plug-ins
 * around the current position step by step.
 */
#include "engine/GigManager.h"
#include "engine/ExtensionEvents.h"
#include "scripthost/ScriptOwnerRegistry.h"

#include "base/XmlFileReader.h"
#include "plugins/KnownPluginSettings.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "base/StatusMessages.h"
#include "engine/BackgroundRackspace.h"
#include "engine/BeatCallbackThread.h"
#include "engine/DeviceChannelFollower.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceInterRackspaceBlocks.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"
#include "scripthost/GigScript.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptLogger.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <ableton/Link.hpp>

#include <algorithm>
#include <cmath>

// The sum of global and song transpose that is in force, within -48..48. It is static, so a reader
// needs no gig, and updateTranspose() stores it under the MIDI callback lock.
std::atomic<int> GigManager::effectiveTranspose { 0 };

namespace
{
    /** Waits until no device callback that began before this call is still running. */
    void passAudioCallbackLock (EngineContext& context)
    {
        // Taking the lock and letting it go at once is all that is needed. It holds back no
        // callback that begins afterwards, so a caller has to put an object out of reach before
        // this call and delete it after.
        const juce::ScopedLock sl (context.getAudioCallbackLock());
    }

    /** The millisecond counter at the end of the last panic (0: none yet). */
    std::atomic<juce::uint32> lastPanicTime { 0 };

    // The highest bank a program change can be given; the numbering methods below stop when they
    // run past it.
    constexpr int maxBank = ProgramChangeMap::maxBank;
}

//==============================================================================
class GigManager::PredictiveLoadingTimer : public juce::Timer,
                                           private juce::AsyncUpdater
{
public:
    explicit PredictiveLoadingTimer (GigManager& g) : gig (g) {}

    ~PredictiveLoadingTimer() override
    {
        // A juce::AsyncUpdater must have no update pending when it is destroyed, and neither
        // callback may reach the gig once this object is going.
        cancelPendingUpdate();
        stopTimer();
    }

    /** Starts the timer (milliseconds > 0) or stops it (0). A switch on another thread
        leaves it to the message thread: the last request made wins. */
    void request (int milliseconds)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            apply (milliseconds);
            return;
        }

        // One is added so that a request to stop differs from no request: 0 milliseconds is stored
        // as 1, 1500 as 1501. A second store before the message thread gets here simply replaces
        // the first.
        pending.store (milliseconds + 1);
        triggerAsyncUpdate();
    }

private:
    void apply (int milliseconds)
    {
        if (milliseconds > 0)
            startTimer (milliseconds);
        else
            stopTimer();
    }

    void handleAsyncUpdate() override
    {
        // Reading and clearing are one step, so a request stored just afterwards is not wiped out;
        // it has triggered an update of its own.
        if (const int p = pending.exchange (0); p > 0)
            apply (p - 1);
    }

    void timerCallback() override
    {
        // The timer works as a single shot. updatePredictiveLoading() asks for the next step
        // itself when there is more to do, so the pause between two steps counts from the end of
        // the first, however long a plug-in took to load.
        stopTimer();
        gig.updatePredictiveLoading();
    }

    GigManager& gig;
    std::atomic<int> pending { 0 };   // 0: none, else the milliseconds + 1
};

//==============================================================================
GigManager::GigManager (EngineContext& engineContext)
    : juce::FileBasedDocument (".gig", "*.gig", "Open a Gig", "Save the Gig"),
      context (engineContext),
      playHead (*this),
      loadingGig (engineContext.gigLoadingFlag())
{
    // The gig's own tempo and signature start out equal to the play head's. Later the two differ
    // whenever a rackspace with its own tempo plays or a temporary value is set, and these are
    // what the play head returns to.
    gigTempo = playHead.getBpm();
    gigTimeSigNumerator = playHead.getTimeSigNumerator();
    gigTimeSigDenominator = playHead.getTimeSigDenominator();
    // handleBeat() merely pushes bar and beat to this thread, which then calls
    // queueBeatCallbacks(). Finding the script owners needs a lock, and that is kept out of the
    // beat handler.
    beatCallbackThread = std::make_unique<BeatCallbackThread> ([this] (int bar, int beat) { queueBeatCallbacks (bar, beat); });
    predictiveTimer = std::make_unique<PredictiveLoadingTimer> (*this);
    deviceChannelFollower = std::make_unique<DeviceChannelFollower> (*this);

    // The weak reference's shared part is made here, on the message thread: a MIDI or
    // OSC thread that takes a weak reference later (markChangedAndBroadcast) only reads it.
    juce::WeakReference<GigManager> { this };

    // Script log lines from any layer reach the script logger window of the gig that
    // exists then (none during shut-down).
    setScriptLog ([self = juce::WeakReference<GigManager> (this)] (const juce::String& text, bool showWindow, bool clear)
    {
        // The log function is stored outside the gig and may be called after the gig has gone, so
        // it holds a weak reference and drops the line when that is empty.
        auto* gig = self.get();

        if (gig == nullptr || gig->context.state().shuttingDown.load() || gig->scriptLoggerWindow == nullptr)
            return;

        auto* logger = gig->scriptLoggerWindow;

        // A request to clear empties the window and returns; a text passed along with it is not
        // shown.
        if (clear)
        {
            logger->clearLog();
            return;
        }

        logger->addMessage (text);

        if (showWindow)
            showAndBringToFront (logger);
    });

    LifecycleTrace::created ("GigManager");
}

GigManager::~GigManager()
{
    // These three go first because each was given the gig to call back into. Left running, they
    // could reach for rackspaces that are being deleted below.
    predictiveTimer.reset();
    deviceChannelFollower.reset();
    beatCallbackThread.reset();
    deleteAllRackspaces (true);

    // Whatever a switch left behind (it could not be deleted while the switch ran).
    {
        // deleteAllRackspaces() gives up when it cannot get the switch lock in time. Here the
        // rackspaces have to go all the same, so the list is emptied under its lock and each one
        // is stopped at once and deleted.
        juce::Array<RackSpace*> left;

        {
            const juce::ScopedLock sl (listLock);
            left.swapWith (rackspaces);
        }

        for (auto* r : left)
        {
            r->deactivate (true, false);
            delete r;
        }
    }

    deleteGlobalRackspace();

    // deleteAllRackspaces() clears the parked instances too, but it returns before that point when
    // the switch lock could not be had.
    instanceCache.clear();

    deleteBackgroundRackspace();
    LifecycleTrace::deleted ("GigManager");
}

void GigManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! hasChangedSinceSaved())
        setChangedFlag (true);
}

// With quiet set nothing happens at all, neither mark nor broadcast. An empty message marks the
// gig as changed without telling the listeners. The broadcast itself goes out on the calling
// thread.
void GigManager::markChangedAndBroadcast (const juce::String& message, bool quiet)
{
    if (quiet)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        setChangedFlag (true);
    }
    else
    {
        // A change from a MIDI or OSC thread (a program change switching rackspace) is
        // marked on the message thread; the gig may be gone by the time it gets there.
        juce::WeakReference<GigManager> weak (this);
        juce::MessageManager::callAsync ([weak]
        {
            if (auto* gig = weak.get())
                gig->setChangedFlag (true);
        });
    }

    if (message.isNotEmpty())
        context.broadcast (message);
}

//==============================================================================
// The rackspace list
//==============================================================================
juce::String GigManager::makeUniqueRackspaceName (const juce::String& proposed, const RackSpace* except) const
{
    // An empty proposal becomes "Rackspace" before the search for a free name begins.
    const auto name = proposed.isEmpty() ? juce::String ("Rackspace") : proposed;
    auto base = name;
    const int underscore = name.lastIndexOfChar ('_');

    // A number after the last underscore is dropped from the base, so that copies of copies do not
    // pile up suffixes: a taken "Pad_3" leads to "Pad_1", then "Pad_2" and so on. "Pad_x" has no
    // number there and leads to "Pad_x_1".
    if (underscore >= 0 && name.substring (underscore + 1).getIntValue() > 0)
        base = name.substring (0, underscore);

    // Names that differ only in case count as the same. The list lock is taken for each lookup and
    // not held over the whole search.
    auto findByName = [this] (const juce::String& wanted) -> const RackSpace*
    {
        const juce::ScopedLock sl (listLock);

        for (auto* r : rackspaces)
            if (r->getName().equalsIgnoreCase (wanted))
                return r;

        return nullptr;
    };

    auto result = name;
    auto* r = findByName (result);

    // Ends at the first name nobody has, or at one that belongs to except, which lets a rackspace
    // already in the list keep the name it has.
    for (int n = 1; r != nullptr && r != except; ++n)
    {
        result = base + "_" + juce::String (n);
        r = findByName (result);
    }

    return result;
}

int GigManager::addNewRackspace (const juce::String& proposedName, bool dontSwitch)
{
    auto rackspace = std::make_unique<RackSpace> (context, makeUniqueRackspaceName (proposedName));
    const int n = addRackspace (std::move (rackspace));

    if (n >= 0)
    {
        if (context.getBoolOption (OptionKeys::autoAssignPC))
        {
            // The first variation gets the next free number. A negative key means there is none
            // left, and the rackspace then stays without a program change.
            const int key = getNextFreeProgramChange();

            if (key >= 0)
            {
                const auto pc = ProgramChangeKey::fromPacked (key);
                assignProgramChange (n, 0, pc.getProgram(), pc.getBank(), false);
            }
        }

        // Comes after the program change is assigned, so that whoever hears of the switch finds
        // the number in place. A gig being loaded passes dontSwitch and makes one switch at its
        // end.
        if (! dontSwitch)
            switchToRackspace (n, -1, true, nullptr);
    }

    return n;
}

int GigManager::duplicateRackspace (int index)
{
    // Making the copy current runs listeners and script callbacks. A second duplication asked for
    // from in there is refused with -1 and does not start on a half-made copy.
    if (duplicating)
        return -1;

    const juce::ScopedValueSetter<bool> guard (duplicating, true);
    auto* source = getRackspace (index);

    if (source == nullptr)
        return -1;

    // The element is taken before the copy exists: the source's current variation
    // captures its widget values first.
    auto element = source->createXml (false);

    if (element == nullptr)
        return -1;

    // This also makes the empty copy current and may give it a program change; both are redone
    // below once it has its content.
    const int copy = addNewRackspace (source->getName(), false);
    auto* target = getRackspace (copy);

    if (target == nullptr)
        return -1;

    // The number given by addNewRackspace() is taken back here and a free one is looked for again
    // after the restore, when the map shows what is really left.
    removeProgramChangesOfRackspace (copy);

    // The restore wants two channel counters; for a copy their values are of no use and are
    // dropped.
    int ins = 0, outs = 0;
    target->restoreFromXml (*element, ins, outs, true, false, nullptr);

    if (context.getBoolOption (OptionKeys::autoAssignPC))
    {
        const int key = getNextFreeProgramChange();

        if (key >= 0)
        {
            const auto pc = ProgramChangeKey::fromPacked (key);
            assignProgramChange (copy, 0, pc.getProgram(), pc.getBank(), false);
        }
    }

    makeCurrentAgain (copy);
    return copy;
}

void GigManager::makeCurrentAgain (int index)
{
    // A restore leaves the rackspace stopped: it is made current again by a real switch.
    if (auto* current = getCurrentRackspace (false))
        current->deactivate (true, false);

    // With no current rackspace performSwitch() takes the path that activates. Switching to an
    // index that is already current would change the variation at most and leave the rackspace
    // stopped.
    currentRackspace = -1;
    switchToRackspace (index, -1, true, nullptr);
}

int GigManager::addRackspace (std::unique_ptr<RackSpace> rackspace)
{
    if (rackspace == nullptr)
        return -1;

    // The name is checked again, since a caller other than addNewRackspace() may bring a rackspace
    // with a name that is taken.
    rackspace->setName (makeUniqueRackspaceName (rackspace->getName(), rackspace.get()));
    int index;

    {
        const juce::ScopedLock sl (listLock);
        // The list holds plain pointers and owns them from here on: deleteRackspace(),
        // deleteAllRackspaces() and the destructor delete them. The index is read under the same
        // lock as the add, so another thread's add cannot shift it.
        rackspaces.add (rackspace.release());
        index = rackspaces.size() - 1;
    }

    markChangedAndBroadcast ({}, false);
    return index;
}

bool GigManager::enterSwitchLockWaiting()
{
    // A switch on another thread may need the message thread to finish (its UI parts
    // are posted there), so the loop keeps running while it waits.
    for (int attempt = 0; attempt <= 100; ++attempt)
    {
        // There are 101 tries with 50 milliseconds after each, so the wait lasts about five
        // seconds before one last try. On the message thread queued messages run in between and
        // may change the list, which is why the callers fetch their rackspace pointers after this
        // returns.
        if (tryEnterSwitchLock())
            return true;

        if (juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        else
            juce::Thread::sleep (50);
    }

    return tryEnterSwitchLock();
}

bool GigManager::tryEnterSwitchLock()
{
    if (! switchLock.tryEnter())
        return false;

    // The thread that holds the lock is the one that changes the depth. A nested entry on that
    // thread raises it to 2 or more, which is how exitSwitchLock() and requestSwitch() tell the
    // outermost one.
    ++switchLockDepth;
    return true;
}

void GigManager::exitSwitchLock()
{
    // Worked out before the lock is released, because another thread may enter and change the
    // depth straight afterwards.
    const bool outermost = --switchLockDepth == 0;
    switchLock.exit();

    // A switch asked for meanwhile is this thread's to carry out now.
    if (outermost)
        runDeferredSwitch();
}

bool GigManager::deleteRackspace (int index)
{
    context.broadcast (NotificationNames::rackSpaceAboutToChange);
    bool result = false;

    if (juce::isPositiveAndBelow (index, getNumRackspaces()) && enterSwitchLockWaiting())
    {
        // Read under the switch lock, so no switch on another thread can change the answer while
        // the deletion goes on.
        const bool wasCurrent = currentRackspace.load() == index;
        auto* victim = getRackspace (index);

        if (wasCurrent && victim != nullptr)
            victim->deactivate (false, true);

        // The order matters. When rackspace 3 of six goes, its own entries are removed first and
        // then those of 4 and 5 move down to 3 and 4. Renumbered first, the entries of 4 would be
        // taken for those of the deleted one.
        removeProgramChangesOfRackspace (index);
        renumberProgramChangesAfterDeletion (index);

        {
            const juce::ScopedLock sl (listLock);
            rackspaces.removeFirstMatchingValue (victim);
        }

        // The list has closed up: if 4 was current and 2 was deleted, the same rackspace is now 3.
        // If the current one went, -1 makes the switch below a full one even though the index may
        // be the same.
        if (wasCurrent)
            currentRackspace = -1;
        else if (currentRackspace.load() > index)
            --currentRackspace;

        // No device callback that could still see the rackspace (the beat handler reads
        // the current one) is running once the lock has been passed.
        passAudioCallbackLock (context);

        if (victim != nullptr)
        {
            // A rackspace that was switched away from may still be registered with the player
            // while it fades. It is stopped at once here, before its memory goes.
            if (victim->getPlayback().isPlayerRegistered())
                victim->deactivate (true, false);

            delete victim;
        }

        if (wasCurrent)
        {
            // The rackspace after the deleted one has moved into its index and becomes current. If
            // the last one was deleted, its predecessor is taken; with none left, no switch is
            // made.
            const int size = getNumRackspaces();

            if (index < size)
                switchToRackspace (index, -1, true, nullptr);
            else if (size > 0)
                switchToRackspace (size - 1, -1, true, nullptr);
        }

        exitSwitchLock();
        result = true;

        // Told after the lock is released, when a switch kept meanwhile may have run too, so the
        // setlists get the rackspace and variation that are current now.
        if (auto* setlists = context.findSetlists())
            setlists->rackspaceDeleted (index, currentRackspace.load(), getCurrentVariationIndex());
    }

    context.broadcast (NotificationNames::rackSpaceModified);
    markChangedAndBroadcast ({}, false);
    return result;
}

void GigManager::deleteAllRackspaces (bool quiet)
{
    // A switch still running after the wait keeps its rackspaces: nothing is deleted.
    if (! enterSwitchLockWaiting())
        return;

    // Callbacks waiting for scripts of these rackspaces are dropped and no owner's callbacks run
    // until the deletion is over, since their owners are about to disappear.
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
    {
        scheduler->clearQueues (false);
        scheduler->setOwnerCallbacksStopped (true);
    }

    if (! quiet)
        context.broadcast (NotificationNames::rackSpaceAboutToChange);

    clearProgramChangeMaps();

    // From here on nobody finds a current rackspace. The old index is kept to pick out the one
    // that has to be stopped.
    const int old = currentRackspace.exchange (-1);
    juce::Array<RackSpace*> victims;

    {
        const juce::ScopedLock sl (listLock);
        // Swapping empties the shared list in one short step under its lock. Stopping and
        // deleting, which take longer, happen on the private array.
        victims.swapWith (rackspaces);
    }

    // What needs stopping is the rackspace that was current and any other the player still knows,
    // such as one that is fading out.
    for (int i = 0; i < victims.size(); ++i)
        if (i == old || victims[i]->getPlayback().isPlayerRegistered())
            victims[i]->deactivate (true, false);

    passAudioCallbackLock (context);

    for (auto* r : victims)
        delete r;

    instanceCache.clear();

    // This may carry out a switch kept during the deletion. The list is empty by then, so unless a
    // rackspace has been added since, the request is found out of range and does nothing.
    exitSwitchLock();

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setOwnerCallbacksStopped (false);

    if (! quiet)
        context.broadcast (NotificationNames::rackSpaceModified);
}

void GigManager::moveRackspace (int from, int to, bool quiet)
{
    if (from == to)
        return;

    if (! quiet)
        context.broadcast (NotificationNames::rackSpaceAboutToChange);

    // Remembered by pointer, because its index can change even when it is not the one being moved:
    // with rackspace 2 current, moving 0 to 4 makes it 1.
    auto* current = getCurrentRackspace (false);
    int destination = to;
    bool moved = false;

    {
        const juce::ScopedLock sl (listLock);

        if (juce::isPositiveAndBelow (from, rackspaces.size()))
        {
            // A target outside the list means the last place, so the place really used is kept in
            // destination for the updates below.
            if (! juce::isPositiveAndBelow (to, rackspaces.size()))
                destination = rackspaces.size() - 1;

            rackspaces.move (from, destination);
            moved = from != destination;
        }
    }

    if (current != nullptr)
        currentRackspace = getRackspaceIndex (current);

    if (moved)
    {
        // Program changes and setlists refer to rackspaces by index, so both have to follow the
        // move. A move that ended where it began leaves them alone.
        programChanges.moveRackspace (from, destination);

        if (auto* setlists = context.findSetlists())
            setlists->rackspaceMoved (from, destination);
    }

    // A quiet move leaves the broadcast and the changed mark to the caller: the sorts below make
    // many moves and report once.
    if (! quiet)
    {
        context.broadcast (NotificationNames::rackSpaceModified);
        markChangedAndBroadcast ({}, false);
    }
}

int GigManager::getNumRackspaces() const
{
    const juce::ScopedLock sl (listLock);
    return rackspaces.size();
}

RackSpace* GigManager::getRackspace (int index) const
{
    const juce::ScopedLock sl (listLock);
    // juce::Array gives a null pointer for an index outside its range, so -1 for "no current
    // rackspace" can be passed without a test.
    return rackspaces[index];
}

int GigManager::getRackspaceIndex (const RackSpace* rackspace) const
{
    const juce::ScopedLock sl (listLock);
    return rackspaces.indexOf (const_cast<RackSpace*> (rackspace));
}

int GigManager::getRackspaceIndexByName (const juce::String& wanted) const
{
    const juce::ScopedLock sl (listLock);

    for (int i = 0; i < rackspaces.size(); ++i)
        if (rackspaces[i]->getName().equalsIgnoreCase (wanted))
            return i;

    return -1;
}

RackSpace* GigManager::getRackspaceByUid (const juce::String& uid) const
{
    const juce::ScopedLock sl (listLock);

    // The comparison ignores case and the first match wins; null when no rackspace has the uid.
    for (auto* r : rackspaces)
        if (r->getUid().equalsIgnoreCase (uid))
            return r;

    return nullptr;
}

void GigManager::forEachPlayingRackspace (const std::function<void (RackSpace&)>& fn)
{
    if (auto* current = getCurrentRackspace (false))
        fn (*current);
    if (auto* background = getBackgroundRackspace())
        fn (*background);
    if (auto* global = getGlobalRackspace())
        fn (*global);
}

RackSpace* GigManager::getCurrentRackspace (bool createIfNone)
{
    if (auto* r = getRackspace (currentRackspace.load()))
        return r;

    // A rackspace is created only for an empty list, and addNewRackspace() then switches to it.
    // When rackspaces exist but none is current the answer is null, even with createIfNone.
    if (createIfNone && getNumRackspaces() == 0)
        return getRackspace (addNewRackspace ({}, false));

    return nullptr;
}

int GigManager::getCurrentVariationIndex()
{
    auto* r = getCurrentRackspace (false);
    return r != nullptr ? r->variations().getCurrentVariationIndex() : -1;
}

RackSpace* GigManager::getEditedRackspace()
{
    // The selection alone is not enough: while the global rackspace is gone, as between deletion
    // and rebuilding, the current one is edited.
    if (globalRackspaceSelected && globalRackspace != nullptr)
        return globalRackspace.get();

    return getCurrentRackspace (false);
}

void GigManager::setGlobalRackspace (std::unique_ptr<GlobalRackspace> newGlobalRackspace)
{
    deleteGlobalRackspace();
    globalRackspace = std::move (newGlobalRackspace);
}

void GigManager::deleteGlobalRackspace()
{
    if (globalRackspace != nullptr)
    {
        // First it stops playing, then a device callback that may still be using it is waited for,
        // and only then is it destroyed. The background rackspace below goes the same way.
        globalRackspace->deactivate (true, false);
        passAudioCallbackLock (context);
        globalRackspace.reset();
    }
}

void GigManager::recreateBackgroundRackspace()
{
    // For the moment between deletion and creation there is no background rackspace, and
    // handleBeat(), queueBeatCallbacks() and notifyScriptOwners() return without doing anything.
    deleteBackgroundRackspace();
    backgroundRackspace = std::make_unique<BackgroundRackspace> (context);
    backgroundRackspace->activate (true);
}

void GigManager::deleteBackgroundRackspace()
{
    if (backgroundRackspace != nullptr)
    {
        backgroundRackspace->deactivate (true, false);
        passAudioCallbackLock (context);
        backgroundRackspace.reset();
    }
}

void GigManager::hideAllScriptEditors()
{
    for (auto* owner : ScriptOwnerRegistry::getAll())
        owner->hideScriptEditor();
}

//==============================================================================
// Switching
//==============================================================================
namespace
{
    /** A switch request in one 64-bit word, so that a newer one replaces an older one
        with a single atomic store: bit 63 marks a request, bit 62 the store flag, bits
        32..61 the variation + 1, bits 0..31 the rackspace index. */
    struct SwitchRequest
    {
        static constexpr juce::uint64 present = juce::uint64 (1) << 63;
        static constexpr juce::uint64 storeFlag = juce::uint64 (1) << 62;
        static constexpr juce::uint64 variationMask = (juce::uint64 (1) << 30) - 1;

        static juce::uint64 pack (int index, int variation, bool store) noexcept
        {
            // Rackspace 2 with variation -1 and store set packs to 0xC000000000000002: the
            // variation is kept plus one, so -1 becomes 0. Without the present bit, a request for
            // rackspace 0, variation -1 and no store would be 0, the value that means no request.
            return present | (store ? storeFlag : 0)
                 | ((juce::uint64) juce::jlimit (0, (int) variationMask, variation + 1) << 32)
                 | (juce::uint64) (juce::uint32) index;
        }

        // Undoes pack(): a variation field of 0 reads as -1 again, and the cast by way of 32
        // unsigned bits gives back a negative index as well.
        explicit SwitchRequest (juce::uint64 word) noexcept
            : index ((int) (juce::uint32) (word & 0xffffffffu)),
              variation ((int) ((word >> 32) & variationMask) - 1),
              store ((word & storeFlag) != 0)
        {}

        int index, variation;
        bool store;
    };
}

// If another thread is switching, the request is kept for later. True then says that the index
// exists, not that the switch has taken place.
bool GigManager::switchToRackspace (int index, int variation, bool store, RackSpacePreset* snapshot)
{
    return requestSwitch (index, variation, store, snapshot, true);
}

// Returns false when another thread holds the switch lock and keeps nothing, for callers that
// would rather ask again themselves.
bool GigManager::trySwitchToRackspace (int index, int variation, bool store, RackSpacePreset* snapshot)
{
    return requestSwitch (index, variation, store, snapshot, false);
}

bool GigManager::requestSwitch (int index, int variation, bool store, RackSpacePreset* snapshot, bool keepWhileBusy)
{
    if (context.getCurrentDevice() == nullptr)
        return false;

    if (tryEnterSwitchLock())
    {
        // This request is newer than one kept while another switch ran: that one is
        // dropped. A switch nested in another operation that holds the lock (a deletion)
        // leaves it to run when that operation ends.
        if (switchLockDepth == 1)
            deferredSwitch.store (0);

        const bool result = performSwitch (index, variation, store, snapshot);
        exitSwitchLock();
        return result;
    }

    // The packed word has no room for a snapshot pointer, and the snapshot need not live until a
    // kept request is run, so such a request is refused.
    if (! keepWhileBusy || snapshot != nullptr)
        return false;

    deferredSwitch.store (SwitchRequest::pack (index, variation, store));

    // The running switch may have ended between the try and the store; then nobody
    // else looks at the request and this thread carries it out.
    runDeferredSwitch();
    return juce::isPositiveAndBelow (index, getNumRackspaces());
}

void GigManager::runDeferredSwitch()
{
    // Whoever holds the lock when a request is kept runs it after letting go; a thread
    // that finds the lock taken here leaves the request to that holder.
    while (deferredSwitch.load() != 0 && tryEnterSwitchLock())
    {
        // The word may have been taken by another thread between the test and the lock, so it is
        // read again and cleared in one step.
        if (const auto word = deferredSwitch.exchange (0); word != 0)
        {
            const SwitchRequest request (word);
            performSwitch (request.index, request.variation, request.store, nullptr);
        }

        // Released by hand, since exitSwitchLock() would call this method again from inside
        // itself. The loop condition is tested after the release, so a request stored by a thread
        // that just failed to get the lock is still seen.
        --switchLockDepth;
        switchLock.exit();
    }
}

bool GigManager::performSwitch (int index, int variation, bool store, RackSpacePreset* snapshot)
{
    // Tested here too, because a kept request comes straight from runDeferredSwitch() and the
    // device may have closed since it was made.
    if (context.getCurrentDevice() == nullptr)
        return false;

    // A switch can be nested in this one on the same thread. The one that found the flag clear is
    // the one to clear it at the end, so an inner switch does not end the outer one's state early.
    const bool outerSwitch = ! switching.exchange (true);
    const bool loading = loadingGig.load();
    const int old = currentRackspace.load();
    bool result = false;

    // No predictive-loading step runs into the switch; the switch schedules the next.
    predictiveTimer->request (0);

    // A switch ends tuner mode first: the tuner no longer covers the rackspace that
    // becomes current, and leaving the tuner later activates nothing a second time.
    context.getHost().leaveTunerMode();

    // There are three outcomes: another existing rackspace is a full switch, the current index
    // changes the variation alone, and anything else, such as an index past the end, does nothing
    // and returns false.
    if (index != old && juce::isPositiveAndBelow (index, getNumRackspaces()))
    {
        if (! loading)
            context.broadcast (NotificationNames::rackSpaceAboutToChange);

        // The old rackspace fades only once the new one plays: a device block that runs
        // while this thread is held up between the two still hears the old one.
        auto* oldRackspace = getRackspace (old);

        if (oldRackspace != nullptr)
        {
            // While a gig loads, the old rackspace stops at once. Otherwise it goes on sounding
            // until startFade() is called below, after the new one has been activated.
            if (loading)
                oldRackspace->deactivate (true, false);
            else
                oldRackspace->deactivateBeforeFade (false);
        }

        if (auto* newRackspace = getRackspace (index))
        {
            // Blocks still unloaded, or on their way in or out, are loaded on the
            // message thread, never here: the switch stays short on any thread.
            if (newRackspace->loading().getLoadState() != RackSpaceLoading::loaded)
                newRackspace->loading().loadPlugins (true);

            // Index, variation and tempo are in place before activate(), so that the first block
            // the new rackspace plays already has its values and its tempo. Code called from here
            // that asks for the current rackspace gets the new one.
            currentRackspace = index;
            ++newRackspace->getPlayback().getSwitchesTo();
            newRackspace->variations().switchToVariation (variation, store, true, snapshot);
            applyRackspaceTempo (index);
            newRackspace->activate (true);
            result = true;

            // (A switch nested on this thread, through a MIDI loop-back, may have made it
            // current again meanwhile: then it plays on.)
            if (oldRackspace != nullptr && ! loading && ! oldRackspace->isActive())
                oldRackspace->getPlayback().startFade (oldRackspace->getSettings());

            if (! loading)
            {
                context.broadcast (NotificationNames::rackSpaceModified);
                context.broadcast (NotificationNames::rackSpaceSwitched);
                markChangedAndBroadcast ({}, false);
                schedulePredictiveLoading();

                if (auto* script = context.findGigScript())
                    script->fireRackspaceChanged (old, index);

                if (auto* global = globalRackspace.get())
                    global->runRackspaceChangedCallback (old, index);
            }
        }
        else if (oldRackspace != nullptr && ! loading)
        {
            // The index was valid a moment ago but the rackspace could not be fetched. The old one
            // has already been readied for its fade, so that is carried through and the method
            // returns false.
            oldRackspace->getPlayback().startFade (oldRackspace->getSettings());
        }
    }
    else if (index == old && index >= 0)
    {
        if (auto* current = getRackspace (index))
        {
            // The rackspace plays on without being deactivated, so moving between its variations
            // causes no fade.
            current->variations().switchToVariation (variation, store, false, snapshot);
            context.broadcast (NotificationNames::variationSwitched);
            result = true;

            // A song part may bring another song's rackspaces near.
            if (context.isSetlistMode())
                schedulePredictiveLoading();
        }
    }

    if (outerSwitch)
        switching = false;

    return result;
}

void GigManager::moveToNextVariation (bool ignoreRestriction)
{
    auto* r = getCurrentRackspace (false);

    if (r == nullptr)
        return;

    // The last variation is followed by the next rackspace's first, unless the option keeps the
    // performer within the rackspace and ignoreRestriction is false. With four variations, index 3
    // is the last from which this step does not apply.
    if (r->variations().getCurrentVariationIndex() < r->variations().getNumVariations() - 1)
    {
        r->variations().switchToVariation (r->variations().getCurrentVariationIndex() + 1, true, false, nullptr);
        context.broadcast (NotificationNames::variationSwitched);
        return;
    }

    if (! ignoreRestriction && context.getBoolOption (OptionKeys::restrictMoveToVariations))
        return;

    // On the last rackspace this index does not exist, and performSwitch() leaves everything as it
    // is: there is no wrap to the first.
    switchToRackspace (currentRackspace.load() + 1, 0, true, nullptr);
}

void GigManager::moveToPreviousVariation (bool ignoreRestriction)
{
    auto* r = getCurrentRackspace (false);

    if (r == nullptr)
        return;

    if (r->variations().getCurrentVariationIndex() > 0)
    {
        r->variations().switchToVariation (r->variations().getCurrentVariationIndex() - 1, true, false, nullptr);
        context.broadcast (NotificationNames::variationSwitched);
        return;
    }

    if (! ignoreRestriction && context.getBoolOption (OptionKeys::restrictMoveToVariations))
        return;

    const int current = currentRackspace.load();

    // Going back enters the previous rackspace at its last variation, the mirror of going forward.
    // On rackspace 0 nothing happens.
    if (current > 0)
        if (auto* previous = getRackspace (current - 1))
            switchToRackspace (current - 1, previous->variations().getNumVariations() - 1, true, nullptr);
}

void GigManager::applyRackspaceTempo (int index)
{
    auto* r = getRackspace (index);

    if (r == nullptr)
        return;

    // A rackspace at 90 bpm of its own plays at 90; a switch to one without its own tempo brings
    // back the gig's, say 120. The gig's values are only read here, so a rackspace's tempo does
    // not overwrite them.
    const bool own = r->getSettings().resetTimeInfo;
    const double newBpm = own ? (double) r->getSettings().bpm : gigTempo.load();
    const int num = own ? r->getSettings().timeNum : gigTimeSigNumerator.load();
    const int den = own ? r->getSettings().timeDen : gigTimeSigDenominator.load();

    // The play head's values are atomics read once per block; they are stored without
    // waiting for the rackspace's graph, which a switch on a MIDI thread must not do.
    playHead.bpm = newBpm;
    playHead.timeSigNumerator = num;
    playHead.timeSigDenominator = den;
    // Works from the values stored just above, so it has to follow them.
    playHead.updateTempoDerivedValues();
    syncLinkTempo();

    if (! loadingGig.load())
        context.broadcast (NotificationNames::timePropertiesChanged);
}

void GigManager::panic()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto last = lastPanicTime.load();

    // The status line is shown from the message thread whichever thread asked for the panic, and
    // the weak reference covers a gig closed before the message arrives.
    auto post = [self = juce::WeakReference<GigManager> (this)] (const juce::String& text)
    {
        juce::MessageManager::callAsync ([self, text]
        {
            if (auto* gig = self.get())
                gig->context.getHost().showStatusMessage ("###ff600000" + text);
        });
    };

    // A second panic within half a second of the last restarts the audio system: after one that
    // ended at 10000, a call at 10400 restarts and one at 10600 is an ordinary panic. The unsigned
    // difference stays right when the counter wraps.
    if (last != 0 && now - last <= 500)
    {
        juce::MessageManager::callAsync ([self = juce::WeakReference<GigManager> (this)]
        {
            if (auto* gig = self.get())
                gig->context.getHost().restartAudioSystem();
        });

        post ("Restarting audio system");
    }
    else
    {
        sendPanicToAllRackspaces();
        post ("MIDI Panic triggered");
    }

    // Taken anew at the end, so the time the panic itself needed does not shorten the half second.
    // A counter that happens to be 0 is stored as 1, because 0 means there was none.
    lastPanicTime = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
}

void GigManager::sendPanicToAllRackspaces()
{
    // Goes through every rackspace, not just the current one, since notes may still be held in one
    // that was left. The global rackspace follows; the background one is not included.
    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            r->midiBlocks().sendPanicToMidiBlocks();

    if (auto* global = globalRackspace.get())
        global->midiBlocks().sendPanicToMidiBlocks();
}

//==============================================================================
// Tempo, signature, transport, transpose
//==============================================================================
void GigManager::setTempo (float newBpm, bool temporary)
{
    // The value -1 asks for the gig's own tempo. Others must lie within 20..640. The test is
    // written as the negation of the allowed range, so a NaN, for which each comparison is false,
    // is turned away too.
    if (newBpm != -1.0f && ! (newBpm >= 20.0f && newBpm <= 640.0f && (double) newBpm != playHead.getBpm()))
        return;

    const double value = newBpm == -1.0f ? (double) (float) gigTempo.load() : (double) newBpm;
    passAudioCallbackLock (context);
    bool changed;

    {
        // syncLinkTempo() reads the tempo under the same lock, so it cannot run between the new
        // value and those derived from it. The lock is let go before that method is called below:
        // a std::mutex cannot be taken twice by one thread.
        const std::lock_guard<std::mutex> sl (tempoLock);
        changed = playHead.getBpm() != value;

        if (changed)
        {
            playHead.bpm = value;
            playHead.updateTempoDerivedValues();
        }

        // A temporary tempo reaches the play head alone. The next switch to a rackspace without
        // its own tempo, or a call with -1, returns to gigTempo.
        if (! temporary)
            gigTempo = value;
    }

    if (! changed)
        return;

    if (! loadingGig.load())
        context.broadcast (NotificationNames::timePropertiesChanged);

    auto runTempoCallback = [value] (RackSpace* r)
    {
        if (r != nullptr)
            r->getScriptOwner().runTempoChangedCallback (value);
    };

    // The current and the global rackspace's scripts are told of a new tempo here; remote client,
    // extensions and Link follow, so an early return above spares all of them.
    runTempoCallback (getCurrentRackspace (false));
    runTempoCallback (globalRackspace.get());
    context.getHost().sendTempoToRemoteClient();

    if (auto* extensions = context.state().extensionEvents.load())
        extensions->tempoChanged (value);

    syncLinkTempo();
}

void GigManager::setTimeSignatureNumerator (int beats, bool temporary)
{
    // More than 32 beats are ignored, while zero or less asks for the gig's own numerator.
    if (beats > 32)
        return;

    if (beats <= 0)
        beats = gigTimeSigNumerator.load();

    passAudioCallbackLock (context);
    const bool changed = playHead.getTimeSigNumerator() != beats;

    if (changed)
        playHead.timeSigNumerator = beats;

    if (! temporary)
        gigTimeSigNumerator = beats;

    if (changed && ! loadingGig.load())
        context.broadcast (NotificationNames::timePropertiesChanged);
}

void GigManager::setTimeSignatureDenominator (int unit, bool temporary)
{
    // Accepts 1, 2, 4, 8 and 16. A negative unit asks for the gig's own denominator; 0 and values
    // such as 3 are ignored.
    if (unit >= 0 && ! (unit == 1 || unit == 2 || unit == 4 || unit == 8 || unit == 16))
        return;

    if (unit < 0)
        unit = gigTimeSigDenominator.load();

    passAudioCallbackLock (context);
    const bool changed = playHead.getTimeSigDenominator() != unit;

    if (changed)
        playHead.timeSigDenominator = unit;

    if (! temporary)
        gigTimeSigDenominator = unit;

    if (changed && ! loadingGig.load())
        context.broadcast (NotificationNames::timePropertiesChanged);
}

void GigManager::setPlaying (bool play, bool fromSyncOrScript)
{
    if (context.getCurrentDevice() == nullptr)
        return;

    passAudioCallbackLock (context);
    const bool wasPlaying = playHead.isPlaying();

    if (! play)
    {
        // Carried out even when nothing was playing, so a stop also silences clicks that are still
        // sounding. A start, in contrast, is skipped while the transport runs, so that it does not
        // begin again.
        playHead.stopTransport();

        if (auto* background = backgroundRackspace.get())
            background->stopClicks();
    }
    else if (! wasPlaying)
    {
        playHead.startTransport();
    }

    auto& link = playHead.getLink();

    // Link peers get the state when start and stop are shared, and that happens before the test
    // for a change: a repeated stop is passed on too.
    if (link.isEnabled() && link.isStartStopSyncEnabled())
    {
        auto state = link.captureAppSessionState();
        state.setIsPlaying (play, link.clock().micros());
        link.commitAppSessionState (state);
    }

    if (play == wasPlaying)
        return;

    context.broadcast (NotificationNames::timePropertiesChanged);
    context.broadcast (NotificationNames::playheadStateChanged);

    // Scripts and extensions get 0 for stopped, 1 for a start by the performer and 0.5 for a start
    // that came from sync or a script, so they can tell the last two apart.
    const double value = ! play ? 0.0 : (fromSyncOrScript ? 0.5 : 1.0);
    auto fire = [value] (KVScriptManager& owner) { owner.firePlayheadEvent (value); };
    notifyScriptOwners (fire, fire, fire, fire);

    if (auto* extensions = context.state().extensionEvents.load())
        extensions->playStateChanged (value);
}

void GigManager::updateTranspose()
{
    const int sum = globalTranspose.load() + songTranspose.load();

    // Judged by the sum: 30 global and 24 for the song make 54, which is reported on the status
    // line. The transpose in force then stays as it was and no event is sent.
    if (sum < -48 || sum > 48)
    {
        context.getHost().showStatusMessage ("###ff600000Actual transpose is out of range: " + juce::String (sum));

        return;
    }

    {
        // Under the lock no MIDI message is handled halfway through the change. The panic that
        // follows ends notes begun with the old transpose, whose note-offs would now come out at
        // another pitch.
        const juce::ScopedLock sl (context.getMidiCallbackLock());
        effectiveTranspose = sum;
    }

    sendPanicToAllRackspaces();
    context.broadcast (NotificationNames::globalTransposeChanged);

    // Script owners are given the global part and not the sum with the song's transpose.
    const int value = globalTranspose.load();
    auto fire = [value] (KVScriptManager& owner) { owner.fireGlobalTransposeEvent (value); };
    notifyScriptOwners (fire, fire, fire, fire);
    context.getHost().sendGlobalTransposeToRemoteClient();
}

void GigManager::setSongTranspose (int semitones)
{
    // An unchanged value ends here, as updateTranspose() would cut off sounding notes for nothing.
    if (semitones == songTranspose.load())
        return;

    songTranspose = semitones;
    updateTranspose();
    context.getHost().sendSongTransposeToRemoteClient (semitones);
}

void GigManager::resetTimeAndTransport()
{
    const float startupVolume = (float) context.getStringOption (OptionKeys::startupVol).getDoubleValue();
    const float maxGain = std::pow (10.0f, 0.3f);
    // Turns the startup gain into a fader position. The top gain is 10 to the power 0.3, about
    // 1.995, and lands at 1; a gain of 1 lands near 0.71. Negative settings count as 0, since a
    // power of a negative number would give NaN.
    const float position = std::pow (juce::jmax (0.0f, startupVolume) / maxGain, 1.0f / maxGain);

    context.getHost().setMasterVolume (position);

    setPlaying (false, false);
    setTempo (120.0f, false);

    passAudioCallbackLock (context);
    gigTimeSigNumerator = 4;

    if (playHead.getTimeSigNumerator() != 4)
    {
        playHead.timeSigNumerator = 4;

        if (! loadingGig.load())
            context.broadcast (NotificationNames::timePropertiesChanged);
    }

    setTimeSignatureDenominator (4, false);

    // Checked first, because the update sends a panic to the rackspaces. The song's transpose is
    // not touched here.
    if (globalTranspose.load() != 0)
    {
        globalTranspose = 0;
        updateTranspose();
    }

    context.getHost().clearScriptLog();
}

void GigManager::setLinkEnabled (bool on)
{
    playHead.setLinkEnabled (on);

    if (on)
    {
        // Two sources must not drive the tempo at once, so following the MIDI clock ends when Link
        // is turned on. The session is then offered the play head's tempo.
        playHead.midiClockSync = false;
        syncLinkTempo();
    }

    context.broadcast (NotificationNames::timePropertiesChanged);
}

void GigManager::setLinkStartStopSync (bool on)
{
    playHead.getLink().enableStartStopSync (on);
}

//==============================================================================
// Predictive loading
//==============================================================================
void GigManager::schedulePredictiveLoading()
{
    // Each switch sets the delay going anew, so a performer who steps quickly through several
    // rackspaces causes no loading until one of them stays.
    if (context.getBoolOption (OptionKeys::dynamicLoading))
        predictiveTimer->request (predictiveLoadingStartDelay);
}

int GigManager::getPredictiveLoadingInterval() const
{
    return predictiveTimer->isTimerRunning() ? predictiveTimer->getTimerInterval() : 0;
}

int GigManager::collectSongRackspaces (const std::vector<int>* songParts, juce::Array<int>& list)
{
    if (songParts == nullptr)
        return 0;

    int added = 0;

    // Counts the rackspaces that were not in the list yet: parts 3, 3 and 5 with 5 listed already
    // add one. Negative entries stand for no rackspace and are skipped.
    for (const int index : *songParts)
        if (index >= 0 && list.addIfNotAlreadyThere (index))
            ++added;

    return added;
}

juce::Array<int> GigManager::getPredictedRackspaces() const
{
    auto& s = context;
    const int max = juce::jmax (1, s.getIntOption (OptionKeys::dynamicMaxRackspaces));
    juce::Array<int> wanted;

    if (! s.isSetlistMode())
    {
        // With a limit of 5 and rackspace 7 current the result is 5 to 9. An even limit of 4 gives
        // one on each side, three in all. At the ends the missing ones are not made up for:
        // rackspace 0 gives 0, 1 and 2.
        const int half = (max - 1) / 2;
        const int current = currentRackspace.load();
        const int count = getNumRackspaces();

        for (int i = current - half; i <= current + half; ++i)
            if (juce::isPositiveAndBelow (i, count))
                wanted.add (i);

        return wanted;
    }

    std::vector<std::vector<int>> songs;
    int position = -1;

    // Without a current setlist the list stays empty; updatePredictiveLoading() makes its own test
    // for this, so it does not take the empty list as an order to unload everything.
    if (s.findSetlists() == nullptr || ! s.findSetlists()->getCurrentSetlistSongs (songs, position))
        return wanted;

    // Null for a position outside the setlist, which collectSongRackspaces() counts as nothing
    // added, so the calls below need no range test.
    auto songAt = [&songs] (int p) -> const std::vector<int>*
    {
        return juce::isPositiveAndBelow (p, (int) songs.size()) ? &songs[(size_t) p] : nullptr;
    };

    // The count is compared after each whole song, so a song is never split.
    int count = collectSongRackspaces (songAt (position), wanted);
    int visited = 1;

    // The next song comes before the previous one. With a limit of 5 and two rackspaces to a song,
    // the current song gives 2, the next makes 4 and the previous 6, where the search ends above
    // the limit.
    if (count < max)
    {
        if (auto* next = songAt (position + 1))
        {
            count += collectSongRackspaces (next, wanted);
            visited = 2;
        }

        if (count < max && position > 0)
        {
            count += collectSongRackspaces (songAt (position - 1), wanted);
            ++visited;
        }
    }

    // Songs that share their rackspaces add nothing to the count, so a long setlist could be
    // walked to its end. Looking at no more than three times the limit keeps that in bounds. Songs
    // ahead are used up before those further back.
    for (int p = position + 2; count < max && visited < 3 * max && p < (int) songs.size(); ++p, ++visited)
        count += collectSongRackspaces (songAt (p), wanted);

    for (int p = position - 2; count < max && p >= 0 && visited < 3 * max; --p, ++visited)
        count += collectSongRackspaces (songAt (p), wanted);

    return wanted;
}

void GigManager::updatePredictiveLoading()
{
    predictiveTimer->stopTimer();

    auto& s = context;

    auto report = [this] (bool on, double fraction)
    {
        predictiveLoadingFraction = fraction;

        if (predictiveLoadingProgress != nullptr)
            predictiveLoadingProgress (on, fraction);
    };

    // A gig being read builds its rackspaces with their load states itself.
    if (isLoadInProgress() || loadingGig.load())
        return;

    if (! s.getBoolOption (OptionKeys::dynamicLoading))
    {
        // Turned off: every unloaded rackspace comes back, one per step.
        bool loaded = false;

        // One rackspace is brought back in each step and the timer asks for the next, which leaves
        // the message thread free in between. When a pass finds none unloaded, the timer is not
        // started again.
        for (int i = 0; i < getNumRackspaces(); ++i)
        {
            if (auto* r = getRackspace (i); r != nullptr && r->loading().getLoadState() == RackSpaceLoading::unloaded)
            {
                r->loading().loadPlugins (false);
                loaded = true;
                break;
            }
        }

        report (false, 1.0);

        if (loaded)
            predictiveTimer->request (predictiveLoadingLoadInterval);

        return;
    }

    const int max = juce::jmax (1, s.getIntOption (OptionKeys::dynamicMaxRackspaces));

    // In setlist mode without a current setlist nothing is loaded or unloaded.
    std::vector<std::vector<int>> songs;
    int position = -1;
    // The songs are fetched here just to learn whether a current setlist exists; the rackspaces
    // wanted come from getPredictedRackspaces().
    const bool walk = ! s.isSetlistMode()
                       || (s.findSetlists() != nullptr && s.findSetlists()->getCurrentSetlistSongs (songs, position));

    const auto wanted = getPredictedRackspaces();
    // Counts each rackspace in the wrong state, the one dealt with in this step included. At most
    // one is loaded or unloaded per call, the first in list order.
    int pending = 0;
    bool done = false, unloadedOne = false;

    for (int i = 0; walk && i < getNumRackspaces(); ++i)
    {
        auto* r = getRackspace (i);

        if (r == nullptr)
            continue;

        const int state = r->loading().getLoadState();

        // A rackspace whose plug-ins are on their way in or out is neither loaded nor unloaded,
        // matches neither branch and is left alone.
        if (wanted.contains (i) && state == RackSpaceLoading::unloaded)
        {
            ++pending;

            if (! done)
            {
                done = true;
                r->loading().loadPlugins (false);
            }
        }
        else if (! wanted.contains (i) && state == RackSpaceLoading::loaded)
        {
            ++pending;

            if (! done)
            {
                done = unloadedOne = true;
                r->loading().unloadPlugins();
            }
        }
    }

    // The scale for the progress shown: with a limit of 5 it is 10, and 4 rackspaces still pending
    // show as 0.6. When more than that are pending, the number of all rackspaces is used and the
    // fraction does not fall below 0.
    int total = 2 * max;

    if (pending > total)
        total = getNumRackspaces();

    report (true, total > 0 ? juce::jlimit (0.0, 1.0, (double) (total - pending) / (double) total) : 1.0);

    // The last step of a pass: every predicted rackspace is loaded, every other one not.
    if (walk && pending == 0)
        juce::Logger::writeToLog ("Predictive loading settled: " + juce::String (wanted.size()) + " rackspaces loaded");

    // Another step follows as long as this one did something, after a pause that depends on
    // whether it loaded or unloaded. A step that finds nothing to do leaves the timer stopped.
    if (done)
        predictiveTimer->request (unloadedOne ? predictiveLoadingUnloadInterval : predictiveLoadingLoadInterval);
}

bool GigManager::isLinkEnabled() const
{
    return const_cast<RackSpacePlayHead&> (playHead).getLink().isEnabled();
}

void GigManager::syncLinkTempo()
{
    auto& link = playHead.getLink();

    if (! link.isEnabled())
        return;

    // The play head's tempo is read and handed over under the tempo lock, so the last
    // hand-over carries the last tempo stored. A session that already has the tempo
    // (it came from a peer) gets no new commit: that echo would go out as a newer
    // change than a peer's next one and undo it.
    const std::lock_guard<std::mutex> sl (tempoLock);
    const double bpm = playHead.getBpm();
    auto state = link.captureAppSessionState();

    // Without the tolerance, rounding in the session's tempo would look like a change and be sent
    // out again.
    if (std::abs (state.tempo() - bpm) < linkTempoResolution)
        return;

    state.setTempo (bpm, link.clock().micros());
    link.commitAppSessionState (state);
}

bool GigManager::waitForBeatCallbacks (int timeoutMs)
{
    // Without a beat thread there is nothing to wait for, which counts as idle.
    return beatCallbackThread == nullptr || beatCallbackThread->waitUntilIdle (timeoutMs);
}

//==============================================================================
// Metronome and beats
//==============================================================================
void GigManager::setMetronomeActive (bool active)
{
    passAudioCallbackLock (context);
    metronomeActive = active;

    if (auto* options = (&context.getOptions()))
        options->setValue (OptionKeys::metronomeActive, active);

    context.broadcast (NotificationNames::metronomeChanged);
}

void GigManager::setMetronomeVolume (int percent)
{
    // Without a background rackspace neither the level nor the stored option changes. Otherwise
    // both get the same limited value, so 130 is stored as 100.
    if (backgroundRackspace == nullptr)
        return;

    const int level = juce::jlimit (0, 100, percent);
    backgroundRackspace->setMetronomeLevel (level);

    if (auto* options = (&context.getOptions()))
        options->setValue (OptionKeys::metronomeVolume, level);
}

void GigManager::handleBeat (int bar, int beat, bool accent) noexcept
{
    auto* background = backgroundRackspace.get();

    if (background == nullptr)
        return;

    // The click is played right here, in time with the beat. Scripts get theirs by way of the beat
    // thread and may run a little later, so no lock is taken in this method.
    if (metronomeActive.load (std::memory_order_relaxed))
        background->playClick (accent);

    if (beatCallbackThread != nullptr)
        beatCallbackThread->push (bar, beat);
}

void GigManager::queueBeatCallbacks (int bar, int beat)
{
    // The owners are read and their callbacks queued under the audio-callback lock, as
    // inside a device callback: whoever deletes a rackspace, the global rackspace or a
    // script passes that lock first.
    const juce::ScopedLock sl (context.getAudioCallbackLock());

    if (backgroundRackspace == nullptr)
        return;

    // Nothing runs a script here: the callbacks are only queued.
    auto fire = [bar, beat] (KVScriptManager& owner)
    {
        // Each owner is given the synced callback first, then the ordinary one, then the timeline
        // event.
        owner.fireBeatChangedSynced (bar, beat);
        owner.fireBeatChanged (bar, beat);
        owner.fireTimelineEvent (bar, beat);
    };

    if (auto* current = getRackspace (currentRackspace.load (std::memory_order_relaxed)))
        fire (current->getScriptOwner());

    if (auto* global = globalRackspace.get())
        fire (global->getScriptOwner());

    auto& s = context;

    if (auto* script = s.findGigScript())
        fire (*script);

    if (s.isSetlistMode())
        if (auto* song = s.getHost().getCurrentSongScript())
            fire (*song);
}

void GigManager::notifyScriptOwners (const std::function<void (KVScriptManager&)>& currentFn,
                                     const std::function<void (KVScriptManager&)>& globalFn,
                                     const std::function<void (KVScriptManager&)>& gigScriptFn,
                                     const std::function<void (KVScriptManager&)>& songFn)
{
    // Callers pass one function for each kind of owner, and an empty function leaves that owner
    // out. While there is no background rackspace nobody is told.
    if (backgroundRackspace == nullptr)
        return;

    if (currentFn != nullptr)
        if (auto* current = getCurrentRackspace (false))
            currentFn (current->getScriptOwner());

    if (globalFn != nullptr)
        if (auto* global = globalRackspace.get())
            globalFn (global->getScriptOwner());

    auto& s = context;

    if (gigScriptFn != nullptr)
        if (auto* script = s.findGigScript())
            gigScriptFn (*script);

    if (songFn != nullptr && s.isSetlistMode())
        if (auto* song = s.getHost().getCurrentSongScript())
            songFn (*song);
}

//==============================================================================
void GigManager::forEachRackspace (const std::function<bool (RackSpace*)>& function)
{
    // A function that returns true ends the walk, and the global rackspace is then not visited
    // either. Otherwise it comes last, and its return value is not looked at.
    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            if (function (r))
                return;

    if (auto* global = globalRackspace.get())
        function (global);
}

void GigManager::recreateGlobalRackspace (int stereoPairs)
{
    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;
    // A negative count keeps the one in force, which is read before the old global rackspace is
    // deleted. Any other is limited to 1..maxPairs.
    const int pairs = stereoPairs < 0 ? InterBlock::getPairCountInForce()
                                      : juce::jlimit (1, InterBlock::maxPairs, stereoPairs);
    deleteGlobalRackspace();
    globalRackspace = std::make_unique<GlobalRackspace> (context, pairs);
    globalRackspace->activate (true);
}

void GigManager::recompileAllScripts()
{
    KVScriptManager::recompileScriptsOnMessageThread (true);
    showStatusInfo ("All scripts recompiled", true);
}

void GigManager::setInterRackspacePairCount (int pairs)
{
    if (globalRackspace == nullptr)
        return;

    const int count = juce::jlimit (1, GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::maxPairs, pairs);

    // No device callback runs in between, so no block ever sees buffers of another size.
    const juce::ScopedLock sl (context.getAudioCallbackLock());
    // The buffers get their new size first and the blocks are rebuilt to the same limited count,
    // those of the rackspaces and then the global one's.
    GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::allocateInterRackspaceBuffers (context, count);

    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            RackSpaceInterRackspaceBlocks (*r).rebuild (count);

    RackSpaceInterRackspaceBlocks (*globalRackspace).rebuild (count);
}

juce::StringArray GigManager::getRackspacesUsingInterRackspaceChannelsAbove (int channelCount)
{
    juce::StringArray names;

    if (globalRackspace == nullptr)
        return names;

    // Stops at five names. The global rackspace is added last, and only when there is still room.
    for (int i = 0; i < getNumRackspaces() && names.size() < 5; ++i)
        if (auto* r = getRackspace (i))
            if (RackSpaceInterRackspaceBlocks (*r).usesChannelAbove (channelCount))
                names.add (r->getName());

    if (names.size() < 5 && RackSpaceInterRackspaceBlocks (*globalRackspace).usesChannelAbove (channelCount))
        names.add ("Global Rackspace");

    return names;
}

void GigManager::refreshOscTargetsInAllRackspaces()
{
    // The global rackspace's blocks and widgets too: none of them may keep sending to
    // an address the target list no longer has.
    forEachRackspace ([] (RackSpace* r)
    {
        r->forEachGraphNode ([] (RackSpace::Node* node)
        {
            if (auto* block = dynamic_cast<MidiDeviceBlock*> (node->getProcessor()))
                block->oscTargetsChanged();
        });

        if (r->getState().getPanelView() != nullptr)
            r->getState().getPanelView()->visitWidgets ([] (PanelWidget* w) { w->refreshDirectedOSCTarget(); return false; });

        // False keeps forEachRackspace() going; true would end the walk here and leave out the
        // global rackspace.
        return false;
    });
}

void GigManager::refreshWidgetsMappedToGlobalParameter (int n)
{
    for (int i = 0; i < getNumRackspaces(); ++i)
    {
        auto* r = getRackspace (i);

        if (r == nullptr)
            continue;

        // The ids of the inter-rackspace blocks are gathered first. A widget is bound to global
        // parameter n when it is mapped to one of these blocks and to that parameter number; the
        // number alone could belong to some other plug-in.
        juce::Array<juce::uint32> interBlocks;

        r->forEachGraphNode ([&] (RackSpace::Node* node)
        {
            if (dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (node->getProcessor()) != nullptr)
                interBlocks.add (node->nodeID.uid);
        });

        if (interBlocks.isEmpty())
            continue;

        // The widgets bound to global parameter n show its new name.
        r->widgets().forEachWidget ([&] (PanelWidget* w)
        {
            if (interBlocks.contains (w->getMappedNodeId()) && w->getMappedParameter() == n)
                w->refreshDisplay();

            return false;
        });
    }
}

//==============================================================================
// Program-change numbering
//==============================================================================
void GigManager::setBankSelectMSB (int msb)
{
    // The new bank is built from the old one, so reading and storing must not be split by another
    // bank select that arrives meanwhile.
    const juce::ScopedLock sl (context.getMidiCallbackLock());
    currentBank = ProgramChangeKey::bankFromBankSelect (msb, currentBank.load());
}

void GigManager::setBankSelectLSB (int lsb)
{
    const juce::ScopedLock sl (context.getMidiCallbackLock());
    // The upper part is taken from the bank in force and joined with the new lower part, so a
    // controller that sends just the LSB stays in its group of banks.
    currentBank = ProgramChangeKey::bankFromBankSelect (ProgramChangeKey::msbOfBank (currentBank.load()), lsb);
}

bool GigManager::handleProgramChange (int program)
{
    // Refused while a gig loads: the map and the list are being filled, and a switch would
    // activate a rackspace that is not finished.
    if (loadingGig.load() || program < 0)
        return false;

    const int key = ProgramChangeKey (program, currentBank.load()).getPacked();
    int rackspaceIndex = -1, variationIndex = -1;

    // Read under the map's lock, switched after it was released.
    if (programChanges.find (key, rackspaceIndex, variationIndex))
    {
        switchToRackspace (rackspaceIndex, variationIndex, true, nullptr);
        return true;
    }

    // A program without an entry picks the rackspace of the same index, so program 4 switches to
    // rackspace 4. This applies below 128 and when ownsKeys() is false for that number.
    if (program >= 128 || programChanges.ownsKeys (program))
        return false;

    return switchToRackspace (program, -1, true, nullptr);
}

bool GigManager::findProgramChange (int program, int bank, int& rackspaceIndex, int& variationIndex, bool& found) const
{
    // Answers where a program change would lead without switching. Both indices are -1 unless set;
    // found tells an entry in the map from the fallback by index.
    rackspaceIndex = variationIndex = -1;
    found = programChanges.find (ProgramChangeKey (program, bank).getPacked(), rackspaceIndex, variationIndex);

    if (found)
        return true;

    // The fallback is offered for bank 0 alone. It gives just the rackspace, leaves the variation
    // at -1, and returns true when a rackspace with that index exists.
    if (program > 127 || bank != 0 || programChanges.ownsKeys (program))
        return false;

    rackspaceIndex = program;
    return juce::isPositiveAndBelow (program, getNumRackspaces());
}

int GigManager::getProgramChangeForVariation (int rackspaceIndex, int variationIndex) const
{
    return programChanges.getKeyOfVariation (rackspaceIndex, variationIndex);
}

void GigManager::assignProgramChange (int r, int v, int program, int bank, bool quiet)
{
    // A negative program takes the variation's entry away. That happens without a mark or a
    // broadcast.
    if (program < 0 || r < 0 || v < 0)
    {
        programChanges.assign (r, v, -1);
        return;
    }

    // A program above 255 wraps, so 300 becomes 44, while a bank out of range is brought to the
    // nearest end.
    programChanges.assign (r, v, ProgramChangeKey (program & 255, juce::jlimit (0, maxBank, bank)).getPacked());
    markChangedAndBroadcast (NotificationNames::presetChanged, quiet);
}

void GigManager::assignProgramChange (int r, int v, int program, int bankMsb, int bankLsb, bool quiet)
{
    assignProgramChange (r, v, program, ProgramChangeKey::bankFromBankSelect (bankMsb, bankLsb), quiet);
}

void GigManager::removeProgramChangesOfRackspace (int r)
{
    programChanges.removeRackspace (r);
}

void GigManager::renumberProgramChangesAfterDeletion (int deletedIndex)
{
    programChanges.renumberAfterDeletion (deletedIndex);
}

void GigManager::clearProgramChangeMaps()
{
    programChanges.clear();
}

int GigManager::getNextFreeProgramChange() const
{
    return programChanges.getNextFreeKey();
}

void GigManager::moveVariationProgramChanges (RackSpace* rackspace, int from, int to)
{
    const int r = getRackspaceIndex (rackspace);

    if (r < 0 || from == to)
        return;

    const int saved = getProgramChangeForVariation (r, from);

    // Taken out before the neighbours are renumbered, or two variations would claim the same place
    // for a moment. It is put back at the new place below.
    if (saved >= 0)
        assignProgramChange (r, from, -1, 0, false);

    // Moving variation 1 to 3 turns 2 into 1 and 3 into 2; moving 3 to 1 turns 1 into 2 and 2 into
    // 3. Those outside the range keep their numbers.
    programChanges.renumberVariations (r, [from, to] (int v)
    {
        if (to < from && v >= to && v < from)   return v + 1;
        if (from < to && v > from && v <= to)   return v - 1;
        return v;
    });

    if (saved >= 0)
    {
        const auto pc = ProgramChangeKey::fromPacked (saved);
        assignProgramChange (r, to, pc.getProgram(), pc.getBank(), false);
    }
}

void GigManager::sortRackspacesByName()
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);

    // Neighbours are swapped until a pass changes nothing. Going through moveRackspace() takes
    // program changes, setlist references and the current index along with each swap. Equal names
    // are not swapped, so they keep their order, and the comparison heeds case.
    for (bool moved = true; moved;)
    {
        moved = false;

        for (int i = 0; i + 1 < getNumRackspaces(); ++i)
        {
            auto* a = getRackspace (i);
            auto* b = getRackspace (i + 1);

            if (a != nullptr && b != nullptr && a->getName().compare (b->getName()) > 0)
            {
                moveRackspace (i, i + 1, true);
                moved = true;
            }
        }
    }

    markChangedAndBroadcast (NotificationNames::rackSpaceModified, false);
}

void GigManager::sortRackspacesByProgramChange()
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);

    for (bool restart = true; restart;)
    {
        restart = false;
        // Read afresh after each move, because a move renumbers the owners. If the keys belong to
        // rackspaces 2, 0 and 1 in this order, moving 2 to the front makes the list 0, 1, 2 and
        // the next walk ends the sort. A move does not disturb the places before it.
        const auto owners = programChanges.getOwnersInKeyOrder();

        // Walk in key order: each owner seen for the first time belongs at the next place.
        for (int position = 0; position < (int) owners.size(); ++position)
        {
            if (owners[(size_t) position] != position)
            {
                moveRackspace (owners[(size_t) position], position, true);
                restart = true;
                break;
            }
        }
    }

    markChangedAndBroadcast (NotificationNames::rackSpaceModified, false);
}

void GigManager::numberVariations (int program, int bank, bool everyVariation)
{
    clearProgramChangeMaps();

    for (int r = 0; r < getNumRackspaces(); ++r)
    {
        auto* rackspace = getRackspace (r);
        // Without everyVariation only the first variation of each rackspace gets a number, and so
        // does a rackspace that could not be fetched.
        const int count = everyVariation && rackspace != nullptr ? rackspace->variations().getNumVariations() : 1;

        for (int v = 0; v < count; ++v)
        {
            // When the banks are used up, the variations that are left stay without a program
            // change.
            if (bank > maxBank)
                return;

            assignProgramChange (r, v, program, bank, false);

            // Program 127 is followed by program 0 of the next bank: starting at program 126 in
            // bank 0, three variations get 126 and 127 in bank 0 and 0 in bank 1.
            if (++program >= 128)
            {
                program = 0;
                ++bank;
            }
        }
    }
}

void GigManager::resetProgramChangesFirstVariation (int program, int bank)
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);
    // The start is brought into range before the old map is cleared; a program of 200 begins at
    // 127.
    numberVariations (juce::jlimit (0, 127, program), juce::jlimit (0, maxBank, bank), false);
}

void GigManager::resetProgramChangesEveryVariation (int program, int bank)
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);
    numberVariations (juce::jlimit (0, 127, program), juce::jlimit (0, maxBank, bank), true);
}

void GigManager::resetProgramChangesWithBanks (int firstBank)
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);
    clearProgramChangeMaps();

    for (int r = 0; r < getNumRackspaces(); ++r)
    {
        // Each rackspace has a bank to itself and its variations are the programs in it: with
        // first bank 2, variation 5 of rackspace 3 answers to program 5 in bank 5. A negative
        // first bank counts as 0.
        const int bank = juce::jmax (0, firstBank) + r;

        if (bank > maxBank)
            break;

        // A bank holds 128 programs, so variations from the 129th on get none.
        if (auto* rackspace = getRackspace (r))
            for (int v = 0; v < juce::jmin (128, rackspace->variations().getNumVariations()); ++v)
                assignProgramChange (r, v, v, bank, false);
    }
}

void GigManager::removeAllProgramChanges()
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);
    clearProgramChangeMaps();
    // Clearing the map sends nothing by itself, so the listeners are told here.
    markChangedAndBroadcast (NotificationNames::presetChanged, false);
}

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> GigManager::createPluginInstance (const juce::PluginDescription& description,
                                                                             bool resetToInitialState, juce::String& error)
{
    // This test and the next come before the look at the parked instances, so a plug-in switched
    // off after it was parked is not handed out from there.
    if (KnownPluginSettings::getInstance().isDisabled (description))
    {
        error = "The plug-in " + description.name + " is switched off in the plug-in manager.";
        return nullptr;
    }

    // A plug-in that crashed or hung the scan program would do the same to the show:
    // its block keeps its place as a placeholder until the performer loads it on purpose.
    if (KnownPluginSettings::getInstance().isHeldBack (description))
    {
        error = "The plug-in " + description.name + " (" + description.fileOrIdentifier
                + ") crashed or did not answer when it was scanned and was not loaded."
                  " Choose \"Load Plugin Anyway\" in its block menu to load it.";
        juce::Logger::writeToLog ("Plug-in not loaded: " + error);
        showStatusError (error);
        return nullptr;
    }

    const auto identifier = description.createIdentifierString();

    // A parked instance that failed its reset is gone: a new one is made below.
    if (auto cached = instanceCache.take (identifier, resetToInitialState))
        return cached;

    auto instance = makeNewPluginInstance (description, error);

    // With dynamic loading instances are parked and used again, so the state of a new one is
    // recorded once for each identifier before anything changes it. Internal plug-ins are left
    // out.
    if (instance != nullptr && context.getBoolOption (OptionKeys::dynamicLoading)
         && dynamic_cast<InternalPlugin*> (instance.get()) == nullptr
         && ! instanceCache.hasInitialState (identifier))
    {
        try
        {
            juce::MemoryBlock state;
            instance->getStateInformation (state);
            instanceCache.recordInitialState (identifier, state);
        }
        catch (...)
        {
            // Without a recorded state a reused instance keeps the state it was parked with.
        }
    }

    return instance;
}

// The VST2 format reads a plug-in's parameter description (the file beside it named
// like it, ending ".vstxml") with the library's XML parser, which recurses once per level
// and reads whatever the path names. The file is looked at first, as every XML from
// outside is: a regular file of sensible size that nests no deeper than our own reader
// allows. Its text need not be UTF-8 (older descriptions are not); the library reads it.
bool GigManager::vst2DescriptionFileIsSafe (const juce::File& pluginFile, juce::String& error)
{
    const auto described = pluginFile.withFileExtension ("vstxml");

    // A symbolic link whose target is missing does not count as existing, yet it is not the same
    // as having no description. It goes on to the reading below and is reported there.
    if (! described.exists() && ! described.isSymbolicLink())
        return true;

    constexpr juce::int64 maxDescriptionBytes = (juce::int64) 16 << 20;
    juce::MemoryBlock bytes;
    juce::String problem;

    if (readRegularFile (described, maxDescriptionBytes, bytes, &problem))
    {
        // Size and file type have been settled by the read above; what is left is the nesting
        // depth. When that is too great, problem carries the reason into the error text.
        if (xmlNestingWithin (static_cast<const char*> (bytes.getData()), bytes.getSize()))
            return true;

        problem = "its elements nest too deep";
    }

    error = "The plug-in " + pluginFile.getFullPathName() + " was not loaded: its parameter description "
            + described.getFullPathName() + " cannot be read (" + problem + ").";
    juce::Logger::writeToLog ("Plug-in not loaded: " + error);
    return false;
}

std::unique_ptr<juce::AudioPluginInstance> GigManager::makeNewPluginInstance (const juce::PluginDescription& description,
                                                                              juce::String& error)
{
    auto& s = context;

    if ((&s.getFormatManager()) == nullptr)
    {
        error = "No plug-in formats are available.";
        return nullptr;
    }

    // A plug-in path from a document that names a pipe, device or socket would block
    // or misbehave when the format opens it as a library: only files and folders
    // (bundles) are handed on.
    if (juce::File::isAbsolutePath (description.fileOrIdentifier))
    {
        const juce::File file (description.fileOrIdentifier);

        // A path with nothing behind it is let through, and the format then reports the failure in
        // its own words. Identifiers that are not absolute paths skip this whole block.
        if (file.exists() && ! file.isDirectory() && ! isRegularFile (file))
        {
            error = "The plug-in path " + description.fileOrIdentifier + " is not a regular file.";
            return nullptr;
        }

        if (description.pluginFormatName == "VST" && ! vst2DescriptionFileIsSafe (file, error))
            return nullptr;
    }

    auto instance = (&s.getFormatManager())->createPluginInstance (description, s.getSampleRate(), s.getBlockSize(), error);

    // One more try with the device open, when the plug-in is there to be made.
    if (instance == nullptr && s.getCurrentDevice() != nullptr)
    {
        KVPluginDescription known;
        // For a VST the file itself must be there; for other formats the plug-in must be in the
        // list of known ones. Without this a missing plug-in would be tried twice to no purpose.
        const bool available = description.pluginFormatName == "VST"
                                 ? juce::File::isAbsolutePath (description.fileOrIdentifier)
                                     && juce::File (description.fileOrIdentifier).existsAsFile()
                                 : KnownPluginSettings::getInstance().findByFileOrIdentifier (description.fileOrIdentifier, known);

        if (available)
        {
            juce::String secondError;
            instance = (&s.getFormatManager())->createPluginInstance (description, s.getSampleRate(), s.getBlockSize(), secondError);

            // The first message is kept unless the second try has one of its own, so the caller is
            // not left with an empty reason.
            if (instance == nullptr && secondError.isNotEmpty())
                error = secondError;
        }
    }

    // Some VST3 plug-ins settle their buses only when they are handed their own layout
    // again, and then each used bus on its own.
    if (instance != nullptr && description.pluginFormatName == "VST3")
    {
        const auto layout = instance->getBusesLayout();
        instance->setBusesLayout (layout);

        // The layout was copied before these calls, so a plug-in that alters its buses along the
        // way does not change the loop. Buses without channels are switched off and stay so.
        for (const bool isInput : { true, false })
            for (int bus = 0; bus < (isInput ? layout.inputBuses.size() : layout.outputBuses.size()); ++bus)
                if (const auto set = layout.getChannelSet (isInput, bus); set.size() > 0)
                    instance->setChannelLayoutOfBus (isInput, bus, set);
    }

    return instance;
}

void GigManager::cachePluginInstance (juce::AudioProcessorGraph::Node::Ptr node)
{
    // The node is moved into the cache, which holds it from then on; createPluginInstance() looks
    // there first when the same plug-in is wanted again.
    instanceCache.park (std::move (node));
}

int GigManager::getNumParkedInstances() const
{
    return instanceCache.size();
}

int GigManager::getNumParkedInstances (const juce::String& identifier) const
{
    return instanceCache.count (identifier);
}

//==============================================================================
void GigManager::updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available)
{
    // Each rackspace is told, not just the one that plays, so that one switched to later already
    // knows whether the port is there.
    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* rackspace = getRackspace (i))
            rackspace->midiBlocks().updateMidiOutBlocksForDevice (deviceName, available);

    if (globalRackspace != nullptr)
        globalRackspace->midiBlocks().updateMidiOutBlocksForDevice (deviceName, available);
}
