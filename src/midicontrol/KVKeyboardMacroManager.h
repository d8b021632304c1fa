#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

/**
    The process-wide keyboard macros: a table from key text to an action with a
    description, and the text typed so far (forgotten 3000 ms after the last key).

    Key texts are what the gig script's keystroke callbacks name: a key with its
    modifiers ("ctrl a", "shift F1", "cursor down", "spacebar") or a typed sequence
    of characters ("RRR"). A key press runs the action of its key text; otherwise
    its character is added to the typed text, and a typed text that ends with a key
    text of the table runs that action.

    This is the minimal form that the MIDI control subsystem replaces: the default
    actions ("Next", "Previous", "MIDI Reset", "PLAY/STOP") are in the table but do
    nothing yet.

    Threads: message thread.
*/
class KVKeyboardMacroManager : public juce::KeyListener,
                               private juce::Timer
{
public:
    /** The manager, created on first use with the default actions. */
    static KVKeyboardMacroManager& getInstance();

    /** How long typed text is kept after the last key. */
    static constexpr int macroTimeoutMs = 3000;

    /** Registers (or replaces) the action of a key text. */
    void addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& description);

    /** Empties the table and the typed text, then adds the default actions. */
    void resetKeyActions();

    /** Registers "Next" ("cursor down"), "Previous" ("cursor up"), "MIDI Reset"
        ("RRR") and "PLAY/STOP" ("spacebar"). */
    void addDefaultKeyActions();

    /** The key texts in the table, sorted. */
    juce::StringArray getKeyTexts() const;

    /** The description of a key text's action (empty when there is none). */
    juce::String getDescription (const juce::String& keyText) const;

    /** Runs the action of a key text; false when the table has none. */
    bool performKeyAction (const juce::String& keyText);

    /** The key text of a key press: "ctrl ", "shift ", "alt " as held, then the key's
        name ("a", "F1", "cursor down", "spacebar"). */
    static juce::String getKeyText (const juce::KeyPress& key);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    KVKeyboardMacroManager();
    void timerCallback() override;

    struct Entry
    {
        std::function<void()> action;
        juce::String description;
    };

    std::map<juce::String, Entry> actions;
    juce::String typedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVKeyboardMacroManager)
};
