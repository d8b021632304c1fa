/*
 * Turns key presses into actions on the show. keyPressed() appends each key's description to
 * typedText and tries it first as a macro, then as a number ending in P or V; text that is none of
 * these waits for more keys until the timer clears it. The macros live in a map keyed by
 * upper-case text, and the built-in ones look up the engine context only when they run, so the
 * manager can be built before a context is attached. Setlist steps go through the context's
 * MidiControlHost, the others through its gig.
 */
#include "midicontrol/KVKeyboardMacroManager.h"
#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MIDIControlListener.h"

#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

namespace
{
// The status line is the main window's: nothing to show on without a context (a
// manager used on its own) or before the window exists.
void showInfo (const EngineContext* context, const juce::String& text)
{
    if (context != nullptr && context->state().mainWindowExists.load())
        showStatusInfo (text, true);
}

void showMessage (const EngineContext* context, const juce::String& text)
{
    if (context != nullptr && context->state().mainWindowExists.load())
        showStatusMessage (text, true);
}

void next (EngineContext& context)
{
    auto* gig = context.findGig();

    if (context.isSetlistMode())
    {
        auto& host = MIDIControlListener::hostOf (context);
        const int part = host.getCurrentSongPartIndex();

        // A part of -1 fails this test, so with no current part, as at the last part, the step
        // goes to the next song.
        if (part >= 0 && part + 1 < host.getNumSongParts())
            host.selectSongPart (part + 1);
        else
        {
            const int song = host.getCurrentSongIndex();
            const int count = host.getNumSongs();
            if (count >= 2 && song >= 0 && song < count - 1)
                host.selectSong (song + 1, 0);
        }
        return;
    }

    if (gig == nullptr)
        return;

    if (auto* r = gig->getCurrentRackspace (false))
    {
        // With three variations, index 1 goes to 2; at index 2 the sum 3 is no longer below the
        // count and the next rackspace is entered at its first variation.
        if (r->variations().getCurrentVariationIndex() + 1 < r->variations().getNumVariations())
            r->variations().switchToVariation (r->variations().getCurrentVariationIndex() + 1, true, false, nullptr);
        else
            gig->switchToRackspace (gig->getCurrentRackspaceIndex() + 1, 0, true, nullptr);
    }
}

void previous (EngineContext& context)
{
    if (! context.isSetlistMode())
    {
        if (auto* gig = context.findGig())
            gig->moveToPreviousVariation (true);
        return;
    }

    auto& host = MIDIControlListener::hostOf (context);
    const int part = host.getCurrentSongPartIndex();

    if (part > 0)
        host.selectSongPart (part - 1);
    else if (host.getCurrentSongIndex() > 0)
    {
        // The last part of the previous song.
        const int song = host.getCurrentSongIndex() - 1;
        // The song is selected before its parts are counted, because getNumSongParts() speaks of
        // the current song. With four parts, part 3 is then selected; with one, the part 0 chosen
        // here stands.
        host.selectSong (song, 0);
        const int parts = host.getNumSongParts();
        if (parts > 1)
            host.selectSongPart (parts - 1);
    }
}

void playStop (EngineContext& context)
{
    if (auto* gig = context.findGig())
        gig->setPlaying (! (gig->playHead.isPlaying() || gig->playHead.isStartPending()), false);
}

void panicAll (EngineContext& context)
{
    if (auto* gig = context.findGig())
        gig->sendPanicToAllRackspaces();
}

/** The number before the final character, as C's atoi reads it: leading digits (after
    blanks and a sign), 0 when there are none. */
int leadingNumber (const juce::String& text)
{
    // For "12P" this reads 12; for "RP" it reads 0, which the callers take as no number.
    return std::atoi (text.dropLastCharacters (1).toRawUTF8());
}
} // namespace

KVKeyboardMacroManager& KVKeyboardMacroManager::getInstance()
{
    static KVKeyboardMacroManager manager;
    return manager;
}

KVKeyboardMacroManager::KVKeyboardMacroManager()
{
    addDefaultKeyActions();
}

EngineContext& KVKeyboardMacroManager::getContext() const
{
    if (engine == nullptr)
        throw std::logic_error ("KVKeyboardMacroManager: no engine context attached");
    return *engine;
}

void KVKeyboardMacroManager::addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& name)
{
    const auto key = keyText.toUpperCase();
    if (key.isEmpty())
        return;

    // Assigning through the index replaces an earlier macro of the same key text, built-in ones
    // included.
    keyActions[key] = { std::move (action), name.isNotEmpty() ? name : key };
}

