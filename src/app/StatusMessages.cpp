/*
 * Puts status text on the main panel, flashes a fading label over a component and feeds the script
 * log window. Status text from another thread is posted to the message thread, and the info and
 * error forms add a prefix before taking the same path. Script log calls are queued even when made
 * on the message thread. Status or log text whose panel or window does not exist when the call
 * runs is dropped.
 */
#include "app/StatusMessages.h"

#include "app/Globals.h"
#include "engine/GigManager.h"
#include "mainwindow/MainPanel.h"
#include "script/host/ScriptLogger.h"

namespace
{
bool isMessageThread()
{
    // Asks for the manager without creating one, so a call made before it exists or after it has
    // gone simply answers false.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

ScriptLogger* findScriptLogger()
{
    auto* gig = getGigManager();
    return gig != nullptr ? gig->scriptLoggerWindow : nullptr;
}
} // namespace

void showStatusMessage (const juce::String& text, bool showNow)
{
    // The posted call holds its own copy of the text, so the caller's string may go at once.
    if (! isMessageThread())
    {
        // The windows belong to the message thread; find them there.
        juce::MessageManager::callAsync ([text, showNow] { showStatusMessage (text, showNow); });
        return;
    }

    if (auto* panel = getMainPanel())
        panel->addLogMessage (text, showNow);
}

void showStatusInfo (const juce::String& text, bool showNow)
{
    showStatusMessage (statusInfoPrefix + text, showNow);
}

void showStatusError (const juce::String& text)
{
    showStatusMessage (statusErrorPrefix + text, true);
}

//==============================================================================
float getTransientLabelFontHeight (float requestedHeight) noexcept
{
    // A request of 0 or less becomes 0.1, 20 stays 20 and 20000 becomes 10000.
    return juce::jlimit (0.1f, 10000.0f, requestedHeight);
}

void showTransientLabel (const juce::String& text, juce::Component* parent,
                         juce::Colour backgroundColour, juce::Colour textColour,
                         int fadeTimeMs, float fontHeight)
{
    // Off the message thread the label is dropped, not posted: the parent could be deleted before
    // a posted call ran.
    if (parent == nullptr || ! isMessageThread())
        return;

    juce::Label label ("lblMessage", text);
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), getTransientLabelFontHeight (fontHeight), juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false);
    label.setColour (juce::Label::backgroundColourId, backgroundColour);
    label.setColour (juce::Label::textColourId, textColour);
    label.setBounds (0, 0, parent->getWidth(), parent->getHeight());
    parent->addAndMakeVisible (label);

    // The animator fades a picture of the label over the parent, so the label itself
    // can go at once.
    if (label.isShowing() && fadeTimeMs > 0)
        juce::Desktop::getInstance().getAnimator().animateComponent (&label, label.getBounds(), 0.0f, fadeTimeMs, true, 1.0, 1.0);

    // With no animation started, the label goes before the message loop can paint it, so nothing
    // is seen.
    label.setVisible (false);
    parent->removeChildComponent (&label);
}

//==============================================================================
void postScriptLogLine (const juce::String& text, bool showWindow)
{
    juce::MessageManager::callAsync ([text, showWindow]
                                     {
                                         // Tested when the call runs, since shut-down may begin
                                         // after it was queued.
                                         if (shuttingDown.load())
                                             return;

                                         if (auto* logger = findScriptLogger())
                                         {
                                             logger->addMessage (text);
                                             if (showWindow)
                                                 showAndBringToFront (logger);
                                         }
                                     });
}

// Lines posted earlier from the same thread are cleared; those posted afterwards stay.
void clearScriptLog()
{
    juce::MessageManager::callAsync ([]
                                     {
                                         if (shuttingDown.load())
                                             return;

                                         if (auto* logger = findScriptLogger())
                                             logger->clearLog();
                                     });
}
