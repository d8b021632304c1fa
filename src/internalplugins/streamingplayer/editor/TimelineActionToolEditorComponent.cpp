#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"

#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/actions/MarkerActionKinds.h"
#include "ui/EmbeddedFonts.h"
#include "ui/WindowPlacement.h"

TimelineActionToolEditorComponent::TimelineActionToolEditorComponent (Marker& m, Track& t) : marker (m), track (t)
{
    vpActions.setViewedComponent (&listPanel, false);
    vpActions.setScrollBarsShown (true, false);
    btnClose.setButtonText (TRANS ("Save"));
    btnClose.setTooltip (TRANS ("Save actions"));
    btnCancel.setButtonText (TRANS ("Cancel"));
    cbActionList.setTooltip (TRANS ("The list of available actions that can be triggered from timeline markers"));
    cbActionList.setEditableText (false);
    cbActionList.setJustificationType (juce::Justification::centredLeft);
    cbActionList.setTextWhenNothingSelected (TRANS ("(Insert a new action)"));
    cbActionList.setTextWhenNoChoicesAvailable ({});
    cbActionList.setScrollWheelEnabled (false);
    cbViewActions.setTooltip (TRANS ("Jump to an existing action"));
    cbViewActions.setEditableText (false);
    cbViewActions.setJustificationType (juce::Justification::centredLeft);
    cbViewActions.setTextWhenNothingSelected (TRANS ("(Jump to action)"));
    cbViewActions.setTextWhenNoChoicesAvailable ({});

    for (auto* label : { &labelMarkerName, &markerCaption, &trackCaption, &labelTrackName })
    {
        label->setFont (juce::Font (15.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
    }

    labelMarkerName.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* c : { (juce::Component*) &vpActions, (juce::Component*) &pnlHeader, (juce::Component*) &btnClose,
                     (juce::Component*) &cbActionList, (juce::Component*) &labelMarkerName, (juce::Component*) &trackCaption,
                     (juce::Component*) &labelTrackName, (juce::Component*) &markerCaption, (juce::Component*) &btnCancel,
                     (juce::Component*) &cbViewActions })
        addAndMakeVisible (c);

    btnClose.addListener (this);
    btnCancel.addListener (this);
    cbActionList.addListener (this);
    cbViewActions.addListener (this);
    setSize (696, 400);

    if (auto* registry = MarkerActionRegistry::findInstance())
    {
        int id = 1;

        for (auto& [name, layout] : registry->layouts)
        {
            if (name.isNotEmpty())
                cbActionList.addItem (name, id);

            ++id;
        }
    }

    labelMarkerName.setText (marker.name, juce::dontSendNotification);
    labelMarkerName.setTooltip (marker.name);
    const auto path = track.path;
    const auto fileName = path.containsChar ('\\') ? path.fromLastOccurrenceOf ("\\", false, false) : track.getFileName();
    labelTrackName.setText (fileName, juce::dontSendNotification);
    labelTrackName.setTooltip (fileName);

    listPanel.loadActions (marker.actions);

    if (! listPanel.containers.isEmpty())
        vpActions.setViewPosition (listPanel.containers[0]->getPosition());

    listPanel.hasChanges = false;
}

TimelineActionToolEditorComponent::~TimelineActionToolEditorComponent()
{
    listPanel.clearActions();
}

void TimelineActionToolEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));

    // The banner: a round mark and the tool's title, drawn here.
    auto banner = pnlHeader.getBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3a3a), 0.0f, banner.getY(), juce::Colour (0xff1a1a1a), 0.0f, banner.getBottom(), false));
    g.fillRect (banner);
    const auto mark = juce::Rectangle<float> (banner.getX() + 10.0f, banner.getY() + 6.0f, 28.0f, 28.0f);
    g.setColour (juce::Colour (0xffffb420));
    g.drawEllipse (mark, 2.0f);
    g.fillEllipse (mark.reduced (9.0f));
    auto title = EmbeddedFonts::handwriting (26.0f);
    g.setFont (title);
    g.setColour (juce::Colour (0xffd8d8d8));
    g.drawText ("Timeline Actions Tool", banner.withTrimmedLeft (48.0f), juce::Justification::centredLeft, true);
}

void TimelineActionToolEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    vpActions.setBounds (0, 130, w, h - 136);
    pnlHeader.setBounds (0, 4, w, 40);
    btnClose.setBounds (w - 80, 56, 70, 24);
    cbActionList.setBounds (4, 56, 172, 24);
    labelMarkerName.setBounds (64, 88, 200, 24);
    trackCaption.setBounds (304, 88, 88, 24);
    labelTrackName.setBounds (392, 88, w - 408, 24);
    markerCaption.setBounds (8, 88, 56, 24);
    btnCancel.setBounds (w - 159, 56, 70, 24);
    cbViewActions.setBounds (209, 56, 172, 24);
    listPanel.updateSize();
}

void TimelineActionToolEditorComponent::updateJumpList()
{
    cbViewActions.clear (juce::dontSendNotification);

    for (int i = 0; i < listPanel.containers.size(); ++i)
        cbViewActions.addItem (juce::String (i + 1) + ": " + listPanel.containers[i]->actionName, i + 1);
}

void TimelineActionToolEditorComponent::saveToMarker()
{
    MarkerActionSequence fresh;

    for (auto* row : listPanel.containers)
    {
        std::map<juce::String, juce::var> values;

        try
        {
            TimelineActionToolListPanel::readActionValues (row, values);
        }
        catch (const std::out_of_range&)
        {
            continue;
        }

        values["actionEnabled"] = row->toggleEnable.getToggleState();
        fresh.addAction (row->actionName, values);
    }

    {
        const juce::ScopedLock lock (track.getOwner().getModelLock());
        marker.actions.actions.swapWith (fresh.actions);
    }

    listPanel.hasChanges = false;
    track.changeBroadcaster.sendChangeMessage();
}

void TimelineActionToolEditorComponent::buttonClicked (juce::Button* button)
{
    const bool save = button == &btnClose;

    if (save)
        saveToMarker();

    if (onClose)
        onClose (save);
}

void TimelineActionToolEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &cbActionList)
    {
        const auto name = cbActionList.getText();

        if (cbActionList.getSelectedId() != 0 && name.isNotEmpty())
            listPanel.insertAction (name);

        cbActionList.setSelectedId (0, juce::dontSendNotification);
    }
    else if (box == &cbViewActions)
    {
        if (auto* row = listPanel.containers[cbViewActions.getSelectedId() - 1])
            vpActions.setViewPosition (row->getPosition());

        cbViewActions.setSelectedId (0, juce::dontSendNotification);
    }
}

void TimelineActionToolEditorComponent::EditActions (Marker* marker, Track* track)
{
    if (marker == nullptr || track == nullptr)
        return;

    class MyDialog : public juce::DialogWindow
    {
    public:
        MyDialog (const juce::String& title, TimelineActionToolEditorComponent* content)
            : juce::DialogWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                  false, true),
              editor (content)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (content, true);
            centreWithSize (getWidth(), getHeight());
            setResizable (true, true);
            setResizeLimits (getWidth(), getHeight(), getWidth() * 3, getHeight() * 50);
            content->onClose = [this] (bool) { exitModalState (0); };
        }

        void closeButtonPressed() override   { exitModalState (0); }

        TimelineActionToolEditorComponent* editor;
    };

    MyDialog dialog ("Timeline Actions Tool - Marker " + marker->name, new TimelineActionToolEditorComponent (*marker, *track));
    keepWindowOnScreen (&dialog, true);
   #if JUCE_MODAL_LOOPS_PERMITTED
    dialog.runModalLoop();
   #endif
}
