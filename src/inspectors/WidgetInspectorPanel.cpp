/*
 * Keeps the property pages and the mapping column in step with the selected widgets and turns the
 * user's edits into changes of those widgets. A new selection comes in through setSelectedWidgets,
 * which first settles pending edits and running learns and then calls refreshFromSelection to fill
 * the controls. Edits come back through the listener callbacks, which look the widget up afresh by
 * getSingleWidget instead of holding a pointer. An edit of the binding or the caption records its
 * undo step before the widget changes. Parameter learn lives as long as learnListener is set, and
 * the globals bus reports when a learned parameter has to be read.
 */
#include "inspectors/WidgetInspectorPanel.h"

#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "inspectors/BlockChoices.h"
#include "inspectors/WidgetInspectorTabAdvanced.h"
#include "inspectors/WidgetInspectorTabGeneral.h"
#include "inspectors/WidgetInspectorTabMIDI.h"
#include "inspectors/WidgetInspectorTabParameterControl.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/PluginParamListener.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/WiringHost.h"
#include "widgets/RackView.h"
#include "ui/ApplicationUndoManager.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetUndoUsingXmlState.h"

#include <utility>

namespace
{
const juce::Colour headerColour (0x39ffffff);
const juce::Colour separatorColour (0xffc5c3cf);
const juce::Colour dividerColour (0xffc3c3cf);

void setUpLabel (juce::Label& label, juce::Justification justification, juce::Colour background = juce::Colours::transparentBlack)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::backgroundColourId, background);
}

/** The block's processor in the rackspace, or null. */
juce::AudioProcessor* processorOf (RackSpace* rackspace, juce::uint32 nodeId)
{
    // Node id 0 stands for a widget bound to no block, so it is answered without a lookup.
    if (rackspace == nullptr || nodeId == 0)
        return nullptr;

    auto* node = rackspace->getNodeForId (nodeId);
    return node != nullptr ? node->getProcessor() : nullptr;
}

/** Opens the editor of the widget's block, or tells that the widget has none. */
void showPluginEditor (VantorWidget& widget)
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace == nullptr)
        return;

    auto* node = rackspace->getNodeForId (widget.getMappedNodeId());

    // A widget whose block has gone, or has no processor, gets the same message as one that was
    // never mapped.
    if (node != nullptr && node->getProcessor() != nullptr)
    {
        PluginWindow::openPluginWindow (rackspace, node);
        return;
    }

    // The message is posted, so the button click that led here has returned before the dialog
    // appears.
    juce::MessageManager::callAsync ([]
    {
        DialogService::showMessage (DialogService::Icon::warning, "Information", "This widget is not connected to any plugin.");
    });
}
/** The number of steps the undo history can undo now. */
int undoableSteps()
{
    return getApplicationUndoManager()->getUndoDescriptions().size();
}
} // namespace

