#include "mainwindow/MainPanel.h"
#include "ui/ApplicationUndoManager.h"

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "internalplugins/TunerView.h"
#include "mainwindow/MainWindow.h"

#include <sstream>

namespace
{
const juce::Colour defaultMessageBackground (0xff2a2a2a);
const juce::Colour messageTextColour (0xfff5f5f5);

// Each colour channel multiplied by the factor and truncated, alpha kept.
juce::Colour scaled (juce::Colour c, float factor)
{
    auto scale = [factor] (juce::uint8 v) { return (juce::uint8) (int) ((float) v * factor); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}
} // namespace

MainPanel::MainPanel()
{
    addAndMakeVisible (rightPane);
    rightPane.addChildComponent (wiringView);
    addChildComponent (setlistView);
    setlistView.setName ("setlistView");
    rightPane.setName ("rightPane");

    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setColour (juce::Label::textColourId, messageTextColour);
    messageLabel.setEditable (false);
    addChildComponent (messageLabel);

    masterLevel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (masterLevel);

    rackspaceName.setTooltip ("Current Rackspace Name");
    rackspaceName.setFont (juce::Font (22.0f, juce::Font::bold));
    rackspaceName.setJustificationType (juce::Justification::centredLeft);
    rackspaceName.setEditable (false);
    rightPane.addAndMakeVisible (rackspaceName);
}

MainPanel::~MainPanel()
{
    stopTimer();
}

void MainPanel::resized()
{
    auto area = getLocalBounds();
    masterLevel.setBounds (area.removeFromTop (24).removeFromRight (80));
    setlistView.setBounds (area);
    rightPane.setBounds (area);
    auto paneArea = rightPane.getLocalBounds();
    rackspaceName.setBounds (paneArea.removeFromTop (30));
    wiringView.setBounds (paneArea);
    messageLabel.setBounds (rightPane.getBounds().removeFromTop (30));
}

//==============================================================================
void MainPanel::addLogMessage (const juce::String& text, bool showNow)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::WeakReference<MainPanel> self (this);
        juce::MessageManager::callAsync ([self, text, showNow]
                                         {
                                             if (auto* panel = self.get())
                                                 panel->addLogMessage (text, showNow);
                                         });
        return;
    }

    if (showNow)
    {
        waiting.push_front (text);
        showNext();
        return;
    }

    waiting.push_back (text);
    if (! isTimerRunning())
        showNext();
}

void MainPanel::showNext()
{
    stopTimer();

    if (waiting.empty())
    {
        displayed = {};
        displayedBackground = defaultMessageBackground;
        messageLabel.setVisible (false);
        return;
    }

    const auto text = waiting.front();
    waiting.pop_front();
    showMessage (text);
    startTimer (messageTimeMs);
}

void MainPanel::showMessage (const juce::String& text)
{
    displayed = text;
    displayedBackground = defaultMessageBackground;

    if (text.startsWith ("###") && text.length() >= 11)
    {
        displayedBackground = juce::Colour ((juce::uint32) text.substring (3, 11).getHexValue64());
        displayed = text.substring (11);
    }

    messageLabel.setText (displayed, juce::dontSendNotification);
    messageLabel.setColour (juce::Label::backgroundColourId, displayedBackground);
    messageLabel.setVisible (true);
    messageLabel.toFront (false);
}

void MainPanel::timerCallback()
{
    showNext();
}

juce::String MainPanel::getDisplayedMessage() const         { return displayed; }
juce::Colour MainPanel::getDisplayedMessageBackground() const { return displayedBackground; }

juce::StringArray MainPanel::getWaitingMessages() const
{
    juce::StringArray result;
    for (auto& text : waiting)
        result.add (text);
    return result;
}

//==============================================================================
void MainPanel::setSetlistMode (bool on)
{
    setlistView.setVisible (on);
    rightPane.setVisible (! on);
}

void MainPanel::setRackspaceNameText (const juce::String& text)
{
    rackspaceName.setText (text, juce::dontSendNotification);
}

void MainPanel::setRightPaneTab (int tab)
{
    rightPaneTab = juce::jlimit (0, 2, tab);
    wiringView.setVisible (rightPaneTab == 1);
}

void MainPanel::updateMasterVolumeDisplay (float gainDb)
{
    juce::Colour background, text;
    juce::String number;

    if (gainDb < -90.0f)
        number = juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));
    else
    {
        std::ostringstream stream;
        stream << gainDb;
        number = juce::String (stream.str()) + "dB";
    }

    if (gainDb < 0.0f)
    {
        background = scaled (juce::Colour (0xff4682b4), 0.71428573f);
        text = messageTextColour;
    }
    else if (gainDb > 0.0f)
    {
        background = juce::Colour (0xff8b0000);
        text = messageTextColour;
        number = "+" + number;
    }
    else
    {
        background = scaled (juce::Colour (0xff555555), 0.6060606f);
        text = juce::Colour (0xff808080);
    }

    masterLevel.setColour (juce::Label::backgroundColourId, background);
    masterLevel.setColour (juce::Label::textColourId, text);
    masterLevel.setText (number, juce::dontSendNotification);
}

void MainPanel::recreateTunerView()
{
    createTunerView();
}

void MainPanel::bringOverlaysToFront()
{
    messageLabel.toFront (false);
}

//==============================================================================
MainPanel* getMainPanel()
{
    auto* window = getMainWindow();
    return window != nullptr ? window->getMainPanel() : nullptr;
}

void switchToRightPaneTab (int tab)
{
    sendUndoUnsupported (Globals::getActionBroadcasterIfExists());

    if (auto* panel = getMainPanel())
        panel->setRightPaneTab (tab);
}
