/*
 * Builds the options window, runs it modally and carries out its closing steps. showOptionsDialog
 * creates the dialog on the stack, picks the first page and blocks in the modal loop; clicks on
 * the icon strip reach buttonClicked, which hands the button's index to showPage. One page index
 * ties together the button table, the icon drawings, the button array and the tabs, so all four
 * have to keep the same order. The destructor does real work: it takes the pages down in a fixed
 * order, stores the audio device state and then sends the messages that follow a change of
 * options.
 */
#include "options/OptionsDialog.h"

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "options/OptionsAudio.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsDisplay.h"
#include "options/OptionsExtensions.h"
#include "options/OptionsGeneral.h"
#include "options/OptionsLocations.h"
#include "options/OptionsMIDIMappings.h"
#include "options/OptionsOSC.h"
#include "options/OptionsRecording.h"
#include "options/OptionsMidiPortManager.h"
#include "options/OptionsPageLook.h"
#include "options/OptionsScripting.h"
#include "options/OptionsSetlist.h"
#include "options/OptionsTapTempo.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/UIToolkitServices.h"

namespace
{
// Shared by showOptionsDialog and isOptionsWindowOpen without a lock, so both belong on the
// message thread.
bool optionsWindowOpen = false;

// Distance between the left edges of neighbouring buttons: a button is 64 wide, which leaves a gap
// of 4.
constexpr int buttonPitch = 68;
constexpr int stripHeight = 56;
constexpr int viewportHeight = 64;

struct ButtonInfo
{
    const char* name;
    const char* text;
    const char* tooltip;
};

// Indexed by page, with Audio already at its final index 2. The size comes from numPages, so a
// forgotten row would still compile and leave null pointers for its button.
const ButtonInfo buttonInfos[OptionsDialog::numPages]
{
    { "btnGeneral", "General", "General options" },
    { "btnDisplay", "Display", "Display options" },
    { "btnAudioMidi", "Audio I/O", "Audio options" },
    { "btnGlobalMIDI", "Global MIDI", "Global MIDI Mappings" },
    { "btnSetlist", "Setlist", "Setlist/Song options" },
    { "btnRecording", "Recording", "Recording options" },
    { "btnMidiPorts", "MIDI Ports", "MIDI Ports options" },
    { "btnOSC", "OSC", "OSC options" },
    { "btnScripting", "Scripting", "Scripting options" },
    { "btnExtensions", "Extensions", "Extensions" },
    { "btnLocations", "Locations", "Locations" },
    { "btnTapTempo", "Tap Tempo", "Tap Tempo algorithms" },
};

// The page icons: simple line drawings of our own on a 24 x 24 grid.
juce::Path makeIconPath (int page)
{
    juce::Path p;

    switch (page)
    {
        case 0:  // a cog
        {
            // Eight teeth between radius 7 and 10.5. The hole is a second outline; a point inside
            // it lies within two outlines, which even-odd filling leaves empty.
            p.addStar ({ 12.0f, 12.0f }, 8, 7.0f, 10.5f);
            juce::Path hole;
            hole.addEllipse (8.5f, 8.5f, 7.0f, 7.0f);
            p.addPath (hole);
            p.setUsingNonZeroWinding (false);
            break;
        }
        case 1:  // a screen on a foot
            p.addRoundedRectangle (2.0f, 3.0f, 20.0f, 13.0f, 1.5f);
            p.addRectangle (10.0f, 16.0f, 4.0f, 3.0f);
            p.addRectangle (6.0f, 19.0f, 12.0f, 2.0f);
            break;
        case 2:  // a loudspeaker
            p.startNewSubPath (3.0f, 9.0f);
            p.lineTo (8.0f, 9.0f); p.lineTo (14.0f, 3.0f); p.lineTo (14.0f, 21.0f);
            p.lineTo (8.0f, 15.0f); p.lineTo (3.0f, 15.0f); p.closeSubPath();
            p.addRectangle (17.0f, 8.0f, 2.0f, 8.0f);
            p.addRectangle (20.5f, 5.0f, 2.0f, 14.0f);
            break;
        case 3:  // a round five-pin socket
        case 6:
            p.addEllipse (2.0f, 2.0f, 20.0f, 20.0f);
            // The pins sit on a circle of radius 6, 67.5 degrees apart. As y grows downwards, i =
            // 0 (135 degrees) is at the lower left, i = 2 (270) at the top and i = 4 (405, the
            // same as 45) at the lower right, so the wide gap faces down.
            for (int i = 0; i < 5; ++i)
            {
                const float a = juce::MathConstants<float>::pi * (0.75f + 0.375f * (float) i);
                p.addEllipse (12.0f + 6.0f * std::cos (a) - 1.5f, 12.0f + 6.0f * std::sin (a) - 1.5f, 3.0f, 3.0f);
            }
            // Page 6 shares the socket; under even-odd filling this block cuts a notch into the
            // bottom edge, which tells the two icons apart.
            if (page == 6)
                p.addRectangle (10.0f, 19.0f, 4.0f, 3.0f);
            p.setUsingNonZeroWinding (false);
            break;
        case 4:  // a list
            for (int i = 0; i < 4; ++i)
            {
                p.addEllipse (2.0f, 3.5f + 5.0f * (float) i, 3.0f, 3.0f);
                p.addRectangle (7.0f, 4.0f + 5.0f * (float) i, 15.0f, 2.0f);
            }
            break;
        case 5:  // a record dot in a ring
            // Nested circles of radius 10, 8 and 5: even-odd filling paints the ring from 10 to 8,
            // leaves 8 to 5 empty and paints the dot.
            p.addEllipse (2.0f, 2.0f, 20.0f, 20.0f);
            p.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
            p.addEllipse (7.0f, 7.0f, 10.0f, 10.0f);
            p.setUsingNonZeroWinding (false);
            break;
        case 7:  // waves leaving a point
            p.addEllipse (2.0f, 17.0f, 5.0f, 5.0f);
            for (int i = 0; i < 3; ++i)
            {
                // Radii 8, 13 and 18 around the centre of the dot (4.5, 19.5). JUCE measures arc
                // angles clockwise from the top, so each quarter turn runs from straight up to the
                // right.
                const float r = 8.0f + 5.0f * (float) i;
                juce::Path arc;
                arc.addCentredArc (4.5f, 19.5f, r, r, 0.0f, 0.0f, juce::MathConstants<float>::halfPi, true);
                // The icon is painted with a fill, so an open line has to become an outline first.
                // JUCE allows source and destination to be the same path here.
                juce::PathStrokeType (2.0f).createStrokedPath (arc, arc);
                p.addPath (arc);
            }
            break;
        case 8:  // braces
        {
            juce::Path s;
            s.startNewSubPath (9.0f, 3.0f); s.quadraticTo (5.0f, 3.0f, 6.0f, 8.0f); s.quadraticTo (6.0f, 12.0f, 3.0f, 12.0f);
            s.quadraticTo (6.0f, 12.0f, 6.0f, 16.0f); s.quadraticTo (5.0f, 21.0f, 9.0f, 21.0f);
            s.startNewSubPath (15.0f, 3.0f); s.quadraticTo (19.0f, 3.0f, 18.0f, 8.0f); s.quadraticTo (18.0f, 12.0f, 21.0f, 12.0f);
            s.quadraticTo (18.0f, 12.0f, 18.0f, 16.0f); s.quadraticTo (19.0f, 21.0f, 15.0f, 21.0f);
            // Strokes s into p. The call replaces the contents of its destination, so nothing may
            // be added to p before it.
            juce::PathStrokeType (2.0f).createStrokedPath (p, s);
            break;
        }
        case 9:  // a puzzle piece
            p.addRectangle (3.0f, 7.0f, 14.0f, 14.0f);
            p.addEllipse (7.0f, 2.0f, 6.0f, 6.0f);
            p.addEllipse (15.0f, 11.0f, 6.0f, 6.0f);
            break;
        case 10: // a folder
            p.startNewSubPath (2.0f, 5.0f);
            p.lineTo (9.0f, 5.0f); p.lineTo (11.0f, 7.0f); p.lineTo (22.0f, 7.0f);
            p.lineTo (22.0f, 20.0f); p.lineTo (2.0f, 20.0f); p.closeSubPath();
            break;
        // Also takes any index without a case of its own; among the twelve pages that is 11.
        default: // a metronome
            p.startNewSubPath (8.0f, 2.0f);
            p.lineTo (16.0f, 2.0f); p.lineTo (20.0f, 22.0f); p.lineTo (4.0f, 22.0f); p.closeSubPath();
            p.addRectangle (6.0f, 17.0f, 12.0f, 1.5f);
            break;
    }

    return p;
}

std::unique_ptr<juce::Drawable> makeIcon (int page)
{
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (makeIconPath (page));
    icon->setFill (juce::Colour (0xffe0e0e0));
    return icon;
}

void sendOnGlobalsBus (const char* message)
{
    // Without a broadcaster the message is silently dropped.
    if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
        broadcaster->sendActionMessage (message);
}
} // namespace

