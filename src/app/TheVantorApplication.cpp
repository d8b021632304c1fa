#include "TheVantorApplication.h"

namespace
{
class PlainWindow : public juce::DocumentWindow
{
public:
    PlainWindow() : juce::DocumentWindow ("Korvane", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        centreWithSize (800, 600);
        setVisible (true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};
}

void TheVantorApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<PlainWindow>();
}

void TheVantorApplication::shutdown()
{
    mainWindow = nullptr;
}

void TheVantorApplication::systemRequestedQuit()
{
    quit();
}
