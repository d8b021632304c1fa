/*
 * Shows a fixed help page: a title, wiring instructions and a link button. The constructor does
 * all the setup and layout, and paint only fills the background behind the transparent labels. The
 * block is passed to the base class and not otherwise used, as there is nothing to edit.
 */
#include "internalplugins/autosampler/AutoSampleRecorderEditor.h"

#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"
#include "ui/VantorLookAndFeel.h"
#include "ui/WebLinks.h"

namespace
{
    void styleLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (24.0f, juce::Font::plain));
        label.setJustificationType (justification);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::textColourId, juce::Colour (0xffe6e6fa));   // light on the dark editor
    }
}

AutoSampleRecorderEditor::AutoSampleRecorderEditor (AutoSampleRecorderProcessor& block)
    : juce::AudioProcessorEditor (block)
{
    styleLabel (title, "No user serviceable parts!", juce::Justification::centredLeft);
    styleLabel (instructions, "Instructions:\n\n"
                              "1. Insert an Auto Sampler Generator block into your rackspace and connect its MIDI output "
                              "to the plugins for which you want to capture audio.\n\n"
                              "2. Connect the audio outputs of those plugins into this Auto Sampler Recorder.",
                juce::Justification::topLeft);

    learnMore.setButtonText ("Learn more...");
    // Tooltip and click both build on helpLinkItems, so the address shown and the page opened stay
    // in step.
    learnMore.setTooltip (WebLinks::makeRedirectorUrl (helpLinkItems()).toString (true));
    learnMore.onClick = [] { openWebLink (helpLinkItems()); };

    // The list is typed as Component pointers so that labels and button fit in one loop.
    for (auto* c : std::initializer_list<juce::Component*> { &title, &instructions, &learnMore })
        addAndMakeVisible (c);

    // Positions are fixed, with no resized() to adapt them. The instructions end at 63 + 208 =
    // 271, just above the button at 282, so longer text needs both moved.
    title.setBounds (24, 16, 296, 24);
    instructions.setBounds (24, 63, 552, 208);
    learnMore.setBounds (12, 282, 128, 24);
    setSize (600, 400);
}

AutoSampleRecorderEditor::~AutoSampleRecorderEditor() = default;

juce::StringArray AutoSampleRecorderEditor::helpLinkItems()
{
    return { "cmd=goto", "location=autosampler" };
}

void AutoSampleRecorderEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::lightgrey);
}
