/*
 * Routes notices from any thread to two replaceable callbacks that are called on the message
 * thread. Status texts go straight through when already on that thread and are posted otherwise,
 * while script log lines and clears are always posted. The transient label uses neither callback
 * and draws directly on its parent.
 */
#include "base/StatusMessages.h"

namespace
{
bool isMessageThread()
{
    // Asking must not create a message manager; while none exists, no thread counts as the message
    // thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Has no lock: the callbacks are read on the message thread only, so they must be set there too.
struct Sinks
{
    StatusLine statusLine;
    ScriptLogSink scriptLog;
};

Sinks& sinks()
{
    static Sinks s;
    return s;
}
} // namespace

void showStatusMessage (const juce::String& text, bool showNow)
{
    // The posted call holds its own copy of the text and enters this function again, this time
    // passing the check.
    if (! isMessageThread())
    {
        // The windows belong to the message thread; find them there.
        juce::MessageManager::callAsync ([text, showNow] { showStatusMessage (text, showNow); });
        return;
    }

    if (auto& statusLine = sinks().statusLine)
        statusLine (text, showNow);
}

void showStatusInfo (const juce::String& text, bool showNow)
{
    showStatusMessage (statusInfoPrefix + text, showNow);
}

void showStatusError (const juce::String& text)
{
    // "Disk full" is handed on as "###ff600000Disk full".
    showStatusMessage (statusErrorPrefix + text, true);
}

//==============================================================================
float getTransientLabelFontHeight (float requestedHeight) noexcept
{
    // A request of 0 gives 0.1 and one of 20000 gives 10000.
    return juce::jlimit (0.1f, 10000.0f, requestedHeight);
}

void showTransientLabel (const juce::String& text, juce::Component* parent,
                         juce::Colour backgroundColour, juce::Colour textColour,
                         int fadeTimeMs, float fontHeight)
{
    if (parent == nullptr || ! isMessageThread())
        return;

    juce::Label label ("lblMessage", text);
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), getTransientLabelFontHeight (fontHeight), juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false);
    label.setColour (juce::Label::backgroundColourId, backgroundColour);
    label.setColour (juce::Label::textColourId, textColour);
    label.setBounds (0, 0, parent->getWidth(), parent->getHeight());
    // Must come before the isShowing() test below, which needs the label to be on a visible
    // parent.
    parent->addAndMakeVisible (label);

    // The animator fades a picture of the label over the parent, so the label itself
    // can go at once.
    if (label.isShowing() && fadeTimeMs > 0)
        juce::Desktop::getInstance().getAnimator().animateComponent (&label, label.getBounds(), 0.0f, fadeTimeMs, true, 1.0, 1.0);

    label.setVisible (false);
    // The label lives on this function's stack, so the parent must let go of it before returning.
    parent->removeChildComponent (&label);
}

//==============================================================================
void postScriptLogLine (const juce::String& text, bool showWindow)
{
    juce::MessageManager::callAsync ([text, showWindow]
                                     {
                                         // Looked up when the message runs, so a line posted
                                         // before the logger is set can still reach it.
                                         if (auto& scriptLog = sinks().scriptLog)
                                             scriptLog (text, showWindow, false);
                                     });
}

void clearScriptLog()
{
    juce::MessageManager::callAsync ([]
                                     {
                                         if (auto& scriptLog = sinks().scriptLog)
                                             scriptLog ({}, false, true);
                                     });
}

void setStatusLine (StatusLine statusLine)
{
    // An empty function is allowed: later texts are then dropped.
    sinks().statusLine = std::move (statusLine);
}

void setScriptLog (ScriptLogSink scriptLog)
{
    sinks().scriptLog = std::move (scriptLog);
}
