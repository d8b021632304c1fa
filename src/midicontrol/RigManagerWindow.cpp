/*
 * Runs the single Rig Manager window and carries MIDI from the input threads to its content. A
 * message is copied into a fixed queue, and takeQueuedMidi later empties that queue on the message
 * thread. Visibility drives the flow: visibilityChanged sets the atomic flag that both ends of the
 * queue check, and rebuilds the content when the window appears. The window pointer is touched on
 * the message thread only, so the MIDI side relies on the flag and the queue alone.
 */
#include "midicontrol/RigManagerWindow.h"
#include "base/ApplicationFrame.h"

#include "midicontrol/MidiControlHost.h"
#include "midicontrol/RigManagerComponent.h"

#include "base/AppProperties.h"
#include "base/FixedRecordQueue.h"
#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "ui/VantorLookAndFeel.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowStateClamp.h"

#include <atomic>
#include <cstring>

namespace
{
RigManagerWindow* theWindow = nullptr;          // message thread
std::atomic<bool> acceptingMidi { false };

/** One incoming message as the MIDI thread copies it. Longer messages (long system
    exclusive) are not learnable and are left out. */
struct QueuedMidi
{
    char device[256];
    juce::uint8 bytes[64];
    int size;
};

FixedRecordQueue<QueuedMidi, 256>& queue()
{
    // One queue outlives every window, which is why a new window has to empty it first.
    static FixedRecordQueue<QueuedMidi, 256> q;
    return q;
}

juce::PropertiesFile* options()
{
    auto* store = AppProperties::getInstanceIfCreated();
    return store != nullptr ? store->getPropertiesFile() : nullptr;
}
} // namespace

RigManagerWindow::RigManagerWindow (MidiControlHost& host)
    : juce::DocumentWindow ("Rig Manager",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, true)
{
    LifecycleTrace::created ("RigManagerWindow");

    // Messages of an earlier window's time are not this window's.
    QueuedMidi stale;
    while (queue().pop (stale)) {}

    // The copy is filled before the content is built on it.
    if (auto* applied = host.getApplicationRigManager())
        edited.copyFrom (*applied);

    setContentOwned (new RigManagerComponent (edited, host), true);
    setResizable (true, false);

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1920, 1080);
    // The upper limits never fall below the lower ones: a 600 pixel wide screen gives a maximum
    // width of 640, not 600.
    setResizeLimits (640, 400, juce::jmax (640, area.getWidth()), juce::jmax (400, area.getHeight()));
    setBounds (60, 60, getWidth(), getHeight());
    setUsingNativeTitleBar (true);

    if (auto* file = options())
    {
        const auto state = file->getValue (OptionKeys::rigManagerWindowPos);
        if (state.isNotEmpty())
            restoreWindowStateFromString (WindowStateClamp::clampToScreens (state));
    }

    keepWindowOnScreen (this, true);
    setVisible (true);
}

RigManagerWindow::~RigManagerWindow()
{
    acceptingMidi = false;
    storeWindowState();
    // The content works on the member edited, which is destroyed before the base class would
    // delete the content, so it has to go here.
    clearContentComponent();
    LifecycleTrace::deleted ("RigManagerWindow");
}

RigManagerComponent* RigManagerWindow::getContent() const noexcept
{
    return dynamic_cast<RigManagerComponent*> (getContentComponent());
}

void RigManagerWindow::show (MidiControlHost& host)
{
    if (host.getApplicationRigManager() == nullptr)
        return;

    if (theWindow == nullptr)
        theWindow = new RigManagerWindow (host);

    theWindow->setVisible (true);
    bringWindowToFront (theWindow);
}

RigManagerWindow* RigManagerWindow::getInstance() noexcept
{
    return theWindow;
}

void RigManagerWindow::handleIncomingMidi (const juce::String& deviceName, const juce::MidiMessage& message)
{
    if (! acceptingMidi.load())
        return;

    const int size = message.getRawDataSize();
    // A 3-byte note message passes; a 65-byte system exclusive message is dropped whole, never
    // cut.
    if (size <= 0 || size > (int) sizeof (QueuedMidi::bytes))
        return;

    QueuedMidi record;
    // A name longer than 255 bytes of UTF-8 is cut to leave room for the terminator.
    deviceName.copyToUTF8 (record.device, sizeof (record.device));
    std::memcpy (record.bytes, message.getRawData(), (size_t) size);
    record.size = size;
    queue().push (record);
}

void RigManagerWindow::takeQueuedMidi (RigManagerComponent& content)
{
    QueuedMidi record;

    // The queue is emptied even when the window no longer accepts MIDI, so late messages are
    // discarded instead of kept.
    while (queue().pop (record))
        if (acceptingMidi.load())
            content.handleIncomingMidi (juce::String::fromUTF8 (record.device),
                                        juce::MidiMessage (record.bytes, record.size, 0.0));
}

void RigManagerWindow::closeButtonPressed()
{
    if (auto* content = getContent())
        content->closeRequested();
}

void RigManagerWindow::storeWindowState()
{
    auto* file = options();
    if (file == nullptr || ! isOnDesktop())
        return;

    const auto state = getWindowStateAsString();
    // Moving and resizing call this repeatedly, so an unchanged state is not set again.
    if (file->getValue (OptionKeys::rigManagerWindowPos) != state)
        file->setValue (OptionKeys::rigManagerWindowPos, state);
}

void RigManagerWindow::moved()
{
    juce::DocumentWindow::moved();
    // The constructor places the window while it is still hidden; without this check its default
    // position would overwrite the stored one before that is read.
    if (isVisible())
        storeWindowState();
}

void RigManagerWindow::resized()
{
    juce::DocumentWindow::resized();
    if (isVisible())
        storeWindowState();
}

void RigManagerWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    acceptingMidi = isVisible();

    if (isVisible())
        if (auto* content = getContent())
            content->rebuild();
}

//==============================================================================
void refreshRigManagerWindow()
{
    // A hidden window can be skipped because visibilityChanged rebuilds it when it is shown again.
    if (theWindow != nullptr && theWindow->isVisible())
        if (auto* content = theWindow->getContent())
            content->rebuild();
}

void closeRigManagerWindow()
{
    if (theWindow != nullptr)
    {
        auto* window = theWindow;
        // Cleared before the delete, so anything that asks for the window during its destruction
        // finds none.
        theWindow = nullptr;
        delete window;
    }

    LifecycleTrace::note ("rig manager window closed");
}

void RigManagerWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}