void KVKeyboardMacroManager::resetKeyActions()
{
    keyActions.clear();
    // A half-typed sequence goes with the old table, so it cannot be completed into a macro of the
    // new one.
    typedText.clear();
    stopTimer();
    addDefaultKeyActions();
}

void KVKeyboardMacroManager::addDefaultKeyActions()
{
    // The texts must match what JUCE calls these keys, apart from case, since keyPressed()
    // compares descriptions.
    addKeyAction ("cursor down", [this] { next (getContext()); }, "Next");
    addKeyAction ("cursor up", [this] { previous (getContext()); }, "Previous");
    addKeyAction ("RRR", [this] { panicAll (getContext()); }, "MIDI Reset");
    addKeyAction ("spacebar", [this] { playStop (getContext()); }, "PLAY/STOP");
}

juce::StringArray KVKeyboardMacroManager::getKeyTexts() const
{
    juce::StringArray texts;
    for (auto& a : keyActions)
        texts.add (a.first);
    return texts;
}

juce::String KVKeyboardMacroManager::getDescription (const juce::String& keyText) const
{
    auto found = keyActions.find (keyText.toUpperCase());
    return found != keyActions.end() ? found->second.displayText : juce::String();
}

bool KVKeyboardMacroManager::performKeyAction (const juce::String& keyText)
{
    auto found = keyActions.find (keyText.toUpperCase());
    if (found == keyActions.end())
        return false;

    // A copy: the action may change the table (a script recompiled by it).
    auto action = found->second.action;
    if (action)
        action();
    return true;
}

bool KVKeyboardMacroManager::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // Started again at the end while text is left, so the time runs from the latest key.
    stopTimer();

    auto* kiosk = juce::Desktop::getInstance().getKioskModeComponent();
    const bool fullScreen = kiosk != nullptr && originatingComponent != nullptr
                         && (originatingComponent->getTopLevelComponent() == kiosk);
    const int code = key.getKeyCode();

    // Keys that start over and are left to others.
    if (key.getModifiers().getRawFlags() != 0
        || code == juce::KeyPress::backspaceKey || code == juce::KeyPress::tabKey
        || code == juce::KeyPress::returnKey || code == juce::KeyPress::deleteKey
        || (code == juce::KeyPress::escapeKey && ! fullScreen))
    {
        typedText.clear();
        return false;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        juce::Desktop::getInstance().setKioskModeComponent (nullptr);
        return true;
    }

    // A named key adds its whole description: "1" and then cursor down give "1CURSOR DOWN", which
    // is not the macro "CURSOR DOWN" and stays as typed text of 12 characters.
    typedText << key.getTextDescription().toUpperCase();

    const bool isP = code == 'P' || code == 'p';
    const bool isV = code == 'V' || code == 'v';

    if (typedText.length() > maxTypedLength)
    {
        typedText.clear();
        showInfo (engine, "[?]");
    }
    else if (auto found = keyActions.find (typedText); found != keyActions.end())
    {
        // Macros are tried before the number forms, so one registered as "1P" wins over program 1.
        // The text is emptied before the action runs, so nothing of it remains even if the action
        // throws.
        typedText.clear();
        auto macro = found->second;   // the action may change the table

        if (macro.action)
            macro.action();
        if (macro.displayText.isNotEmpty())
            showInfo (engine, macro.displayText);
    }
    else if (isP && typedText.length() >= 2)
    {
        // With no number, as in "RP", nothing happens here and the text is kept for a longer
        // macro.
        const int n = leadingNumber (typedText);
        if (n > 0)
        {
            const auto number = typedText.dropLastCharacters (1);

            // The typed number counts from 1 and the program from 0: "12P" asks for program 11.
            if (getContext().isSetlistMode())
                MIDIControlListener::hostOf (getContext()).handleSetlistProgramChange (n - 1);
            else if (auto* gig = getContext().findGig())
                gig->handleProgramChange (n - 1);

            showInfo (engine, "PC " + number);
            typedText.clear();
        }
    }
    else if (isV && typedText.length() >= 2)
    {
        const int n = leadingNumber (typedText);
        if (n > 0)
        {
            // "3V" selects index 2 in the rackspace that is already current.
            if (auto* gig = getContext().findGig())
                gig->switchToRackspace (gig->getCurrentRackspaceIndex(), n - 1, true, nullptr);

            showInfo (engine, "Variation " + typedText.dropLastCharacters (1));
            typedText.clear();
        }
    }
    else
    {
        showMessage (engine, "[" + typedText + "]");
    }

    if (typedText.isNotEmpty())
        startTimer (timeoutMs);

    return true;
}

void KVKeyboardMacroManager::timerCallback()
{
    // A JUCE timer repeats until stopped, and one expiry is enough to forget the text.
    stopTimer();
    typedText.clear();
}