WidgetInspectorPanel::WidgetInspectorPanel (EngineContext& engineContext)
    : context (engineContext)
{
    setName ("WidgetInspectorPanel");

    setUpLabel (lblProperties, juce::Justification::centred, headerColour);
    setUpLabel (lblMapping, juce::Justification::centred, headerColour);
    setUpLabel (lblPlugin, juce::Justification::centredLeft);
    setUpLabel (lblParameter, juce::Justification::centredLeft);
    setUpLabel (lblProcessor, juce::Justification::centredRight);
    lblProcessor.setTooltip ("Plugin name");

    for (auto* label : { &lblProperties, &lblMapping, &lblPlugin, &lblParameter, &lblProcessor })
        addAndMakeVisible (label);

    btnOpenPlugin.setName ("btnOpenPlugin");
    btnOpenPlugin.setTooltip ("Open the plugin to which this widget is attached");

    cbxPlugin.setTooltip ("List of loaded components");
    cbxPlugin.setEditableText (false);
    cbxPlugin.setJustificationType (juce::Justification::centredLeft);
    cbxPlugin.setTextWhenNothingSelected (BlockChoices::noPluginText);
    cbxPlugin.setTextWhenNoChoicesAvailable ("(no choices)");
    addAndMakeVisible (cbxPlugin);

    addAndMakeVisible (lbParameter);

    edtParameterFilter.setUpAsFilterField ("search param name");
    edtParameterFilter.setText ("!@#$%search param name", false);
    edtParameterFilter.setTooltip ("Search for parameters by partial name. Press ESC to clear.`That parameter has to there, somewhere!");
    addChildComponent (edtParameterFilter);

    btnLearnParam.setName ("btnLearnParam");
    btnLearnParam.setTooltip ("Learn parameter by clicking this button, then on the control in the plugin interface");
    btnLearnParam.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
    btnLearnParam.setToggleState (false, juce::dontSendNotification);
    // Added hidden, like the search field: both appear only when showMappedBlock finds a processor
    // for the selected widget's block.
    addChildComponent (btnLearnParam);

    struct TabButton { juce::TextButton* button; const char* name; const char* tip; };
    const TabButton tabButtons[] = {
        { &btnGeneral, "btnGeneral", "General Properties`Just the basics" },
        { &btnMIDI, "btnMIDI", "Widget MIDI Learn and configuration" },
        { &btnParameterTab, "btnParameterTab", "Adjust widget values and scale curve`Twist those knobs, change those sounds" },
        { &btnAdvanced, "btnAdvanced", "Advanced Options (OSC and KVScript)`Oooh, some of the cool stuff here" },
    };

    int x = 2;
    for (auto& t : tabButtons)
    {
        t.button->setName (t.name);
        t.button->setTooltip (t.tip);
        // The shared radio group makes JUCE switch the other three off when showPage switches one
        // on.
        t.button->setRadioGroupId (9);
        t.button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        t.button->setColour (juce::TextButton::buttonOnColourId, headerColour);
        t.button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        t.button->setBounds (x, 26, 72, 24);
        addAndMakeVisible (t.button);
        // Buttons are 72 wide with a gap of 6, so they start at 2, 80, 158 and 236.
        x += 78;
    }

    tabbedComponent.setName ("tabbedComponent");
    // A depth of 0 hides the tab bar, which leaves the four buttons as the visible way to change
    // pages.
    tabbedComponent.setTabBarDepth (0);
    tabbedComponent.setOutline (0);
    tabbedComponent.setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00ffffff));
    tabGeneral = new WidgetInspectorTabGeneral (*this);
    // The last argument makes the tabbed component delete the page. The pages must be added in the
    // order of the button array in showPage, because the same index is used for both.
    tabbedComponent.addTab ("General", juce::Colour (0x00000000), tabGeneral, true);
    tabMIDI = new WidgetInspectorTabMIDI (*this);
    tabbedComponent.addTab ("MIDI", juce::Colour (0x00000000), tabMIDI, true);
    tabParameterControl = new WidgetInspectorTabParameterControl (*this);
    tabbedComponent.addTab ("Parameter control", juce::Colour (0x00000000), tabParameterControl, true);
    tabAdvanced = new WidgetInspectorTabAdvanced (*this);
    tabbedComponent.addTab ("Advanced (OSC/KV SCript)", juce::Colour (0x00000000), tabAdvanced, true);
    // The caption and handle fields belong to pages but report to this panel, so one set of text
    // callbacks serves them and the search field.
    tabGeneral->getCaptionField().addListener (this);
    tabAdvanced->getHandleField().addListener (this);
    addAndMakeVisible (tabbedComponent);

    cbxPlugin.addListener (this);
    // The true makes the listener hear clicks on the box's inner components as well, such as its
    // text label.
    cbxPlugin.addMouseListener (&pluginBoxMouse, true);
    for (auto* b : { &btnOpenPlugin, &btnLearnParam, &btnGeneral, &btnMIDI, &btnParameterTab, &btnAdvanced })
        b->addListener (this);
    addAndMakeVisible (btnOpenPlugin);
    edtParameterFilter.addListener (this);

    showPage (0);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        // The callbacks capture this, so the destructor has to unsubscribe them. The true tells
        // the refresh that the selection is the same and only its properties changed.
        bus->subscribe (NotificationNames::widgetPropertiesChanged, this, [this] { refreshFromSelection (true); });
        bus->subscribe (NotificationNames::pluginParameterTouched, this, [this] { applyLearnedParameter(); });
    }

    setSize (600, 400);
}

WidgetInspectorPanel::~WidgetInspectorPanel()
{
    // Unsubscribing comes first, so that no notification reaches a panel that is partly taken
    // down.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    cbxPlugin.removeMouseListener (&pluginBoxMouse);
    edtParameterFilter.removeListener (this);
    // The pages still exist here, because the tabbed component that owns them is destroyed only
    // after this body has run.
    tabGeneral->getCaptionField().removeListener (this);
    tabAdvanced->getHandleField().removeListener (this);
    endParameterLearn();
}