//==============================================================================
const juce::StringArray& OptionsDialog::getTabNames()
{
    // The constructor spells these names out again for the tabs, so renaming a page means changing
    // both places.
    static const juce::StringArray names { "General", "Display", "Audio", "Global MIDI Mappings", "Setlist Control",
                                           "Gig Recording", "MIDI Ports", "OSC", "Scripting", "Extensions",
                                           "Locations", "Tap Tempo" };
    return names;
}

OptionsDialog::OptionsDialog (EngineContext& context, ClosingStepObserver observer)
    : closingStepObserver (std::move (observer))
{
    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);

    const juce::Colour tabColour (0xff323232);
    auto addPage = [&] (const juce::String& tabName, juce::Component* page)
    {
        // The last argument makes the tabbed component own the page, so removing the tab or
        // destroying the component deletes it.
        tabs->addTab (tabName, tabColour, page, true);
    };

    // Added in this order; the Audio page moves to index 2 below.
    addPage ("General", new OptionsGeneral (context));
    addPage ("Display", new OptionsDisplay (context));
    addPage ("Global MIDI Mappings", new OptionsMIDIMappings (context));
    addPage ("Setlist Control", new OptionsSetlist (context));
    addPage ("Gig Recording", new OptionsRecording (context, true));
    addPage ("Audio", new OptionsAudio (context));
    addPage ("MIDI Ports", new OptionsMidiPortManager (context));
    addPage ("OSC", new OptionsOSC (context));
    addPage ("Scripting", new OptionsScripting());
    addPage ("Extensions", new OptionsExtensions());
    addPage ("Locations", new OptionsLocations());
    addPage ("Tap Tempo", new OptionsTapTempo());

    tabs->setCurrentTabIndex (0);

    viewport = std::make_unique<juce::Viewport> ("new viewport");
    addAndMakeVisible (*viewport);
    viewport->setScrollBarsShown (false, true);

    strip = std::make_unique<juce::Component> ("new component");
    strip->setBounds (0, 0, 150, stripHeight);

    // Moving tab 5 to index 2 pushes Global MIDI Mappings, Setlist Control and Gig Recording from
    // 2, 3, 4 to 3, 4, 5. Only from here on do the tab indexes agree with buttonInfos.
    tabs->moveTab (5, audioPageIndex, false);
    tabs->setTabBarDepth (0);

    for (int i = 0; i < numPages; ++i)
    {
        auto* b = buttons.add (new juce::DrawableButton (buttonInfos[i].name, juce::DrawableButton::ImageAboveTextLabel));
        strip->addAndMakeVisible (b);
        b->setTooltip (buttonInfos[i].tooltip);
        b->setButtonText (buttonInfos[i].text);
        auto icon = makeIcon (i);
        // setImages makes its own copy, so the icon may be deleted at the end of this pass.
        b->setImages (icon.get());
        b->addListener (this);
        b->setBounds (5 + buttonPitch * i, 5, 64, 48);
    }

    int count = 0;
    for (auto* child : strip->getChildren())
    {
        if (auto* b = dynamic_cast<juce::DrawableButton*> (child))
        {
            // The radio group makes the other buttons go off when showPage turns one on. A click
            // alone must not toggle a button: the state changes through showPage, in step with the
            // visible page.
            b->setRadioGroupId (1);
            b->setClickingTogglesState (false);
            b->setColour (juce::DrawableButton::backgroundOnColourId, OptionsPageLook::steelBlue);
            ++count;
        }
    }

    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
    // Passing false leaves the strip owned by its unique_ptr; the viewport would otherwise delete
    // it as well.
    viewport->setViewedComponent (strip.get(), false);
    strip->setSize (count * buttonPitch, strip->getHeight());
}

