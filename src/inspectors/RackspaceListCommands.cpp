/*
 * Carries out the rackspace list's commands: quick jump, sorting, program change numbering, song
 * part resets, and adding or removing rackspaces and variations. They share one pattern: read the
 * gig's present state, ask the performer, then act. A question runs a modal loop in which the gig
 * can change, so what was read before it may be out of date; RackspaceIdentity finds a rackspace
 * again afterwards, and song parts are compared with the current ones. New rackspaces and
 * variations are created before their properties dialog opens and deleted again when it is not
 * confirmed.
 */
#include "inspectors/RackspaceListCommands.h"

#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "base/StatusMessages.h"
#include "inspectors/PresetProperties.h"
#include "inspectors/QuickRackspaceSelector.h"
#include "inspectors/BaseRackSpaceTreeItem.h"
#include "inspectors/RackspaceProperties.h"
#include "inspectors/RacksAndVariations.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "base/ProgramChangeKey.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistProgressWindow.h"
#include "ui/DontShowAgain.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/ProgramAndTargetQuestions.h"
#include "ui/MessageBoxes.h"

namespace
{
/** A rackspace as a question named it: found again only while it is still in the gig
    (by its object and its uid, so a rackspace made later at the same address is not it). */
struct RackspaceIdentity
{
    // The uid is copied now, while the object is known to exist; a null rackspace gives an
    // identity that is never found.
    RackspaceIdentity (EngineContext& c, RackSpace* r) : context (c), rackspace (r), uid (r != nullptr ? r->getUid() : juce::String()) {}

    int findIndex() const
    {
        auto* g = context.findGig();

        if (g == nullptr || rackspace == nullptr)
            return -1;

        // The stored pointer serves as a key for the gig's lookup, and the uid is read from the
        // object the gig returns, not through the stored pointer. A different rackspace at the
        // same address has another uid and gives -1.
        const int index = g->getRackspaceIndex (rackspace);
        return index >= 0 && g->getRackspace (index)->getUid() == uid ? index : -1;
    }

    RackSpace* find() const
    {
        const int index = findIndex();
        return index >= 0 ? context.findGig()->getRackspace (index) : nullptr;
    }

    EngineContext& context;
    // Not owned, and possibly dangling once a dialog has run: use find() to reach the object after
    // a question.
    RackSpace* rackspace;
    juce::String uid;
};

/** Runs a properties dialog: on screen, or answered by a test handler or
    KV_DIALOG_ANSWER through its description (OK applies the answered fields; an OK
    that leaves the dialog open is asked again, a few times at most, then cancelled). */
int runPropertiesDialog (NamedPropertiesDialog& content, const juce::String& title, juce::Component* pane)
{
    for (int round = 0; round < 8; ++round)
    {
        auto request = content.describe();
        const auto answer = DialogService::answerWithoutScreen (request);

        // Without a prepared answer the dialog goes on screen and its own result is returned, with
        // no further rounds. The callers read 0 as confirmed and anything else as not.
        if (! answer)
            return KVModalDialogWindow::runModally (content, title, pane, 0);

        if (*answer == DialogService::dismissed)
            return 0;

        if (*answer != 0)
            return 1;

        // The answered fields go into the dialog first, because applyValues() takes no arguments
        // and works on what the dialog holds. When it returns false the values were not accepted,
        // and the next round describes the dialog again.
        content.takeAnswer (request);

        if (content.applyValues())
            return 0;
    }

    // Eight refused answers in a row count as a cancel, so a prepared answer that can never be
    // applied does not loop forever.
    return 1;
}
} // namespace

