/*
 * Styles the tab bar through a look and feel of its own and keeps two header components, owned
 * elsewhere, in step with the selected tab.
 */
#include "internalplugins/streamingplayer/editor/ComponentTab.h"

#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"

class ComponentTab::TabBarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    int getTabButtonBestWidth (juce::TabBarButton&, int) override   { return 150; }

    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff202020));
    }

    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool) override
    {
        auto& bar = button.getTabbedButtonBar();
        int index = -1;

        // The button doesn't carry its index, so it is searched for in the bar; the index picks
        // the colour.
        for (int i = bar.getNumTabs(); --i >= 0;)
            if (bar.getTabButton (i) == &button)
            {
                index = i;
                break;
            }

        const auto colour = juce::Colour (index == 0 ? 0xffff0000 : 0xff0071bc);
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x7f), 0.0f, 0.0f, colour.withAlpha ((juce::uint8) 0), 55.0f, 150.0f, false));
        g.fillRect (g.getClipBounds());
        g.setColour (colour);
        g.fillRect (0, 0, button.getWidth(), 2);
        // The text is white on the selected tab and grey on the others.
        g.setColour (juce::Colour (button.getToggleState() ? 0xffffffff : 0xff818181));
        g.setFont (StreamingLabelLookAndFeel::font (12.0f, true));
        g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
    }
};

ComponentTab::ComponentTab (StreamingAudioFilePlayerProcessor&, juce::Component& trackHeader, juce::Component& markerHeader)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), trackListHeader (trackHeader), markerListHeader (markerHeader)
{
    barLook = std::make_unique<TabBarLookAndFeel>();
    setTabBarDepth (30);
    setOutline (0);
    setIndent (0);
    getTabbedButtonBar().setLookAndFeel (barLook.get());
}

ComponentTab::~ComponentTab()
{
    // The bar belongs to the base class and outlives barLook, a member of this class, so it must
    // let go of the look first.
    getTabbedButtonBar().setLookAndFeel (nullptr);
}

void ComponentTab::currentTabChanged (int index, const juce::String&)
{
    // Exactly one header is visible. Any index but 1, including -1 for no tab, shows the track
    // list's.
    trackListHeader.setVisible (index != 1);
    markerListHeader.setVisible (index == 1);
}
