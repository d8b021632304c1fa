#pragma once

#include "ui/DefaultLookAndFeel.h"
#include "ui/WidgetLookSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*
    Stand-ins for the panel widgets until the widget family draws through the
    look-and-feel itself: components that answer WidgetLookSource with a look the test
    sets, holding a JUCE slider or image button as a widget does.
*/
namespace kvtest
{

/** The look-and-feel that owns this process's widget style catalogue, made on first
    use and deleted when JUCE shuts down. Every call installs it as JUCE's default, so a
    test that calls it starts from the application's state whatever an earlier test left
    installed. Call it before a test makes a DefaultLookAndFeel of its own (which then
    gets empty tables). */
inline DefaultLookAndFeel& catalogueLookAndFeel()
{
    struct Holder : public juce::DeletedAtShutdown
    {
        Holder()    { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
        ~Holder() override
        {
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }
        DefaultLookAndFeel lookAndFeel;
    };

    static Holder* holder = new Holder();
    jassert (DefaultLookAndFeel::getCatalogueOwner() == &holder->lookAndFeel);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != &holder->lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (&holder->lookAndFeel);
    return holder->lookAndFeel;
}

/** Draws into a new transparent image of that size. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                           juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    if (! background.isTransparent())
        g.fillAll (background);
    draw (g);
    return image;
}

/** A widget as the look-and-feel sees it: the test sets its look; size from bounds. */
class FakeWidget : public juce::Component, public WidgetLookSource
{
public:
    explicit FakeWidget (WidgetLook::Kind kind = WidgetLook::knob)   { look.kind = kind; }

    WidgetLook getWidgetLook() const override
    {
        auto result = look;
        result.width = getWidth();
        result.height = getHeight();
        return result;
    }

    void paint (juce::Graphics& g) override
    {
        if (auto* lf = dynamic_cast<DefaultLookAndFeel*> (&getLookAndFeel()))
        {
            lf->drawWidgetFrame (g, getWidgetLook());
            if (look.kind == WidgetLook::label || look.kind == WidgetLook::shape)
                lf->drawWidgetStatusMarks (g, getWidgetLook());
        }
    }

    WidgetLook look;
};

/** A knob or slider widget with its JUCE slider (range 0..1) filling it. */
class FakeSliderWidget : public FakeWidget
{
public:
    FakeSliderWidget (WidgetLook::Kind kind, int style)
        : FakeWidget (kind)
    {
        look.styleIndex = style;
        if (kind == WidgetLook::knob)
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        else
            slider.setSliderStyle (WidgetLook::isVerticalSliderStyle (style) ? juce::Slider::LinearVertical
                                                                              : juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 1.0);
        addAndMakeVisible (slider);
    }

    void resized() override   { slider.setBounds (getLocalBounds()); }

    juce::Slider slider;
};

/** A button widget with its JUCE image button showing the style's pictures. */
class FakeButtonWidget : public FakeWidget
{
public:
    FakeButtonWidget (DefaultLookAndFeel& lf, int style)
        : FakeWidget (WidgetLook::button)
    {
        look.styleIndex = style;
        if (juce::isPositiveAndBelow (style, lf.buttonImages.size()))
        {
            const auto& images = lf.buttonImages.getReference (style);
            button.setImages (false, true, true, images.off, 1.0f, {}, images.off, 1.0f, {}, images.on, 1.0f, {});
        }
        button.setClickingTogglesState (true);
        addAndMakeVisible (button);
    }

    void resized() override   { button.setBounds (getLocalBounds()); }

    juce::ImageButton button;
};

} // namespace kvtest
