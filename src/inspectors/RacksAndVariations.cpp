/*
 * Builds the pane, lays it out for narrow and normal widths, and turns button clicks into modal
 * popup menus whose results go to RackspaceListCommands or the gig. The global view is switched by
 * messages: the toggle button flips its state and broadcasts the view it wants, and the subscribed
 * handlers then change the title, buttons, cover label and layout, so a request sent from
 * elsewhere takes the same path. The toggle state has to be set before resized() runs, because the
 * layout reads it.
 */
#include "inspectors/RacksAndVariations.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/PredictiveLoadingProgress.h"
#include "inspectors/RackspaceListCommands.h"
#include "ui/CommandMenuItem.h"
#include "ui/PaneIcons.h"

namespace
{
// Icons of our own, drawn on a 32 x 32 grid.
const char* const globeSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><g fill=\"none\" stroke=\"#e0e0e0\" stroke-width=\"2\">"
    "<circle cx=\"16\" cy=\"16\" r=\"12\"/><ellipse cx=\"16\" cy=\"16\" rx=\"5\" ry=\"12\"/>"
    "<line x1=\"4\" y1=\"16\" x2=\"28\" y2=\"16\"/><path d=\"M7 9 H25 M7 23 H25\"/></g></svg>";
// Both arms are 4 units thick and run from 6 to 26, centred on 16; the minus below repeats the
// horizontal arm, so the two icons line up side by side. The invisible rectangle covers the whole
// 32 x 32 grid, so the drawing extends over the grid and not just the visible shape.
const char* const plusSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/>"
    "<path d=\"M14 6 H18 V14 H26 V18 H18 V26 H14 V18 H6 V14 H14 Z\" fill=\"#e0e0e0\"/></svg>";
const char* const minusSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/>"
    "<rect x=\"6\" y=\"14\" width=\"20\" height=\"4\" fill=\"#e0e0e0\"/></svg>";

void setUpButton (KVButton& button, const char* tooltip, int connectedEdges, const char* svg)
{
    // A JUCE button starts out showing its name as text; clearing it leaves the icon alone.
    button.setButtonText ({});
    button.setTooltip (tooltip);
    button.setConnectedEdges (connectedEdges);
    // release() gives up the drawable, so nothing here deletes it and the button has to take it
    // over. The globe button differs: a DrawableButton copies the image it is given.
    button.setImage (PaneIcons::fromSvg (svg).release());
    button.imageSizeReduction = 2;
}
} // namespace

const juce::Colour RacksAndVariations::globalRackspaceAccentColour (0xff8a5a18);