namespace RackspaceListCommands
{
void quickJump (EngineContext& context, juce::Component* pane)
{
    auto* g = context.findGig();

    if (g == nullptr || g->getNumRackspaces() == 0)
        return;

    // Stays null outside setlist mode, so a locked song blocks the jump only while the setlist is
    // in use.
    Song* song = nullptr;

    if (context.isSetlistMode())
        if (auto* setlists = SetlistCollection::of (context))
            song = setlists->getCurrentSong();

    if (song != nullptr && song->locked)
    {
        if (pane != nullptr)
            showTransientLabel (BaseRackSpaceTreeItem::lockedNotice, pane, juce::Colour (0xffff0000).withAlpha (0.5f),
                                juce::Colour (0xffffffff), 1500, 18.0f);
        return;
    }

    int rackspace = -1, variation = -1;

    if (! showQuickRackspaceSelector (context, rackspace, variation))
        return;

    // The selector ran a modal loop: the gig may have changed under it.
    g = context.findGig();

    if (g == nullptr || g->getRackspace (rackspace) == nullptr)
        return;

    // Read again after the selector, since the mode may have changed meanwhile. In setlist mode
    // the choice is also stored in the current song part below.
    const bool setlistMode = context.isSetlistMode();
    g->switchToRackspace (rackspace, variation, ! setlistMode, nullptr);

    // The song is fetched anew instead of reusing the one from the start: another song may be
    // current by now, and its own lock counts. Without an unlocked song and a current part the
    // switch still stands, but nothing is stored.
    if (setlistMode)
        if (auto* setlists = SetlistCollection::of (context))
            if (auto* current = setlists->getCurrentSong(); current != nullptr && ! current->locked)
                if (auto* part = current->getCurrentSongPart())
                    part->setRackspaceAndVariation (rackspace, variation, false);
}

juce::String makeBulkResetQuestion (const juce::String& fromRackspace, const juce::String& fromVariation,
                                    const juce::String& toRackspace, const juce::String& toVariation)
{
    return "All song parts currently using '\n   " + fromRackspace + ":" + fromVariation + "'\nwill be changed to use\n   '"
           + toRackspace + ":" + toVariation + "'";
}

void bulkResetSongParts (EngineContext& context)
{
    auto* g = context.findGig();

    if (g == nullptr)
        return;

    const int fromRackspace = g->getCurrentRackspaceIndex();
    const int fromVariation = g->getCurrentVariationIndex ();
    auto* from = g->getRackspace (fromRackspace);

    if (from == nullptr)
        return;

    const RackspaceIdentity fromIdentity (context, from);
    auto* fromPreset = from->variations().getVariation (fromVariation);
    // Both names are copied before the selector opens, because the question needs them afterwards
    // and the variation may have been deleted by then.
    const auto fromRackspaceName = from->getName();
    const auto fromVariationName = fromPreset != nullptr ? fromPreset->name : juce::String();

    int toRackspace = -1, toVariation = -1;

    if (! showQuickRackspaceSelector (context, toRackspace, toVariation))
        return;

    g = context.findGig();
    auto* to = g != nullptr ? g->getRackspace (toRackspace) : nullptr;

    // The rackspace asked about must still be where it was.
    if (to == nullptr || fromIdentity.findIndex() != fromRackspace)
        return;

    // Replacing a pair with itself would change nothing, so no question is asked. Another
    // variation of the same rackspace is a real change: from 2, 0 to 2, 1 goes on.
    if (toRackspace == fromRackspace && toVariation == fromVariation)
        return;

    auto* toPreset = to->variations().getVariation (toVariation);
    const auto question = makeBulkResetQuestion (fromRackspaceName, fromVariationName, to->getName(),
                                                 toPreset != nullptr ? toPreset->name : juce::String());

    if (! showOkCancelBox (question, "Are you sure?", "OK", "Cancel", true))
        return;

    if (auto* setlists = SetlistCollection::of (context))
        setlists->replaceRackspaceInSongParts (fromRackspace, fromVariation, toRackspace, toVariation);
}

juce::String makeRemoveQuestion (const juce::String& name)
{
    return "Are you sure you want to remove '" + name + "' ?";
}

juce::String makeRemoveQuestion (const juce::String& name, const juce::String& what, int songCount,
                                 const juce::String& firstSong)
{
    auto text = makeRemoveQuestion (name);

    // A count of 3 with the first song 'Intro' adds "This rackspace is used in song 'Intro' and 2
    // more song(s)!". A count of 1 ends after the song's name, and 0 leaves the plain question.
    if (songCount > 0)
    {
        text << "\nThis " << what << " is used in song '" << firstSong << "'";
        if (songCount > 1)
            text << " and " << (songCount - 1) << " more song(s)!";
    }

    return text;
}

namespace
{
/** The remove question of a rackspace (variation -1) or of one of its variations. */
juce::String makeRemoveQuestionFor (EngineContext& context, const juce::String& name, int rackspaceIndex, int variationIndex)
{
    // These defaults stand when there are no setlists, which gives the question without a line
    // about songs.
    int songs = 0;
    juce::String first;

    if (auto* setlists = SetlistCollection::of (context))
        setlists->findSongPartsUsing (rackspaceIndex, variationIndex, songs, first);

    return makeRemoveQuestion (name, variationIndex < 0 ? "rackspace" : "variation", songs, first);
}

/** Runs a sort with the window that asks the performer to wait; the window paints
    before the sort starts and goes when it ends. */
template <typename Sort>
void sortWithWaitWindow (EngineContext& context, Sort&& sort)
{
    auto* g = context.findGig();

    if (g == nullptr)
        return;

    context.broadcast (NotificationNames::hideGlobalRackSpace);
    const SetlistProgressWindow window ("Sorting ... please wait.");
    // The sort keeps the message thread busy, so the window could not paint during it; these 10 ms
    // of message handling give it the chance beforehand.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // The same 10 ms may deliver a message that closes or replaces the gig, so the pointer from
    // above is not reused.
    if ((g = context.findGig()) != nullptr)
        sort (*g);
}

bool zeroBasedProgramChanges (EngineContext& context)
{
    return context.getBoolOption (OptionKeys::zeroBasedPC);
}

/** A renumbering of the gig's program changes from the first program and bank the
    performer types (nothing when cancelled or refused). */
void renumberProgramChanges (EngineContext& context, const juce::String& message,
                             void (GigManager::*renumber) (int program, int bank))
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);