//==============================================================================
RackSpace* WidgetInspectorPanel::getEditedRackspace() const
{
    auto* gig = context.findGig();

    if (gig == nullptr)
        return nullptr;

    auto& host = WiringHost::get();
    // The host's function may be unset. The current rackspace is then the one edited.
    const bool global = host.isGlobalRackspaceSelected != nullptr && host.isGlobalRackspaceSelected();
    return global ? static_cast<RackSpace*> (gig->getGlobalRackspace()) : gig->getCurrentRackspace (false);
}

const juce::Array<VantorWidget*>* WidgetInspectorPanel::getSelectedWidgets()
{
    // The list is a member refilled in place, so a pointer returned earlier shows the new contents
    // after the next call. Use it at once and don't keep it.
    liveSelection.clearQuick();

    // Once the view is gone the selection counts as empty, even if some of its widgets still
    // exist.
    if (rackView != nullptr)
        for (auto& w : selection)
            if (w != nullptr)
                liveSelection.add (w.getComponent());

    return liveSelection.isEmpty() ? nullptr : &liveSelection;
}

VantorWidget* WidgetInspectorPanel::getSingleWidget()
{
    auto* widgets = getSelectedWidgets();
    return widgets != nullptr && widgets->size() == 1 ? widgets->getFirst() : nullptr;
}

//==============================================================================
void WidgetInspectorPanel::setSelectedWidgets (RackView* view, const juce::Array<VantorWidget*>* newSelection)
{
    // A handle typed but not confirmed goes to the widget it was typed for.
    tabAdvanced->commitHandle (getSelectedWidgets());
    captionEditWidgetId = 0;

    // The old selection is replaced only now, because the handle above had to be committed to the
    // widgets it was typed for.
    rackView = view;
    selection.clearQuick();

    if (newSelection != nullptr)
        for (auto* w : *newSelection)
            selection.add (w);

    auto* single = getSingleWidget();

    if (learnListener != nullptr)
    {
        // A learn moves on to the newly selected widget, which takes the learned block.
        if (single != nullptr && learnWidget != nullptr)
        {
            // A step is recorded only if the block really changes. When the learn runs on block 5,
            // a widget mapped to 3 gets a step and moves to 5, while one already on 5 gets none.
            if (single->getMappedNodeId() != learnWidget->getMappedNodeId())
                recordBindingUndo (*single);

            single->setMappedNode (learnWidget->getMappedNodeId());
        }
        else
            endParameterLearn();
    }

    // MIDI learn follows the selection too. One selected widget becomes the new target; with none
    // or several the learn stops, but only if its target was a widget, so a learn running for
    // something else goes on.
    if (auto* listener = getMidiControlListener(); listener != nullptr && listener->isLearning())
    {
        if (single != nullptr)
            listener->startLearning (single);
        else if (dynamic_cast<VantorWidget*> (listener->getLearnTarget()) != nullptr)
            toggleMidiLearn();
    }

    // Still set here means the learn moved on. It is started again so that its listener belongs to
    // the new widget, and this must follow setMappedNode above because startParameterLearn reads
    // the block from the widget.
    if (learnListener != nullptr)
        startParameterLearn();

    refreshFromSelection (false);
    resized();
}

void WidgetInspectorPanel::refreshFromSelection (bool propertiesChanged)
{
    // A new selection starts from a cleared column, with the learn button and search field hidden
    // until a block is found. When only properties changed, these controls keep their state.
    if (! propertiesChanged)
    {
        lblProcessor.setText ({}, juce::dontSendNotification);
        btnLearnParam.setVisible (false);
        edtParameterFilter.setVisible (false);
        tabAdvanced->resetGlobalParameter();
        tabParameterControl->enableLoadSwitches();
        tabMIDI->enableFollowHardware();
        tabMIDI->refreshDependentControls();
    }

    // The pages in their order: Advanced, Value, MIDI, General.
    auto* widgets = getSelectedWidgets();
    tabAdvanced->updateFromWidgets (widgets, propertiesChanged);
    tabParameterControl->updateFromWidgets (widgets, propertiesChanged);
    tabMIDI->updateFromWidgets (widgets, propertiesChanged);
    tabGeneral->updateFromWidgets (widgets, propertiesChanged);

    if (widgets == nullptr)
    {
        lbParameter.setWidget (nullptr);
        // The callback comes later and, if the selection is still empty, finds no single widget,
        // so clearing the box changes no mapping.
        cbxPlugin.setSelectedId (0, juce::sendNotificationAsync);
        return;
    }

    auto* last = widgets->getLast();

    if (const auto nodeId = last->getMappedNodeId(); nodeId != 0)
    {
        // This runs before the early return below, because a new selection has just cleared the
        // name and hidden the controls.
        showMappedBlock (nodeId);

        // When the box and the list already show this widget and block, the list is not given its
        // widget again.
        if (cbxPlugin.getSelectedId() == (int) nodeId && lbParameter.getWidget() == last)
            return;

        // Set silently: a notification would run comboBoxChanged as if the user had picked a
        // block, which ends a running learn and refreshes once more.
        cbxPlugin.setSelectedId ((int) nodeId, juce::dontSendNotification);
        lbParameter.setWidget (last);
        return;
    }

    cbxPlugin.setSelectedId (BlockChoices::noPluginId, juce::dontSendNotification);
    lbParameter.setWidget (nullptr);
}

