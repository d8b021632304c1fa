/*
 * Shows and edits the style and colour of one rack panel. setPanel copies the panel's state into
 * the frame and the colour button; clicks go through buttonClicked and styleOf to setStyle, while
 * a picked colour arrives separately in changeListenerCallback. Both ways write straight to the
 * panel and mark its rackspace changed. The panel is held by a SafePointer, so the code asks for
 * it anew at each use and does nothing once it is gone.
 */
#include "widgets/RackUnitInspectorPanel.h"

#include "engine/RackSpace.h"
#include "ui/RackUnitLook.h"
#include "ui/VantorLookAndFeel.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"

namespace
{
constexpr int buttonWidth = 61, buttonHeight = 55;

juce::Font labelFont()   { return juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"); }

/** A texture's picture: a piece of a panel of that style, as the look-and-feel draws it. */
juce::Image previewOf (juce::LookAndFeel& lookAndFeel, int style)
{
    juce::Image image (juce::Image::ARGB, buttonWidth, buttonHeight, true);
    juce::Graphics g (image);

    if (auto* look = dynamic_cast<VantorLookAndFeel*> (&lookAndFeel))
    {
        RackUnitLook panel;
        panel.width = 200;
        panel.height = 120;
        panel.style = style;
        // With the origin shifted, the 61 by 55 picture shows the part from (70, 30) to (131, 85)
        // of the 200 by 120 panel.
        g.setOrigin (-70, -30);   // the middle of a panel, away from its rails
        look->drawRackUnit (g, panel);
    }
    else
    {
        // Another look-and-feel cannot draw the textures, so plain colours tell the styles apart:
        // the hue advances in twelfths, style 3 getting 0.25.
        g.fillAll (juce::Colour::fromHSV ((float) style / 12.0f, 0.3f, 0.5f, 1.0f));
    }

    return image;
}
} // namespace

void RackUnitInspectorPanel::StyleSelectionIndicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x7f));
    g.drawRect (juce::Rectangle<int> (2, 2, getWidth() - 2, getHeight() - 2), 4);
}

RackUnitInspectorPanel::RackUnitInspectorPanel()
{
    setName ("Panel Properties");
    addAndMakeVisible (styleIndicator);

    lblProperties.setFont (labelFont());
    lblProperties.setJustificationType (juce::Justification::centred);
    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    lblStyle.setFont (labelFont());
    lblStyle.setJustificationType (juce::Justification::centredRight);

    for (auto* label : { &lblProperties, &lblStyle })
    {
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (label);
    }

    lblStyle.setBounds (0, 48, 56, 24);

    for (int i = 0; i < 12; ++i)
    {
        // The array index is the style code, which styleOf and getStyleButton rely on. The buttons
        // stand in two rows of six: style 7 is at x = 64 + 72 = 136, y = 104.
        auto& button = styleButtons[(size_t) i];
        button = std::make_unique<juce::ImageButton> ("btnStyle" + juce::String (i + 1));
        button->setButtonText ("new button");
        button->setBounds (64 + 72 * (i % 6), i < 6 ? 32 : 104, buttonWidth, buttonHeight);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    btnFillColor.setButtonText ("Custom Color");
    btnFillColor.selectorOptions = 14;   // editable, with sliders, no alpha
    btnFillColor.setBounds (504, 32, 112, 55);
    btnFillColor.addListener (this);
    btnFillColor.addChangeListener (this);
    addAndMakeVisible (btnFillColor);

    // Needs the buttons made by the loop above, as makePreviews uses them without a null check.
    makePreviews();
    // Behind the buttons, so that the frame, whose bounds enclose a whole button, neither covers
    // it nor takes its clicks.
    styleIndicator.toBack();
    setSize (600, 400);
    styleIndicator.setBounds (getIndicatorBounds (0));
}

RackUnitInspectorPanel::~RackUnitInspectorPanel()
{
    btnFillColor.removeChangeListener (this);
    btnFillColor.removeListener (this);

    for (auto& button : styleButtons)
        button->removeListener (this);
}

juce::Button& RackUnitInspectorPanel::getStyleButton (int style)
{
    if (style == customColourStyle)
        return btnFillColor;

    return *styleButtons[(size_t) (style >= 0 && style < 12 ? style : 0)];
}

juce::Rectangle<int> RackUnitInspectorPanel::getIndicatorBounds (int style)
{
    const auto b = getStyleButton (style).getBounds();
    // Style 0, with its button at (64, 32) and 61 by 55 in size, gives a frame at (59, 27), 69 by
    // 63.
    return { b.getX() - 5, b.getY() - 5, juce::jmax (0, b.getWidth() + 8), juce::jmax (0, b.getHeight() + 8) };
}

int RackUnitInspectorPanel::styleOf (const juce::Button* button) const
{
    if (button == &btnFillColor)
        return customColourStyle;

    for (int i = 0; i < 12; ++i)
        if (styleButtons[(size_t) i].get() == button)
            return i;

    return -1;
}

void RackUnitInspectorPanel::makePreviews()
{
    // Remembered so that setPanel draws the pictures again as long as they were made with a
    // substitute look-and-feel.
    previewsFromLook = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()) != nullptr;

    for (int i = 0; i < 12; ++i)
    {
        const auto image = previewOf (getLookAndFeel(), i);
        styleButtons[(size_t) i]->setImages (false, true, true,
                                             image, 1.0f, juce::Colour(),
                                             image, 1.0f, juce::Colours::white.withAlpha ((juce::uint8) 0x20),
                                             image, 1.0f, juce::Colours::white.withAlpha ((juce::uint8) 0x20));
    }
}

void RackUnitInspectorPanel::lookAndFeelChanged()
{
    makePreviews();
}

void RackUnitInspectorPanel::setPanel (RackUnit* newPanel)
{
    panel = newPanel;

    if (! previewsFromLook)
        makePreviews();

    // With no panel the frame and the colour button keep what they showed last.
    if (newPanel == nullptr)
        return;

    styleIndicator.setBounds (getIndicatorBounds (newPanel->getStyleCode()));
    btnFillColor.colour = juce::Colour (newPanel->getColour());
    btnFillColor.repaint();
}

void RackUnitInspectorPanel::setStyle (int style)
{
    if (auto* p = panel.getComponent())
    {
        p->setStyleCode (style);

        if (auto* owner = p->getRackView().getOwner())
            owner->changed();
    }
}

void RackUnitInspectorPanel::buttonClicked (juce::Button* button)
{
    const int style = styleOf (button);

    if (style < 0)
        return;

    // A click on the colour button gives 1024 here, so the panel turns to the plain fill at once,
    // in the colour it already has.
    setStyle (style);
    juce::Desktop::getInstance().getAnimator().animateComponent (&styleIndicator, getIndicatorBounds (style), 1.0f, 250,
                                                                 false, 0.0, 0.0);
}

void RackUnitInspectorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* p = panel.getComponent();

    if (p == nullptr || source != &btnFillColor)
        return;

    // Only the colour is set, not the style: a textured panel stores it but shows it once its
    // style is 1024. The alpha is forced to 0xff so that the fill stays opaque.
    p->setColour (btnFillColor.colour.withAlpha ((juce::uint8) 0xff).getARGB());

    if (auto* owner = p->getRackView().getOwner())
        owner->changed();
}

void RackUnitInspectorPanel::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colour (0xff303030));
}

void RackUnitInspectorPanel::resized()
{
    lblProperties.setBounds (0, 0, getWidth(), 24);

    if (auto* p = panel.getComponent())
        styleIndicator.setBounds (getIndicatorBounds (p->getStyleCode()));
}