OptionsDialog::~OptionsDialog()
{
    auto reportClosingStep = [this] (const juce::String& step)
    {
        if (closingStepObserver)
            closingStepObserver (step);
    };

    // The Audio page goes first: it hands the device back (or restarts the live one)
    // before the device state is stored.
    tabs->removeTab (audioPageIndex);
    reportClosingStep ("audio page");

    getAppProperties().saveAudioDeviceState();
    reportClosingStep ("audioDeviceState");

    // The remaining eleven pages are deleted here, so whatever a page stores in its destructor is
    // stored before the messages below go out.
    tabs.reset();
    reportClosingStep ("pages");
    // The viewport goes before the strip it shows. The buttons belong to the array and outlive
    // both; the strip merely detaches them.
    viewport.reset();
    strip.reset();

    sendOnGlobalsBus (NotificationNames::rackSpaceSwitched);
    reportClosingStep (NotificationNames::rackSpaceSwitched);

    // The function is tested before it is called because an empty std::function throws. Empty
    // counts as "not global".
    if (auto& isGlobal = OptionsDialogServices::get().isGlobalRackspaceSelected; isGlobal && isGlobal())
    {
        sendOnGlobalsBus (NotificationNames::showGlobalRackSpace);
        reportClosingStep (NotificationNames::showGlobalRackSpace);
    }

    triggerMainWindowAsyncUpdate();
}

