#include "app/KVSplashScreen.h"

#include "KvResources.h"
#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/LifecycleTrace.h"

juce::Image KVSplashScreen::getProductImage()
{
    auto image = juce::ImageCache::getFromMemory (KvResources::images_splash_png, KvResources::images_splash_pngSize);
    if (! image.isValid())
    {
        // An image that cannot be decoded must not stop the start-up.
        image = juce::Image (juce::Image::RGB, 1024, 520, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffe0e0e0));
    }
    return image.rescaled (512, 260, juce::Graphics::highResamplingQuality);
}

KVSplashScreen::KVSplashScreen (bool showProgressBar)
    : juce::SplashScreen ("Korvane", getProductImage(), false)
{
    LifecycleTrace::created ("KVSplashScreen");

    versionLabel = std::make_unique<juce::Label> ("lblVersion", "Version: " + juce::String (TheVantorApplication::versionString));
    bottomLabel = std::make_unique<juce::Label> (juce::String(), "Made for the stage.");
    progressLabel = std::make_unique<juce::Label> ("lblProgress", "Initializing...");

    for (auto* label : { versionLabel.get(), progressLabel.get(), bottomLabel.get() })
    {
        addAndMakeVisible (label);
        label->setFont (juce::Font (14.0f, juce::Font::plain));
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (0xff555555));
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }

    const int w = getWidth();
    const int h = getHeight();

    versionLabel->setJustificationType (juce::Justification::centred);
    versionLabel->setBounds (w / 2, 62, w / 2, 24);
    progressLabel->setJustificationType (juce::Justification::topLeft);
    progressLabel->setBounds (w / 2, versionLabel->getBottom() + 24, w / 2, 64);
    bottomLabel->setJustificationType (juce::Justification::centred);
    bottomLabel->setBounds (0, h - 32, w, 32);

    progressBar = std::make_unique<juce::ProgressBar> (progressValue);
    if (showProgressBar)
    {
        progressBarShown = true;
        addAndMakeVisible (*progressBar);
        progressBar->setPercentageDisplay (false);
        progressBar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff696969));
        progressBar->setBounds (progressLabel->getX(), progressLabel->getBottom(), progressLabel->getWidth() - 12, 6);
    }

    setSize (512, 259);
}

KVSplashScreen::~KVSplashScreen()
{
    LifecycleTrace::deleted ("KVSplashScreen");
}

void KVSplashScreen::updateProgress (const juce::String& message, double progress, double closeAfterSeconds)
{
    progressLabel->setText (message, juce::dontSendNotification);
    progressValue = progress;

    if (progressBarShown)
        progressBar->setVisible (progress < 1.0);

    if (closeAfterSeconds > 0.0)
    {
        closingScheduled = true;
        deleteAfterDelay (juce::RelativeTime::seconds (closeAfterSeconds), false);
    }
}

void KVSplashScreen::mouseDrag (const juce::MouseEvent& e)
{
    const auto centre = e.getScreenPosition();
    setTopLeftPosition (centre.x - getWidth() / 2, centre.y - getHeight() / 2);
}

void updateSplashScreenProgress (const juce::String& message, double progress, double closeAfterSeconds)
{
    if (auto* g = Globals::getInstanceIfExists())
        if (auto* splash = g->getSplashScreen())
            splash->updateProgress (message, progress, closeAfterSeconds);
}
