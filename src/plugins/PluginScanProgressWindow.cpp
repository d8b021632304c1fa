/*
 * Shows a text, a bar and, later, an OK button, in two states told apart by finished. While it is
 * false, setProgress updates the content and closeButtonPressed does nothing. showResult sets it,
 * swaps the bar for the button and starts the timer; from then on the button, the keys, the title
 * bar and the timer all meet in closeButtonPressed. That calls onDismiss and leaves hiding or
 * deleting the window to its owner.
 */
#include "plugins/PluginScanProgressWindow.h"

class PluginScanProgressWindow::Content : public juce::Component
{
public:
    Content()
    {
        text.setName ("lblScanProgress");
        text.setJustificationType (juce::Justification::topLeft);
        text.setColour (juce::Label::textColourId, juce::Colours::white);
        text.setMinimumHorizontalScale (0.9f);
        addAndMakeVisible (text);

        bar.setPercentageDisplay (false);
        addAndMakeVisible (bar);

        okButton.setName ("btnScanOK");
        addChildComponent (okButton);
        setSize (480, 132);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2b2b2b));
    }

    void resized() override
    {
        // At 480 x 132 the reduced area is 108 high: 26 for the button row, 8 of gap, 8 for the
        // bar and 6 of gap leave 60 for the text.
        auto area = getLocalBounds().reduced (12);
        auto bottom = area.removeFromBottom (26);
        okButton.setBounds (bottom.removeFromRight (80));
        area.removeFromBottom (8);
        bar.setBounds (area.removeFromBottom (8));
        area.removeFromBottom (6);
        text.setBounds (area);
    }

    juce::Label text;
    // The bar keeps a reference to this value and reads it on its own timer, so it must be
    // declared before the bar, and setting it is enough to move the bar.
    double fraction = 0.0;
    juce::ProgressBar bar { fraction };
    juce::TextButton okButton { "OK" };
};

PluginScanProgressWindow::PluginScanProgressWindow (juce::Component* over)
    : juce::DocumentWindow ("Plugin Scan", juce::Colour (0xff2b2b2b), juce::DocumentWindow::closeButton, false),
      content (new Content())
{
    setUsingNativeTitleBar (true);
    setContentOwned (content, true);
    content->okButton.onClick = [this] { closeButtonPressed(); };
    setProgress (juce::translate ("Scanning for plugins..."), 0.0);

    // In front of the main window, which keeps the keyboard: the window manager is
    // asked to keep it above, and it is put on the desktop after the main window, so
    // that it lies above it where no window manager runs either.
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    if (over != nullptr && over->isOnDesktop())
        setBounds (getBounds().withCentre (over->getScreenBounds().getCentre()));
    else
        centreWithSize (getWidth(), getHeight());
    addToDesktop (getDesktopWindowStyleFlags());
    setVisible (true);
    toFront (false);
    juce::Logger::writeToLog ("Plug-in scan window shown");
}

PluginScanProgressWindow::~PluginScanProgressWindow() = default;

void PluginScanProgressWindow::setProgress (const juce::String& text, double fraction)
{
    // A late progress call must not replace the result.
    if (finished)
        return;
    content->text.setText (text, juce::dontSendNotification);
    content->fraction = juce::jlimit (0.0, 1.0, fraction);
}

void PluginScanProgressWindow::showResult (const juce::String& result, int closeAfterMs)
{
    finished = true;
    content->fraction = 1.0;
    content->bar.setVisible (false);
    content->text.setText (juce::translate ("Plugin scan finished.") + "\n" + result, juce::dontSendNotification);
    content->okButton.setVisible (true);
    // At least 1 ms, so that even a zero delay closes from the timer, after this call has
    // returned.
    startTimer (juce::jmax (1, closeAfterMs));
}

juce::String PluginScanProgressWindow::getText() const
{
    return content->text.getText();
}

void PluginScanProgressWindow::timerCallback()
{
    stopTimer();
    closeButtonPressed();
}

void PluginScanProgressWindow::closeButtonPressed()
{
    // While the scan runs the window stays: it is the only sign of it.
    if (! finished)
        return;
    stopTimer();
    if (onDismiss)
        onDismiss();   // may delete this window
}

bool PluginScanProgressWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        // The window may be gone after this call, so nothing of it is touched before returning.
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}