RacksAndVariations::RacksAndVariations (EngineContext& engineContext)
    : context (engineContext),
      statusBar (juce::Colour (0xff006400), juce::Colour (0xff8b0000), juce::Colour (0xfff5f5f5))
{
    setName ("racksAndVariations");

    lblRackspaces.setFont (juce::Font (12.0f, juce::Font::bold));
    lblRackspaces.setJustificationType (juce::Justification::centredLeft);
    lblRackspaces.setEditable (false, false, false);
    lblRackspaces.setColour (juce::Label::backgroundColourId, juce::Colour (0x00ffffff));
    lblRackspaces.setColour (juce::Label::textColourId, juce::Colour (0x64ffffff));
    lblRackspaces.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    lblRackspaces.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (lblRackspaces);

    tree.setName ("pnlRackSpaces");
    addAndMakeVisible (tree);

    btnShowGlobalRackspace.setTooltip ("Show/Hide Global Rackspace");
    if (auto icon = PaneIcons::fromSvg (globeSvg))
        btnShowGlobalRackspace.setImages (icon.get());
    btnShowGlobalRackspace.setColour (juce::TextButton::buttonOnColourId, globalRackspaceAccentColour);
    // The click handler flips the state itself. If JUCE also flipped it on a click,
    // toggleGlobalRackspaceView() would read the new state and turn it straight back.
    btnShowGlobalRackspace.setClickingTogglesState (false);
    btnShowGlobalRackspace.setBounds (4, 2, 24, 24);
    btnShowGlobalRackspace.addListener (this);
    addAndMakeVisible (btnShowGlobalRackspace);

    setUpButton (btnAddRackSpace, "Add", juce::Button::ConnectedOnRight, plusSvg);
    setUpButton (btnMore, "More...", juce::Button::ConnectedOnLeft, PaneIcons::moreSvg);
    setUpButton (btnDeleteRackSpace, "Delete", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, minusSvg);

    for (auto* b : { &btnAddRackSpace, &btnMore, &btnDeleteRackSpace })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    lblGlobalRackspace.setFont (juce::Font (15.0f, juce::Font::plain));
    lblGlobalRackspace.setJustificationType (juce::Justification::centred);
    lblGlobalRackspace.setColour (juce::Label::backgroundColourId, globalRackspaceAccentColour);
    lblGlobalRackspace.setColour (juce::Label::textColourId, globalRackspaceAccentColour.brighter (0.4f));
    lblGlobalRackspace.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    lblGlobalRackspace.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    // Starts hidden. It is added after the tree and laid over the tree's area, so while visible
    // its solid fill covers the rows.
    addChildComponent (lblGlobalRackspace);

    statusBar.setName ("statusBar");
    statusBar.setTooltip ("Predictive loading status");
    addChildComponent (statusBar);

    setPredictiveLoadingProgress (1.0);
    // Decides the bar's visibility before setSize() triggers the first layout, so that layout
    // already takes the bar's strip off the tree when it is shown.
    updatePredictiveLoadingStatus (true);
    setSize (300, 400);
    subscribeToGlobalMessages();
}

RacksAndVariations::~RacksAndVariations()
{
    // The subscribed handlers hold a raw this, and the progress reports use the pane and its
    // status bar, so both ties are cut here, before the members are destroyed.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    PredictiveLoadingProgress::stopFollowing (context);
}

void RacksAndVariations::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
}

void RacksAndVariations::resized()
{
    const int w = getWidth(), h = getHeight();

    // Below 105 pixels the buttons are placed from the left, next to the globe button, and the
    // title gets no width. Placed from the right edge at a width of 90, Add would start at 16 and
    // lie over the globe button, which spans 4 to 28.
    if (w < 105)
    {
        lblRackspaces.setBounds (32, 2, 0, 24);
        tree.setBounds (0, 28, 104, h - 28);
        lblGlobalRackspace.setBounds (0, 28, w, h - 28);
        btnAddRackSpace.setBounds (btnShowGlobalRackspace.getRight() + 1, 2, 24, 24);
        btnDeleteRackSpace.setBounds (btnAddRackSpace.getRight() - 1, 2, 24, 24);
        btnMore.setBounds (btnDeleteRackSpace.getRight() - 1, 2, 24, 24);
    }
    else
    {
        // At a width of 300 the title spans 32 to 217, Add 226 to 250, Delete 249 to 273 and More
        // 272 to 296; neighbouring buttons overlap by one pixel so their joined edges meet.
        lblRackspaces.setBounds (32, 2, w - 115, 24);
        tree.setBounds (0, 28, w, h - 28);
        btnAddRackSpace.setBounds (w - 74, 2, 24, 24);
        btnDeleteRackSpace.setBounds (w - 51, 2, 24, 24);
        btnMore.setBounds (w - 28, 2, 24, 24);
        lblGlobalRackspace.setBounds (0, 28, w, h - 28);
    }

    if (statusBar.isVisible())
    {
        // The bar takes its 24 pixels from the bottom of the tree: in a pane 400 high the tree
        // shrinks from 372 to 348 and the bar starts at 376. jmax keeps the height from going
        // negative in a very low pane.
        tree.setSize (tree.getWidth(), juce::jmax (0, tree.getHeight() - statusBarHeight));
        statusBar.setBounds (tree.getX(), tree.getBottom(), tree.getWidth(), statusBarHeight);
    }

    // In the global view the three buttons are hidden, so the title stretches over their place to
    // the right edge: 268 pixels at a width of 300.
    if (btnShowGlobalRackspace.getToggleState())
        lblRackspaces.setSize (w - lblRackspaces.getX(), lblRackspaces.getHeight());
}

