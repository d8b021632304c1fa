/*
 * Shows the list of MIDI messages in a modal window and hands the edited result back through a
 * callback. The window owns the editor, the editor's viewport owns the list panel, and the panel
 * owns the rows. The Close button, Escape and the title bar button all lead to closeButtonPressed,
 * which calls save; save asks the panel for the finished list and passes it to onSaved. A refused
 * save leaves the window open.
 */
#include "midi/MidiHelperToolEditorComponent.h"

#include "ui/MessageBoxes.h"

namespace
{
/** The tool's window: closing it in any way saves first, and stays open when saving is refused. */
struct MidiHelperToolWindow : public juce::DialogWindow
{
    explicit MidiHelperToolWindow (MidiHelperToolEditorComponent* content)
        : juce::DialogWindow ("MIDI Helper Tool",
                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              true, true)
    {
        setUsingNativeTitleBar (true);
        // The window takes ownership of the editor and sizes itself to it, so the editor needs its
        // size before it comes here.
        setContentOwned (content, true);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
    }

    void closeButtonPressed() override
    {
        if (auto* tool = dynamic_cast<MidiHelperToolEditorComponent*> (getContentComponent()))
            if (! tool->save())
                return;

        // The modal manager deletes the window once it has left the modal state.
        setVisible (false);
        exitModalState (0);
    }

    bool escapeKeyPressed() override
    {
        closeButtonPressed();
        return true;
    }
};
} // namespace

MidiHelperToolEditorComponent::MidiHelperToolEditorComponent (const juce::Array<TargetedMidiMessage>& messages,
                                                              const EngineContext* context)
{
    setName ("MidiHelperToolEditorComponent");

    pnlHeader.setName ("pnlHeader");
    // The header only marks out the area for the title, which paint draws into its bounds.
    pnlHeader.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlHeader);

    btnAddNew.setName ("btnAddNew");
    btnAddNew.setButtonText ("Add New MIDI Event");
    btnAddNew.setTooltip ("Add a new MIDI event placeholder");
    btnClose.setName ("btnClose");
    btnClose.setButtonText ("Close");
    btnClose.setTooltip ("Save changes");
    for (auto* b : { &btnAddNew, &btnClose })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    listPanel = new MidiHelperToolListPanel (messages, context);
    vpParameters.setName ("vpParameters");
    vpParameters.setScrollBarsShown (true, false);
    // The viewport deletes the panel, so listPanel is a plain pointer that must not be deleted
    // here.
    vpParameters.setViewedComponent (listPanel, true);
    addAndMakeVisible (vpParameters);

    // This comes last because it triggers resized, which uses listPanel.
    setSize (designWidth, designHeight);
}

MidiHelperToolEditorComponent::~MidiHelperToolEditorComponent() = default;

void MidiHelperToolEditorComponent::open (const EngineContext* context, const juce::Array<TargetedMidiMessage>& messages,
                                          const juce::String& fixedTarget,
                                          std::function<void (const juce::Array<TargetedMidiMessage>&)> onSaved)
{
    auto* tool = new MidiHelperToolEditorComponent (messages, context);
    // The panel adds its first rows in a later message-loop turn, and each row copies fixedTarget
    // when it is made, so the target has to be set before control returns to the loop.
    tool->getListPanel().fixedTarget = fixedTarget;
    tool->onSaved = std::move (onSaved);

    auto* window = new MidiHelperToolWindow (tool);
    // The last argument has the window deleted when its modal state ends; the call itself returns
    // at once.
    window->enterModalState (true, nullptr, true);
}

bool MidiHelperToolEditorComponent::save()
{
    juce::Array<TargetedMidiMessage> list;
    if (! listPanel->buildList (list))
    {
        showWarningBox ("Saving failed", "One of the sysex messages is invalid", false);
        return false;
    }
    if (onSaved)
        onSaved (list);
    return true;
}

void MidiHelperToolEditorComponent::buttonClicked (juce::Button* b)
{
    if (b == &btnAddNew)
    {
        listPanel->addEmptyItem();
    }
    else if (b == &btnClose)
    {
        // Inside a dialog window the window does the saving, so save runs once; without one the
        // editor saves and ends its own modal state.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->closeButtonPressed();
        else if (save())
            exitModalState (0);
    }
}

void MidiHelperToolEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, 46, getWidth(), 2);
    g.fillRect (2, 82, getWidth(), 2);

    g.setColour (juce::Colours::whitesmoke);
    g.setFont (juce::Font (26.0f, juce::Font::bold));
    g.drawText ("MIDI Helper Tool", pnlHeader.getBounds().withTrimmedLeft (10), juce::Justification::centredLeft);
}

void MidiHelperToolEditorComponent::resized()
{
    pnlHeader.setBounds (0, 4, getWidth(), 40);
    btnAddNew.setBounds (8, 53, 150, 24);
    btnClose.setBounds (getWidth() - 80, 53, 70, 24);
    // The viewport gets its bounds first, because updateSize reads the visible width and height
    // from it.
    vpParameters.setBounds (0, 88, getWidth(), getHeight() - 88);
    listPanel->updateSize();
}
