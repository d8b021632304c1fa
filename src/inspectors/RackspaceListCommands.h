#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class RackSpace;
class RacksAndVariations;

/**
    The rackspace list's commands, shared by its buttons and menus and by the main
    window's commands and keys: adding and removing rackspaces and variations with
    their questions, and the two properties dialogs.

    A question or dialog runs a modal loop, during which a program change may switch
    the gig. So every one of them first notes which rackspace (by its uid) and which
    variation (by its object) it is about, and afterwards acts on that one, never on
    whatever is current by then; one that has gone meanwhile is left alone.

    The pane given is the component the dialogs are centred on (null: the screen); the
    context is the engine's the list works on.

    Threads: message thread; all of them modal.
*/
namespace RackspaceListCommands
{
/** Adds a rackspace (named by the gig: "Rackspace", made unique), makes it current and
    opens its properties; Cancel there removes it again. */
void addNewRackspaceInteractive (EngineContext& context, RacksAndVariations* pane);

/** Asks, then removes the current rackspace (refused for the last rackspace, and while
    predictive loading loads or unloads its plug-ins). */
void removeRackspaceWithConfirmation (EngineContext& context);

/** Adds a variation holding the current widget values to the current rackspace, makes
    it current and opens its properties; Cancel there removes it again. */
void addNewVariationInteractive (EngineContext& context, RacksAndVariations* pane);

/** Asks, then removes the current variation of the current rackspace (refused, after
    the question, for a rackspace's only variation). */
void removeVariationWithConfirmation (EngineContext& context);

/** The variation properties; true when confirmed (OK, or the window closed). */
bool showVariationPropertiesDialog (EngineContext& context, juce::Component* pane, int rackspaceIndex, int variationIndex);

/** The rackspace properties; true when confirmed (then "MSG_RACK_SPACE_MODIFIED" is sent). */
bool showRackspacePropertiesDialog (EngineContext& context, juce::Component* pane, RackSpace* rackspace);

/** Quick Jump: the quick rackspace selector asks for a rackspace and variation and the
    gig switches to them (keeping the current variation only outside setlist mode); in
    setlist mode the current part of an unlocked song takes the choice. With the current
    song locked nothing is asked: the locked notice shows over the pane. */
void quickJump (EngineContext& context, juce::Component* pane);

/** Bulk reset: the quick rackspace selector asks for a replacement of the current
    rackspace and variation; when it differs and the performer confirms, every song part
    that uses the current pair uses the choice instead. */
void bulkResetSongParts (EngineContext& context);

/** The confirmation text of the bulk reset. */
juce::String makeBulkResetQuestion (const juce::String& fromRackspace, const juce::String& fromVariation,
                                    const juce::String& toRackspace, const juce::String& toVariation);

/** The text of the remove questions: "Are you sure you want to remove '<name>' ?" */
juce::String makeRemoveQuestion (const juce::String& name);

/** The remove question with, when songs use what is removed, the line naming the first
    of them ("rackspace" or "variation"): "...\nThis rackspace is used in song 'Intro'
    and 2 more song(s)!". */
juce::String makeRemoveQuestion (const juce::String& name, const juce::String& what, int songCount,
                                 const juce::String& firstSong);

//==============================================================================
/** The rackspaces sorted by name, or with those that own program change numbers first
    in the order of their lowest number; the window "Sorting ... please wait." shows
    meanwhile. */
void sortRackspacesByName (EngineContext& context);
void sortRackspacesByProgramChange (EngineContext& context);

/** The three renumberings (first variation of each rackspace, every variation, a bank
    per rackspace) and the removal of every number, each after its question. */
void resetProgramChangesFirstVariation (EngineContext& context);
void resetProgramChangesEveryVariation (EngineContext& context);
void resetProgramChangesWithBanks (EngineContext& context);
void removeAllProgramChanges (EngineContext& context);

/** After a question: every song part that uses the current rackspace and its current
    variation drops its snapshot. */
void resetSongPartsToVariation (EngineContext& context);

/** After a question (which the performer may silence): the current song part's
    snapshot becomes the widget values of its variation. */
void pushSongPartChanges (EngineContext& context);
} // namespace RackspaceListCommands
