/*
 * Builds the strip's four buttons from one table, each with its place, its joined edge and either
 * a caption or a drawn icon, and binds them to a command when a command manager is given. A click
 * then travels from the button to the manager, not through the strip. The strip owns the buttons
 * and listens to them from construction until its destructor runs.
 */
#include "pluginwindows/WiringViewButtonPanel.h"

namespace
{
    /** The buttons' 32 x 32 icons: a white bar across the middle, crossed by an
        upright one of the same size for the plus. */
    std::unique_ptr<juce::Drawable> makeZoomIcon (bool plus)
    {
        juce::Path path;
        // Points of empty sub-paths still count in the path's bounds. Without these two the minus
        // would measure 24 x 4.5 and the plus 24 x 24, so scaling to the bounds would treat them
        // differently.
        path.startNewSubPath (0.0f, 0.0f);    // the icon's whole square, drawn nowhere
        path.startNewSubPath (32.0f, 32.0f);
        path.addRectangle (4.0f, 13.75f, 24.0f, 4.5f);
        if (plus)
            path.addRectangle (13.75f, 4.0f, 4.5f, 24.0f);

        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath (path);
        icon->setFill (juce::Colours::white);
        return icon;
    }
}

WiringViewButtonPanel::WiringViewButtonPanel (juce::ApplicationCommandManager* commands)
{
    struct Spec
    {
        const char* name; const char* text; int icon;   // 0 none, 1 minus, 2 plus
        juce::Rectangle<int> bounds; int edge; const char* tooltip; int command;
    };

    // The row order is the index order of getButton(), and the loop below reads one row per
    // element of the buttons array, so both must keep the same length.
    const Spec specs[] = {
        { "btnFitBlocks",    "Auto Fit",  0, { 4, 8, 72, 24 },   juce::Button::ConnectedOnRight, "Fit blocks to current view", fitBlocksCommand },
        { "btnZoomToSeeAll", "Auto Zoom", 0, { 72, 8, 88, 24 },  juce::Button::ConnectedOnLeft,  "Zoom to see all blocks",     zoomToSeeAllCommand },
        { "btnZoomOut",      "",          1, { 168, 8, 24, 24 }, juce::Button::ConnectedOnRight, "Zoom Out",                   zoomOutCommand },
        { "btnZoomIn",       "",          2, { 192, 8, 24, 24 }, juce::Button::ConnectedOnLeft,  "Zoom In",                    zoomInCommand },
    };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto& s = specs[i];
        auto button = std::make_unique<KVButton> (s.name);
        button->setButtonText (s.text);
        if (s.icon != 0)
            button->setImage (makeZoomIcon (s.icon == 2).release());
        button->setBounds (s.bounds);
        button->setConnectedEdges (s.edge);
        button->setTooltip (s.tooltip);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff477677));
        button->addListener (this);

        // With automatic tooltips: once the command is known its description and keys
        // replace the text set above.
        if (commands != nullptr)
            button->setCommandToTrigger (commands, s.command, true);

        addAndMakeVisible (*button);
        buttons[i] = std::move (button);
    }

    setSize (stripWidth, stripHeight);
}

WiringViewButtonPanel::~WiringViewButtonPanel()
{
    // The buttons are members and still exist here; they are destroyed after this body ends.
    for (auto& b : buttons)
        b->removeListener (this);
}

void WiringViewButtonPanel::paint (juce::Graphics& g)
{
    const auto base = juce::Colour (0xff555555);
    const auto area = getLocalBounds().toFloat();
    g.setColour (base.darker (0.75f));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (base.darker (0.4f));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);
}
