#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

class EngineContext;

/**
    Drives the show from the computer keyboard of the main window: typed sequences run
    named macros (the built-in ones and those the gig script declares), a number and P
    sends a program change, a number and V selects a variation.

    Keys are collected into a text of their JUCE descriptions in upper case ("12P",
    "RRR", "CURSOR DOWN"), forgotten 3000 ms after the last key. A key with a modifier,
    Backspace, Tab, Return, Delete and Escape start over and are left to other
    listeners; Escape in full-screen mode leaves it. Every other key is taken and
    echoed on the status line: a macro whose key text equals the typed text runs (and
    its name is shown), "nP" and "nV" act for n from 1, more than sixteen characters
    show "[?]" and start over.

    Macro key texts are kept in upper case: "abc" runs when A, B and C are typed.

    The built-in macros and "nP" / "nV" act on the engine context the application
    attaches at start-up (attachContext); used before that they throw a logic_error
    naming the manager. Without a context nothing is echoed (there is no main window).

    Threads: message thread.
*/
class KVKeyboardMacroManager : public juce::KeyListener,
                               private juce::Timer
{
public:
    /** The manager, created on first use with the built-in macros. */
    static KVKeyboardMacroManager& getInstance();

    /** Hands over the engine context the macros act on (start-up), and takes it back
        (shut-down). */
    void attachContext (EngineContext& context) noexcept   { engine = &context; }
    void detachContext() noexcept                          { engine = nullptr; }

    /** The attached context; throws std::logic_error while none is. */
    EngineContext& getContext() const;

    /** How long typed text is kept after the last key. */
    static constexpr int timeoutMs = 3000;

    /** The longest typed text kept. */
    static constexpr int maxTypedLength = 16;

    /** Registers (or replaces) the macro of a key text (stored in upper case); the
        name is shown when it runs (the key text when the name is empty). */
    void addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& name);

    /** Removes every macro and registers the built-in ones again. */
    void resetKeyActions();

    /** "Next" (cursor down), "Previous" (cursor up), "MIDI Reset" (RRR) and
        "PLAY/STOP" (spacebar). */
    void addDefaultKeyActions();

    /** The key texts of the macros, in table order. */
    juce::StringArray getKeyTexts() const;

    /** The display text of a key text's macro (empty when there is none). */
    juce::String getDescription (const juce::String& keyText) const;

    /** Runs the macro of a key text; false when there is none. */
    bool performKeyAction (const juce::String& keyText);

    /** The keys typed so far. */
    const juce::String& getTypedText() const noexcept   { return typedText; }

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    KVKeyboardMacroManager();
    void timerCallback() override;

    struct Macro
    {
        std::function<void()> action;
        juce::String displayText;
    };

    EngineContext* engine = nullptr;
    std::map<juce::String, Macro> keyActions;
    juce::String typedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVKeyboardMacroManager)
};
