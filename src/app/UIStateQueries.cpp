/*
 * Answers questions about what the main window is showing, dismisses modal components, and works
 * out where a widget's picture starts inside its bounds. The three view queries combine the
 * setlist flag with the right pane's tab, so at most one of them is true at a time, and without a
 * main panel none is. The modal functions walk the same set of active modal components but pass
 * over different types. getWidgetImageOffset finds an image size for the widget's type and leaves
 * the centring to getFittedImageOffset where there is a picture to fit.
 */
#include "app/UIStateQueries.h"

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "engine/EngineContext.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "options/OptionsDialog.h"
#include "ui/WidgetLook.h"
#include "ui/WidgetStyleCatalogue.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorSlider.h"

namespace
{
bool isLabelEditor (const juce::Component& c)   { return dynamic_cast<const juce::Label*> (&c) != nullptr; }
bool isCallOutBox (const juce::Component& c)    { return dynamic_cast<const juce::CallOutBox*> (&c) != nullptr; }

// The setlist view shows exactly while setlist mode is on: the flag is the one truth.
bool isSetlistViewVisible (MainPanel& panel)
{
    return panel.getContext().isSetlistMode();
}
} // namespace

bool isWiringViewShowing()
{
    auto* panel = getMainPanel();
    // Setlist mode wins over the tab: with tab 1 selected the answer is still false while the mode
    // is on.
    return panel != nullptr && ! isSetlistViewVisible (*panel) && panel->getRightPaneTab() == 1;
}

bool isPanelViewShowing()
{
    auto* panel = getMainPanel();
    return panel != nullptr && ! isSetlistViewVisible (*panel) && panel->getRightPaneTab() == 0;
}

bool isSetlistViewShowing()
{
    auto* panel = getMainPanel();
    return panel != nullptr && isSetlistViewVisible (*panel);
}

bool isBlockingModalComponentActive()
{
    bool blocking = false;
    forEachActiveModalComponent ([&] (juce::Component& c)
                                 {
                                     // A label being edited and a call-out box can be modal too,
                                     // but neither counts as blocking.
                                     if (! isLabelEditor (c) && ! isCallOutBox (c))
                                         blocking = true;
                                 });
    return blocking;
}

void dismissModalComponents()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    // The modal stack belongs to the message thread: walk it there.
    if (! mm->isThisTheMessageThread())
    {
        // A caller on another thread gets control back before anything has been dismissed.
        juce::MessageManager::callAsync ([] { dismissModalComponents(); });
        return;
    }

    forEachActiveModalComponent ([] (juce::Component& c)
                                 {
                                     // Only label editors are spared here; call-out boxes are
                                     // dismissed, although they don't count as blocking.
                                     if (isLabelEditor (c))
                                         return;

                                     // Leaving the modal state changes the set being walked, so it
                                     // is posted for later. The component may be deleted before
                                     // then, hence the safe pointer.
                                     juce::Component::SafePointer<juce::Component> safe (&c);
                                     juce::MessageManager::callAsync ([safe]
                                                                      {
                                                                          if (auto* component = safe.getComponent())
                                                                          {
                                                                              component->exitModalState (0);
                                                                              // Ending the modal state can delete the component,
                                                                              // so the pointer is asked again.
                                                                              if (auto* stillThere = safe.getComponent())
                                                                                  stillThere->setVisible (false);
                                                                          }
                                                                      });
                                 });
}

bool isOptionsDialogShowing()
{
    bool answer = false;
    forEachActiveModalComponent ([&] (juce::Component& c)
                                 {
                                     if (auto* window = dynamic_cast<juce::DialogWindow*> (&c))
                                         answer = dynamic_cast<OptionsDialog*> (window->getContentComponent()) != nullptr;
                                 });
    return answer;
}

//==============================================================================
juce::Point<int> getFittedImageOffset (int width, int height, int imageWidth, int imageHeight)
{
    // The two widths are divisors below, and a positive image height keeps e above zero for the
    // last division.
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0)
        return {};

    const double e = (double) imageHeight / (double) imageWidth;

    // A 200 x 100 image in a 100 x 100 area has e = 0.5, is 50 high and starts at (0, 25). A 100 x
    // 200 image has e = 2 and starts at (25, 0).
    if (e <= (double) height / (double) width)
        return { 0, (height - juce::roundToInt (width * e)) / 2 };

    return { (width - juce::roundToInt (height / e)) / 2, 0 };
}

juce::Point<int> getWidgetImageOffset (const juce::Component& widget)
{
    auto* asWidget = dynamic_cast<const VantorWidget*> (&widget);
    const int width = widget.getWidth();
    // A visible caption takes its height from the area the image is fitted into.
    const int height = widget.getHeight() - (asWidget != nullptr && asWidget->isCaptionShown() ? asWidget->getCaptionHeight() : 0);

    if (auto* button = dynamic_cast<const VantorButton*> (&widget))
    {
        const auto& image = button->getCurrentImage();
        return image.isValid() ? getFittedImageOffset (width, height, image.getWidth(), image.getHeight())
                               : juce::Point<int>();
    }

    if (auto* knob = dynamic_cast<const VantorKnob*> (&widget))
    {
        const int style = knob->getStyleIndex();
        if (style >= 10 && style <= 12)
            return {};   // drawbars fill the widget's width

        // A vertical film strip of frames one above the other; its size is the
        // catalogue's, known without making the strip.
        const auto& records = WidgetStyleCatalogue::getKnobRecords();
        if (! juce::isPositiveAndBelow (style, (int) records.size()))
            return {};

        const int w = records[(size_t) style].width, h = records[(size_t) style].height;
        // Frames are taken as square: a strip 64 wide and 6400 high has 100 frames of 64 x 64. A
        // strip lower than its width gives 0, which must not reach the division below.
        const int frames = w > 0 ? h / w : 0;
        if (frames <= 0)
            return {};

        return getFittedImageOffset (width, height, w, h / frames);
    }

    if (auto* slider = dynamic_cast<const VantorSlider*> (&widget))
    {
        if (WidgetLook::isVerticalSliderStyle (slider->getStyleIndex()))
            return { width / 2 - 20, 0 };
        return { 0, height / 2 - 40 };
    }

    // Marks a widget of another type; no branch above gives this pair.
    return { -1, -1 };
}
