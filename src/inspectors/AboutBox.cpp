/*
 * Puts together the content of a small modal dialog from two labels, a button styled as text and a
 * picture from the program's resources. The constructor fills and styles the children and sets the
 * size last, which makes resized() place them; paint() draws the picture beneath them. The version
 * text is composed once, so a display name loaded later does not reach a box that is already open.
 */
#include "inspectors/AboutBox.h"

#include "KvResources.h"
#include "base/AppProperties.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/WebLinks.h"

AboutBox::AboutBox (const juce::String& version)
{
    juce::String displayName;

    // Without a store, or before its customisation is loaded, displayName stays empty and the
    // version stands alone.
    if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->customisationLoaded)
        displayName = store->customDisplayName;

    lblAppVersion.setText (makeVersionText (version, displayName), juce::dontSendNotification);
    lblMaker.setText ("Made for players on stage by the Korvane team", juce::dontSendNotification);

    for (auto* label : { &lblAppVersion, &lblMaker })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (0xff555555));
        addAndMakeVisible (label);
    }

    // The footer lies on the artwork's blue band: light text reads there.
    lblMaker.setColour (juce::Label::textColourId, juce::Colour (0xfff0f0f0));

    // A link drawn as text: it opens the web site through the program's one road to the
    // browser (the address as a single argument, never through a shell).
    webLink.setTooltip (WebLinks::makeRedirectorUrl ({ "cmd=goto", "location=home" }).toString (true));
    webLink.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    webLink.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff1e1e1e));
    webLink.onClick = [] { openWebLink ({ "cmd=goto", "location=home" }); };
    addAndMakeVisible (webLink);

    const auto image = juce::ImageCache::getFromMemory (KvResources::images_splash_png, KvResources::images_splash_pngSize);
    auto picture = std::make_unique<juce::DrawableImage>();
    picture->setImage (image);
    artwork = std::move (picture);

    setSize (512, 260);
}

AboutBox::~AboutBox() = default;

juce::String AboutBox::makeVersionText (const juce::String& version, const juce::String& displayName)
{
    return displayName.isEmpty() ? version : version + " (" + displayName + ")";
}

void AboutBox::paint (juce::Graphics& g)
{
    // The target runs from -15 to 536 across and from -18 to 280 down, past the 512 x 260 box on
    // each side; what falls outside is clipped.
    if (artwork != nullptr)
        artwork->drawWithin (g, { -15.0f, -18.0f, 551.0f, 298.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void AboutBox::resized()
{
    const int w = getWidth(), h = getHeight();
    // Each factor places a control's centre and the subtraction is half its width: at 512 wide,
    // 0.7559 * 512 rounds to 387, so this label spans 312 to 462.
    lblAppVersion.setBounds (juce::roundToInt (0.7559 * w) - 75, 64, 150, 24);
    lblMaker.setBounds (juce::roundToInt (0.498 * w) - 137, h - 42, 274, 24);
    webLink.setBounds (juce::roundToInt (0.7578 * w) - 100, 144, 200, 24);
}

void AboutBox::show (const juce::String& version)
{
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    AboutBox box (version);
    KVModalDialogWindow::runModally (box, "About", nullptr, 0);
}