void RacksAndVariations::buttonClicked (juce::Button* button)
{
    const bool hasCurrent = context.findGig() != nullptr && context.findGig()->getCurrentRackspaceIndex() >= 0;

    if (button == &btnAddRackSpace)
    {
        juce::PopupMenu menu;
        menu.addItem (addRackspaceItem, "New Rackspace...");
        menu.addItem (addVariationItem, "New Variation...", hasCurrent);
        // Blocks until the menu closes and gives 0 when nothing was chosen. The Add and Delete
        // menus both use the ids 1 and 2, which cannot be confused because each result is tested
        // in its own branch.
        const int result = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&btnAddRackSpace));

        if (result == addRackspaceItem)
            RackspaceListCommands::addNewRackspaceInteractive (context, this);
        else if (result == addVariationItem)
            RackspaceListCommands::addNewVariationInteractive (context, this);
    }
    else if (button == &btnMore)
    {
        showMoreMenu (&btnMore);
    }
    else if (button == &btnDeleteRackSpace)
    {
        juce::PopupMenu menu;
        menu.addItem (deleteRackspaceItem, "Delete Selected Rackspace...", hasCurrent);
        menu.addItem (deleteVariationItem, "Delete Selected Variation...", hasCurrent);
        const int result = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&btnDeleteRackSpace));

        if (result == deleteRackspaceItem)
            RackspaceListCommands::removeRackspaceWithConfirmation (context);
        else if (result == deleteVariationItem)
            RackspaceListCommands::removeVariationWithConfirmation (context);
    }
    else if (button == &btnShowGlobalRackspace)
    {
        toggleGlobalRackspaceView();
    }
}

RackSpace* RacksAndVariations::getMoreMenuTarget() const
{
    auto* g = context.findGig();

    if (g == nullptr)
        return nullptr;

    // The toggle decides first: in the global view the target is the global rackspace, even if the
    // gig also has a current one.
    if (isGlobalViewOn())
        return g->getGlobalRackspace();

    return g->getCurrentRackspace (false);
}

void RacksAndVariations::showMoreMenu (juce::Component* attachTo)
{
    const bool hasTarget = getMoreMenuTarget() != nullptr;
    // Reverting to, and updating in, the saved gig file: for an ordinary rackspace.
    auto* g = context.findGig();
    // Stricter than hasTarget: with the global view on, the widget item can still be chosen while
    // the two gig file items are disabled.
    const bool revertable = g != nullptr && g->getCurrentRackspace (false) != nullptr
                            && ! btnShowGlobalRackspace.getToggleState();
    auto* commands = commandManager;

    juce::PopupMenu menu;
    auto addCommand = [&menu, commands] (int id, const char* text)   { CommandMenuItem::add (menu, commands, id, text); };

    menu.addSectionHeader ("Rackspaces");
    addCommand (0x30046, "New Rackspace...");
    addCommand (0x30054, "Duplicate Selected Rackspace");
    addCommand (0x30047, "Delete Selected Rackspace...");
    addCommand (0x30048, "Rackspace Properties...");
    addCommand (0x30003, "Import Rackspace...");
    addCommand (0x30004, "Export Selected Rackspace...");
    menu.addItem (revertRackspaceItem, "Revert Rackspace to Last Saved Version", revertable);
    menu.addItem (updateRackspaceItem, "Update (save) Rackspace to Gig File", revertable);
    addCommand (0x30049, "Quick Jump to Rackspace/Variation...");
    menu.addSeparator();
    menu.addSectionHeader ("Variations");
    addCommand (0x3004a, "New Variation...");
    addCommand (0x3004b, "Delete Selected Variation...");
    addCommand (0x3004c, "Variation Properties...");
    addCommand (0x3004d, "Reset Song Parts to Variation...");
    menu.addSeparator();
    menu.addSectionHeader ("Widgets");
    menu.addItem (updateInitialValuesItem, "Update Explicit Initial Values", hasTarget);

    auto options = juce::PopupMenu::Options();
    options = attachTo != nullptr ? options.withTargetComponent (attachTo)
                                  : options.withTargetScreenArea (juce::Rectangle<int> {}.withPosition (juce::Desktop::getMousePosition()));
    const int result = menu.showMenu (options);
    btnMore.repaint();
    // The 0 of a dismissed menu and the ids of the command items match none of the cases there, so
    // they pass through without effect.
    performMoreMenuItem (result);
}