    const bool zeroBased = zeroBasedProgramChanges (context);
    // The question opens with the first program in the performer's own counting: 0 when numbers
    // start at zero, otherwise 1.
    int typed = zeroBased ? 0 : 1, msb = 0, lsb = 0;

    if (! askProgramChangeAndBank ("Reset Program Change numbers?", message, typed, msb, lsb))
        return;

    // The gig is given programs counted from 0. With one-based numbers a typed 1 becomes 0 and 128
    // becomes 127, while a typed 0 stays 0 instead of turning into -1. With zero-based numbers the
    // value is used as typed.
    const int program = (! zeroBased && typed > 0) ? typed - 1 : typed;
    const int bank = ProgramChangeKey::bankFromBankSelect (msb, lsb);

    // The member pointer selects the numbering scheme, so the callers share one question and one
    // conversion. The gig is looked up only after the question has closed.
    if (auto* g = context.findGig())
        (g->*renumber) (program, bank);
}
} // namespace

void sortRackspacesByName (EngineContext& context)
{
    sortWithWaitWindow (context, [] (GigManager& g) { g.sortRackspacesByName(); });
}

void sortRackspacesByProgramChange (EngineContext& context)
{
    sortWithWaitWindow (context, [] (GigManager& g) { g.sortRackspacesByProgramChange(); });
}

void resetProgramChangesFirstVariation (EngineContext& context)
{
    // The text and the method passed with it belong together: the shared helper shows the one and
    // runs the other without knowing what either says.
    renumberProgramChanges (context,
                            "Are you sure you want to reset all Program Change numbers?\nThis will remove all current assignments and assign new Program Change numbers to the first variation of each Rackspace starting with the number you type in below.",
                            &GigManager::resetProgramChangesFirstVariation);
}

void resetProgramChangesEveryVariation (EngineContext& context)
{
    renumberProgramChanges (context,
                            "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new Program Change number to every variation of each Rackspace starting with the number you type in below.",
                            &GigManager::resetProgramChangesEveryVariation);
}

void resetProgramChangesWithBanks (EngineContext& context)
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);
    int msb = 0, lsb = 0;

    if (askBankSelect ("Reset Program Change numbers?",
                       "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new bank number to each rackspace and new Program Change numbers to every variation of each Rackspace starting with the bank number you type in below.",
                       msb, lsb))
        if (auto* g = context.findGig())
            g->resetProgramChangesWithBanks (ProgramChangeKey::bankFromBankSelect (msb, lsb));
}