void WidgetInspectorPanel::showMappedBlock (juce::uint32 nodeId)
{
    auto* processor = processorOf (getEditedRackspace(), nodeId);

    // If the block has no processor the name, button and search field stay as the caller left
    // them, which after a new selection is empty and hidden.
    if (processor == nullptr)
        return;

    lblProcessor.setText ("| " + processor->getName(), juce::dontSendNotification);
    btnLearnParam.setVisible (true);
    edtParameterFilter.setVisible (true);
}

void WidgetInspectorPanel::refreshPluginList()
{
    // Read before the box is cleared, since clearing also drops the selected id.
    const int previous = cbxPlugin.getSelectedId();
    cbxPlugin.clear (juce::sendNotificationAsync);

    auto* rackspace = getEditedRackspace();

    for (auto& choice : BlockChoices::make (rackspace))
        cbxPlugin.addItem (choice.name, choice.id);

    if (rackspace != nullptr)
        cbxPlugin.setSelectedId (previous > 0 ? previous : BlockChoices::noPluginId, juce::dontSendNotification);
}

//==============================================================================
void WidgetInspectorPanel::endParameterLearn()
{
    // Resetting the listener is what ends the learn, because isParameterLearnActive tests that
    // pointer. The widget and the button's lit state are cleared with it so that the three agree.
    learnListener.reset();
    learnWidget = nullptr;
    btnLearnParam.setToggleState (false, juce::dontSendNotification);
}

void WidgetInspectorPanel::stopParameterLearn()
{
    endParameterLearn();
}

void WidgetInspectorPanel::startParameterLearn()
{
    // A listener from an earlier start goes first, so a restart never leaves two, and a start
    // without exactly one selected widget leaves none.
    learnListener.reset();

    auto* widget = getSingleWidget();

    if (widget == nullptr)
        return;

    const auto nodeId = widget->getMappedNodeId();
    auto* rackspace = getEditedRackspace();
    auto* processor = processorOf (rackspace, nodeId);

    // The listener is told of the block's parameters on any thread; the block may go
    // while the learn runs, so each reading asks whether it is still there.
    learnListener = std::make_unique<PluginParamListener> (&context, (int) nodeId, processor);
    // The node is looked up on each check and its processor compared with the one asked about, so
    // a block removed or given another processor under the same id fails the check.
    learnListener->setProcessorCheck ([this, nodeId] (juce::AudioProcessor* p) { return processorOf (getEditedRackspace(), nodeId) == p; });
    btnLearnParam.setToggleState (true, juce::dontSendNotification);

    if (processor == nullptr)
        return;

    // The editor is brought forward so that the user can move the control to be learned.
    if (auto* window = PluginWindow::getWindowFor (rackspace, rackspace->getNodeForId (nodeId), 0))
    {
        window->setVisible (true);
        window->toFront (true);
    }

    // Remembered so that setSelectedWidgets can hand this widget's block to the next one selected
    // while the learn runs.
    learnWidget = widget;
}

void WidgetInspectorPanel::applyLearnedParameter()
{
    auto* widget = getSingleWidget();

    // The notification can arrive with no learn running or with the selection changed, and it is
    // then ignored.
    if (learnListener == nullptr || widget == nullptr)
        return;

    const int parameter = learnListener->getLastTouchedParameter();

    // A negative index means there is no touched parameter to bind.
    if (parameter < 0)
        return;

    // Moving one control reports it many times. If the widget is on parameter 12, more moves of 12
    // add no undo step, while a first move of 15 adds one. The learn stays on afterwards, so the
    // last control moved wins.
    if (parameter != widget->getMappedParameter())
        recordBindingUndo (*widget);

    widget->setMappedParameter (parameter);
    lbParameter.selectCurrentParameterRow();
}