void RacksAndVariations::performMoreMenuItem (int itemId)
{
    // Looked up afresh, because the menu ran a modal loop in which the gig may have been replaced.
    auto* g = context.findGig();

    if (g == nullptr)
        return;

    if (itemId == revertRackspaceItem)
    {
        g->restoreRackspaceFromGigFile();
        return;
    }

    if (itemId == updateRackspaceItem)
    {
        g->saveRackspaceIntoGigFile();
        return;
    }

    if (itemId == updateInitialValuesItem)
    {
        auto* target = getMoreMenuTarget();

        if (target == nullptr || target->getPanelView() == nullptr)
            return;

        // The present value of each widget that is set again at gig load becomes the
        // value every variation holds for it.
        target->getPanelView()->visitWidgets ([target] (PanelWidget* widget)
        {
            // Widgets without updateOnLoadGig are left alone. With a marked widget at 0.7 and
            // three variations, all three hold 0.7 afterwards, whatever each held before.
            if (widget->updateOnLoadGig)
                for (int i = 0; i < target->variations().getNumVariations(); ++i)
                    target->variations().getVariation (i)->setWidgetValue (widget, widget->getValue(), false);

            return false;
        });
        target->changed();
    }
}

//==============================================================================
void RacksAndVariations::toggleGlobalRackspaceView()
{
    const bool on = ! btnShowGlobalRackspace.getToggleState();
    // Set without notifying, so no listener reacts to the button; the work is left to the message
    // handlers. showGlobalRackspaceView() sets the same state again, which changes nothing.
    btnShowGlobalRackspace.setToggleState (on, juce::dontSendNotification);
    context.broadcast (on ? NotificationNames::showGlobalRackSpace : NotificationNames::hideGlobalRackSpace);
}

void RacksAndVariations::subscribeToGlobalMessages()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        bus->subscribe (NotificationNames::rackSpaceSwitched, this, [this] { showGlobalRackspaceView (false); });
        bus->subscribe (NotificationNames::showGlobalRackSpace, this, [this] { showGlobalRackspaceView (true); });
        bus->subscribe (NotificationNames::hideGlobalRackSpace, this, [this] { showGlobalRackspaceView (false); });
    }
}

void RacksAndVariations::showGlobalRackspaceView (bool global)
{
    // Set here as well, because the request may not come from the button. This method sends no
    // message itself, so a handler that calls it cannot start another round.
    btnShowGlobalRackspace.setToggleState (global, juce::dontSendNotification);

    if (auto* g = context.findGig())
        g->globalRackspaceSelected = global;

    for (auto* b : { &btnAddRackSpace, &btnMore, &btnDeleteRackSpace })
        b->setVisible (! global);

    lblRackspaces.setText (global ? "GLOBAL RACKSPACE" : "RACKSPACES", juce::dontSendNotification);
    lblRackspaces.setColour (juce::Label::backgroundColourId, global ? globalRackspaceAccentColour : juce::Colour (0x00ffffff));
    lblGlobalRackspace.setVisible (global);
    resized();
}

//==============================================================================
void RacksAndVariations::updatePredictiveLoadingStatus (bool installCallback)
{
    statusBar.setVisible (context.getBoolOption (OptionKeys::dynamicLoading));

    if (installCallback)
        PredictiveLoadingProgress::follow (context, *this, statusBar);
    else
    {
        // Nothing is followed anew in this case, so the bar is put in its finished state rather
        // than left at the last fraction shown.
        setPredictiveLoadingProgress (1.0);
    }
}

void RacksAndVariations::setPredictiveLoadingProgress (double fraction)
{
    PredictiveLoadingProgress::show (statusBar, fraction);
}