juce::DrawableButton* OptionsDialog::getPageButton (int pageIndex) const
{
    return juce::isPositiveAndBelow (pageIndex, numPages) ? buttons[pageIndex] : nullptr;
}

juce::Component* OptionsDialog::getPage (int pageIndex) const
{
    return juce::isPositiveAndBelow (pageIndex, numPages) ? tabs->getTabContentComponent (pageIndex) : nullptr;
}

// Learning is ended before the index is checked, so an index out of range stops it too. This has
// to come before the tab change, after which the current component is already the new page.
void OptionsDialog::showPage (int pageIndex)
{
    // A learn running on the page being left ends first.
    if (auto* mappings = dynamic_cast<OptionsMIDIMappings*> (tabs->getCurrentContentComponent()))
        mappings->endLearning (true);
    if (auto* setlist = dynamic_cast<OptionsSetlist*> (tabs->getCurrentContentComponent()))
        setlist->endLearning (true);

    if (juce::isPositiveAndBelow (pageIndex, numPages))
    {
        tabs->setCurrentTabIndex (pageIndex);

        auto* button = buttons[pageIndex];
        // Sent quietly: a notification would come back through buttonClicked and run showPage
        // again.
        button->setToggleState (true, juce::dontSendNotification);

        // Only the last two pages scroll the strip, since their buttons lie furthest right: button
        // 10 starts at 5 + 68 * 10 = 685. For lower indexes the scroll position stays as it is.
        if (pageIndex >= 10)
            viewport->setViewPosition (button->getX(), 0);
    }

    // Runs later from the message loop and captures nothing, so it does not matter if the dialog
    // is gone by then.
    juce::MessageManager::callAsync ([] { juce::Component::unfocusAllComponents(); });
}

void OptionsDialog::buttonClicked (juce::Button* button)
{
    // A button of another type casts to null, which is not in the array, so indexOf gives -1 and
    // the click is ignored.
    const int index = buttons.indexOf (dynamic_cast<juce::DrawableButton*> (button));

    if (index >= 0)
        showPage (index);
}

void OptionsDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323232));
    g.setColour (juce::Colour (0x20ffffff));
    g.fillRect (0, 0, getWidth(), 58);
}

void OptionsDialog::resized()
{
    if (viewport != nullptr)
        viewport->setBounds (0, 0, getWidth(), viewportHeight);

    // At the opening height of 675 the pages get 675 - 64 = 611; a window lower than the strip
    // gives them 0 rather than a negative height.
    if (tabs != nullptr)
        tabs->setBounds (0, viewportHeight, getWidth(), juce::jmax (0, getHeight() - viewportHeight));
}

//==============================================================================
bool isOptionsWindowOpen() noexcept
{
    return optionsWindowOpen;
}

// When either check returns early, no dialog is built and the observer is dropped without being
// called.
void showOptionsDialog (EngineContext& context, juce::Component* componentToCentreAround, int pageIndex,
                        OptionsDialog::ClosingStepObserver closingStepObserver)
{
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive; blocking && blocking())
        return;

    if (optionsWindowOpen)
        return;

    // Set before the dialog is built, so a second call arriving from a page's constructor or from
    // the modal loop returns at the check above.
    optionsWindowOpen = true;

    {
        // Lives on the stack: leaving this block runs the destructor, and with it the closing
        // sequence, before the function returns.
        OptionsDialog dialog (context, std::move (closingStepObserver));
        dialog.setSize (dialog.getWidth(), OptionsDialog::openHeight);
        dialog.showPage (pageIndex);
        KVModalDialogWindow::runModally (dialog, "Options", componentToCentreAround, 0);
        optionsWindowOpen = false;
    }
}