MIDIControlListener* WidgetInspectorPanel::getMidiControlListener() const noexcept
{
    return MIDIControlListener::find (context);
}

void WidgetInspectorPanel::toggleMidiLearn()
{
    auto* listener = getMidiControlListener();

    if (listener == nullptr)
        return;

    // Starting needs a selection, and with several widgets the last one learns. With nothing
    // selected, a learn that is off stays off.
    if (listener->isLearning())
    {
        listener->stopLearning();
    }
    else if (auto* widgets = getSelectedWidgets())
    {
        listener->startLearning (widgets->getLast());
    }

    // The state is read from the listener again instead of assumed, so the page shows what really
    // happened.
    tabMIDI->setLearnShown (listener->isLearning());
}

//==============================================================================
void WidgetInspectorPanel::showPage (int page)
{
    // The order matches the order in which the constructor added the tabs: index 2 is the Value
    // page.
    juce::TextButton* buttons[] = { &btnGeneral, &btnMIDI, &btnParameterTab, &btnAdvanced };
    // Out-of-range pages are clamped before the array is indexed: -1 gives 0 and 7 gives 3.
    page = juce::jlimit (0, 3, page);
    buttons[page]->setToggleState (true, juce::dontSendNotification);
    tabbedComponent.setCurrentTabIndex (page);

    // The controls that depend on hardware are brought up to date each time the Value page is
    // chosen.
    if (page == 2)
        tabParameterControl->refreshHardwareDependentControls();
}

void WidgetInspectorPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &cbxPlugin)
        return;

    // A block picked from the list the mouse opened: the performer types a search next.
    const bool pickedWithMouse = std::exchange (pluginBoxMouse.opened, false);

    // A learn listens to the block that was mapped when it started, so it can't outlive a new
    // choice.
    endParameterLearn();
    btnLearnParam.setVisible (false);
    edtParameterFilter.setVisible (false);

    // With none or several selected no widget is changed. The refresh below then sets the box back
    // to what the selection shows.
    if (auto* widget = getSingleWidget())
    {
        const int id = cbxPlugin.getSelectedId();

        if (id <= 0 || id == BlockChoices::noPluginId)
        {
            // Choosing no plug-in for a widget that has neither block nor parameter leaves no
            // empty step in the undo history.
            if (widget->getMappedNodeId() != 0 || widget->getMappedParameter() != -1)
                recordBindingUndo (*widget);

            widget->setMappedNode (0);
            lbParameter.setWidget (widget);
            widget->setMappedParameter (-1);
        }
        else
        {
            // Choosing the block already mapped keeps the parameter. A widget on block 5,
            // parameter 12, stays so when 5 is picked; picking 9 gives block 9 with parameter -1,
            // because an index of the old block means nothing in the new one.
            if ((juce::uint32) id != widget->getMappedNodeId())
            {
                recordBindingUndo (*widget);
                widget->setMappedNode ((juce::uint32) id);
                widget->setMappedParameter (-1);
                lbParameter.setWidget (widget);
            }

            showMappedBlock ((juce::uint32) id);
        }
    }

    // The change is sent on, so the parameter list drops its old filter along with the text.
    edtParameterFilter.setText ({}, true);
    refreshFromSelection (false);

    // Tested after the refresh, which decides whether the search field is visible. Without a
    // usable block it is hidden and must not take the keyboard.
    if (pickedWithMouse && edtParameterFilter.isShowing())
        edtParameterFilter.grabKeyboardFocus();
}

void WidgetInspectorPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnLearnParam)
    {
        // A click doesn't toggle this button by itself. Its lit state is set by starting and
        // ending a learn, so it tells which of the two the click asks for.
        if (btnLearnParam.getToggleState())
            stopParameterLearn();
        else
            startParameterLearn();
    }
    else if (button == &btnOpenPlugin)
    {
        if (auto* widget = getSingleWidget())
            showPluginEditor (*widget);
    }
    else if (button == &btnGeneral)       showPage (0);
    else if (button == &btnMIDI)          showPage (1);
    else if (button == &btnParameterTab)  showPage (2);
    else if (button == &btnAdvanced)      showPage (3);
}