void removeAllProgramChanges (EngineContext& context)
{
    context.broadcast (NotificationNames::hideGlobalRackSpace);

    // The result is the position of the chosen button in the list: 0 is Yes, and any other result
    // leaves the numbers alone.
    if (DialogService::show ({ DialogService::Icon::question, "Remove all Program Change numbers?",
                               "Are you sure you want to remove all Program Change numbers? This action will remove all current assignments.",
                               { "Yes", "No" } }) != 0)
        return;

    if (auto* g = context.findGig())
        g->removeAllProgramChanges();
}

void resetSongPartsToVariation (EngineContext& context)
{
    auto* g = context.findGig();

    if (g == nullptr || g->getCurrentRackspaceIndex() < 0)
        return;

    // Held by identity because the rackspace can move while the question is open: one that goes
    // from position 2 to 5 is reset as 5. bulkResetSongParts() is stricter and gives up when the
    // position has changed.
    const RackspaceIdentity named (context, g->getCurrentRackspace (false));
    const int variation = g->getCurrentVariationIndex ();

    if (! showOkCancelBox ("Reset all songs that use the current rackspace/variation to these values?", "Are you sure?",
                           "OK", "Cancel", true))
        return;

    // The rackspace asked about, wherever the question left it.
    const int rackspace = named.findIndex();
    auto* setlists = SetlistCollection::of (context);

    if (rackspace >= 0 && setlists != nullptr)
        setlists->resetSongPartsToVariation (rackspace, variation);
}

void pushSongPartChanges (EngineContext& context)
{
    auto* setlists = SetlistCollection::of (context);
    auto* song = setlists != nullptr && setlists->getCurrentSetlist() != nullptr ? setlists->getCurrentSetlist()->getCurrentSong() : nullptr;

    if (song == nullptr || song->getCurrentSongPart() == nullptr)
        return;

    auto* part = song->getCurrentSongPart();

    if (! askWithDontShowAgain ("PushSnapshotToVariationPrompt", "Push snapshot?",
                                "Replace the widget values of the underlying variation with the current snapshot values?\nAll song parts using that variation will be set to these values."))
        return;

    // The part asked about must still be the current part of that song.
    auto* current = setlists->getCurrentSetlist();
    // The order of these tests matters: the old song pointer is merely compared until it proves to
    // be the current song, and only then asked for its part. The part in turn is used only once it
    // matches.
    if (current != nullptr && current->getCurrentSong() == song && song->getCurrentSongPart() == part)
        part->updateVariationFromSnapshot();
}

void addNewRackspaceInteractive (EngineContext& context, RacksAndVariations* pane)
{
    auto* g = context.findGig();

    if (g == nullptr)
        return;

    // The rackspace is added before the dialog opens, because the dialog edits an entry of the
    // gig's list. A negative index leaves nothing to edit and ends the command.
    const int index = g->addNewRackspace ({}, false);

    if (index < 0)
        return;

    const RackspaceIdentity added (context, g->getRackspace (index));

    if (! showRackspacePropertiesDialog (context, pane, added.rackspace))
    {
        // The new rackspace is taken out again when the dialog is not confirmed. Its position is
        // looked up anew, because the list may have been reordered, or the rackspace removed,
        // while the dialog was open.
        const int now = added.findIndex();

        if (now >= 0)
            g->deleteRackspace (now);
    }
}

void removeRackspaceWithConfirmation (EngineContext& context)
{
    auto* g = context.findGig();
    auto* current = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    if (current == nullptr)
        return;

    // Tested before the question, so the performer is not asked to confirm a removal that would
    // leave the gig without a rackspace.
    if (g->getNumRackspaces() < 2)
    {
        DialogService::showMessage (DialogService::Icon::info, "Unable to remove rackspace",
                                    "You muat have at least one rackspace in your gig.");
        return;
    }

    const RackspaceIdentity named (context, current);
    const DialogService::Request question (DialogService::Icon::question, "Delete rackspace?",
                                           makeRemoveQuestionFor (context, current->getName(), g->getCurrentRackspaceIndex(), -1),
                                           { "Yes", "No" });

    if (DialogService::show (question) != 0)
        return;

    auto* rackspace = named.find();

    if (rackspace == nullptr)
        return;

    // Tested after the question, since loading may start while it is open. States 2 and 3 are a
    // load and an unload in progress, as the message words them, and either one stops the removal.
    if (context.getBoolOption (OptionKeys::dynamicLoading))
    {
        const int state = rackspace->loading().getLoadState();

        if (state == 2 || state == 3)
        {
            DialogService::showMessage (DialogService::Icon::warning, "Warning",
                                        juce::String ("Rackspace cannot be removed while its plugins are being")
                                            + (state == 2 ? "loaded." : "unloaded.") + "\n");
            return;
        }
    }

    g->deleteRackspace (named.findIndex());
}

