#include "midicontrol/KVKeyboardMacroManager.h"

KVKeyboardMacroManager& KVKeyboardMacroManager::getInstance()
{
    static KVKeyboardMacroManager manager;
    return manager;
}

KVKeyboardMacroManager::KVKeyboardMacroManager()
{
    addDefaultKeyActions();
}

void KVKeyboardMacroManager::addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& description)
{
    if (keyText.isNotEmpty())
        actions[keyText] = { std::move (action), description };
}

void KVKeyboardMacroManager::resetKeyActions()
{
    actions.clear();
    typedText.clear();
    stopTimer();
    addDefaultKeyActions();
}

void KVKeyboardMacroManager::addDefaultKeyActions()
{
    addKeyAction ("cursor down", [] {}, "Next");
    addKeyAction ("cursor up", [] {}, "Previous");
    addKeyAction ("RRR", [] {}, "MIDI Reset");
    addKeyAction ("spacebar", [] {}, "PLAY/STOP");
}

juce::StringArray KVKeyboardMacroManager::getKeyTexts() const
{
    juce::StringArray texts;
    for (auto& a : actions)
        texts.add (a.first);
    return texts;
}

juce::String KVKeyboardMacroManager::getDescription (const juce::String& keyText) const
{
    auto found = actions.find (keyText);
    return found != actions.end() ? found->second.description : juce::String();
}

bool KVKeyboardMacroManager::performKeyAction (const juce::String& keyText)
{
    auto found = actions.find (keyText);

    if (found == actions.end())
        return false;

    // A copy: the action may change the table (a script recompiled by it).
    auto action = found->second.action;

    if (action)
        action();

    return true;
}

juce::String KVKeyboardMacroManager::getKeyText (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    juce::String text;

    if (mods.isCtrlDown())   text << "ctrl ";
    if (mods.isShiftDown())  text << "shift ";
    if (mods.isAltDown())    text << "alt ";

    // The key's own name, without JUCE's modifier words.
    const auto plain = juce::KeyPress (key.getKeyCode(), juce::ModifierKeys(), key.getTextCharacter());
    auto name = plain.getTextDescription();

    if (name.length() == 1)
        name = name.toLowerCase();

    if (key.getTextCharacter() > ' ' && ! mods.isCtrlDown() && ! mods.isAltDown())
        name = juce::String::charToString (key.getTextCharacter());

    return text + name;
}

bool KVKeyboardMacroManager::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (performKeyAction (getKeyText (key)))
    {
        typedText.clear();
        return true;
    }

    const auto c = key.getTextCharacter();

    if (c < ' ' || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown())
        return false;

    typedText << juce::String::charToString (c);
    startTimer (macroTimeoutMs);

    for (auto& a : actions)
    {
        if (a.first.length() > 1 && typedText.endsWith (a.first))
        {
            typedText.clear();
            stopTimer();
            performKeyAction (a.first);
            return true;
        }
    }

    return false;
}

void KVKeyboardMacroManager::timerCallback()
{
    stopTimer();
    typedText.clear();
}