void WidgetInspectorPanel::textEditorTextChanged (juce::TextEditor& editor)
{
    // Pasted widget or block XML never lands in a field.
    if (editor.getText().containsIgnoreCase ("<?xml"))
    {
        editor.undo();
        return;
    }

    if (&editor == &tabGeneral->getCaptionField())
    {
        if (auto* widget = getSingleWidget())
        {
            // The text a refresh puts into the field is the caption already: no edit.
            if (editor.getText() != widget->getCaption()
                && (captionEditWidgetId != widget->id || captionEditUndoCount != undoableSteps()))
            {
                // Recorded before setCaption, so the step holds the old caption. Typing "Gain"
                // with 4 steps in the history records one at "G" and stores the count 5; "a", "i"
                // and "n" find the same widget and count and record nothing. An undo changes the
                // count, so the next letter records a new step.
                WidgetUndoUsingXmlState::record (*widget, WidgetUndoUsingXmlState::restoreCaption);
                captionEditWidgetId = widget->id;
                // Counted after recording, so that the step just made doesn't look like a change
                // of the history at the next letter.
                captionEditUndoCount = undoableSteps();
            }

            widget->setCaption (editor.getText(), true, false);
            widget->binding().updateOSCNameAddress();
        }
    }
    else if (&editor == &tabAdvanced->getHandleField())
    {
        // Typing alone doesn't commit the handle from here. That happens on Return, on loss of
        // focus or when the selection changes.
        tabAdvanced->handleTextChanged();
    }
    else if (&editor == &edtParameterFilter)
    {
        lbParameter.setFilter (editor.getText());
    }
}

void WidgetInspectorPanel::recordBindingUndo (VantorWidget& widget)
{
    // Must be called before the mapping is changed. The callers first check that something will
    // change, so each step stands for a real edit.
    WidgetUndoUsingXmlState::record (widget, WidgetUndoUsingXmlState::restoreBinding);
}

void WidgetInspectorPanel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Ends the run of typing: the next change of the caption records its own undo step.
    if (&editor == &tabGeneral->getCaptionField())
        captionEditWidgetId = 0;

    if (&editor == &tabAdvanced->getHandleField())
        tabAdvanced->commitHandle (getSelectedWidgets());
}

void WidgetInspectorPanel::textEditorFocusLost (juce::TextEditor& editor)
{
    // Leaving a field counts as Return, so a typed handle is committed without the key.
    textEditorReturnKeyPressed (editor);
}

void WidgetInspectorPanel::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    // Escape clears only the search field. The caption and handle fields are left alone here.
    if (&editor == &edtParameterFilter)
        edtParameterFilter.setText ({}, true);
}

//==============================================================================
void WidgetInspectorPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId).darker (0.3f));

    g.setColour (dividerColour);
    g.fillRect (w - 381, -4, 1, h);
    g.setColour (separatorColour);
    // The two lines on the right enclose the parameter list: it starts at 104, just below the
    // first, and ends at h - 30, where the second is drawn.
    g.fillRect (w - 367, 100, 364, 1);
    g.fillRect (0, 52, w - 385, 1);
    g.fillRect (w - 367, h - 30, 364, 1);
}

void WidgetInspectorPanel::resized()
{
    // The mapping column keeps its width and hangs on the right edge, while the pages take what is
    // left. At a width of 600 the pages get 600 - 387 = 213 pixels and the list runs from 231 to
    // 599.
    const int w = getWidth(), h = getHeight();

    lblProperties.setBounds (0, 0, w - 383, 24);
    tabbedComponent.setBounds (0, 56, w - 387, h - 53);
    lblMapping.setBounds (w - 377, 0, 380, 24);
    lblPlugin.setBounds (w - 369, 24, 150, 24);
    btnOpenPlugin.setBounds (w - 67, 28, 66, 18);
    cbxPlugin.setBounds (w - 369, 48, 368, 24);
    lblParameter.setBounds (w - 369, 80, 80, 24);
    lblProcessor.setBounds (w - 287, 80, 284, 24);
    // The height leaves 104 pixels above and 30 below for the search field and learn button. A
    // panel 400 high gives the list 266, so it ends at 370.
    lbParameter.setBounds (w - 369, 104, 368, h - 134);
    edtParameterFilter.setBounds (w - 368, h - 22, 208, 18);
    btnLearnParam.setBounds (w - 104, h - 23, 99, 20);
}