void addNewVariationInteractive (EngineContext& context, RacksAndVariations* pane)
{
    auto* g = context.findGig();
    auto* rackspace = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    if (rackspace == nullptr || g->getCurrentRackspaceIndex() < 0)
        return;

    const RackspaceIdentity owner (context, rackspace);
    const int added = rackspace->variations().addVariation ("Variation");
    // The object is kept besides its index, because the index can shift when variations are added,
    // removed or moved while the dialog is open.
    auto* variation = rackspace->variations().getVariation (added);
    rackspace->variations().switchToVariation (added, true, false, nullptr);
    rackspace->changed();

    if (rackspace->variations().getCurrentVariationIndex() < 0)
        return;

    const bool confirmed = showVariationPropertiesDialog (context, pane, owner.findIndex(), rackspace->variations().indexOfVariation (variation));

    auto* stillThere = owner.find();

    if (stillThere == nullptr)
        return;

    if (confirmed)
    {
        context.broadcast (NotificationNames::rackSpaceModified);
        context.broadcast (NotificationNames::variationSwitched);
    }
    else
    {
        // Undoes the addition through the rackspace just found again, and by object, so the new
        // variation goes whatever its position is now.
        stillThere->variations().deleteVariation (variation);
    }
}

void removeVariationWithConfirmation (EngineContext& context)
{
    auto* g = context.findGig();
    auto* rackspace = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    if (rackspace == nullptr)
        return;

    const RackspaceIdentity owner (context, rackspace);
    // Null when the rackspace has no current variation; the question then shows an empty name, and
    // nothing is deleted after it.
    auto* variation = rackspace->variations().getVariation (rackspace->variations().getCurrentVariationIndex());
    const DialogService::Request question (DialogService::Icon::question, "Delete variation?",
                                           makeRemoveQuestionFor (context, variation != nullptr ? variation->name : juce::String(),
                                                                  g->getCurrentRackspaceIndex(),
                                                                  rackspace->variations().getCurrentVariationIndex()),
                                           { "Yes", "No" });

    if (DialogService::show (question) != 0)
        return;

    auto* stillThere = owner.find();

    if (stillThere == nullptr || variation == nullptr)
        return;

    // A false result has two causes: the variation is already gone, or the rackspace would not
    // give it up. Searching for it tells them apart, so the message about the last variation
    // appears only while it is still there.
    if (stillThere->variations().deleteVariation (variation))
        context.broadcast (NotificationNames::rackSpaceModified);
    else if (stillThere->variations().indexOfVariation (variation) >= 0)
        DialogService::showMessage (DialogService::Icon::info, "Cannot delete the selected variation",
                                    "You must have at least one variation in a rackspace.");
}

bool showVariationPropertiesDialog (EngineContext& context, juce::Component* pane, int rackspaceIndex, int variationIndex)
{
    if (rackspaceIndex < 0)
        return false;

    // PresetProperties takes the variation first and the rackspace second, the reverse of this
    // function's parameters; both are integers, so a swap would compile unnoticed.
    PresetProperties content (context, variationIndex, rackspaceIndex);
    // No message is sent from here: a caller that needs the lists rebuilt has to broadcast the
    // change, as addNewVariationInteractive() does.
    return runPropertiesDialog (content, "Variation Properties", pane) == 0;
}

bool showRackspacePropertiesDialog (EngineContext& context, juce::Component* pane, RackSpace* rackspace)
{
    auto* g = context.findGig();

    if (rackspace == nullptr || g == nullptr)
        return false;

    RackspaceProperties content (context, g->getRackspaceIndex (rackspace));

    if (runPropertiesDialog (content, "Rackspace Properties", pane) != 0)
        return false;

    // Sent only once the dialog is confirmed, so that the rackspace rows are built again and show
    // a changed name.
    context.broadcast (NotificationNames::rackSpaceModified);
    return true;
}
} // namespace RackspaceListCommands
