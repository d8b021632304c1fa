/*
 * Builds an EngineContext from test pieces for code that needs an engine. The attachment factories
 * count each request and return null, so no panel, OSC command, listener or editor object is made
 * here.
 */
#include "TestEngineContext.h"

#include "engine/RackPanelView.h"
#include "engine/RackSpaceOSCCommands.h"
#include "engine/RackSpaceParameterListeners.h"
#include "pluginwindows/PluginWindow.h"

namespace kvtest
{

std::unique_ptr<RackPanelView> RecordingRackspaceAttachments::createPanelView (RackSpace&)
{
    ++panelViews;
    return {};
}

std::unique_ptr<RackSpaceOSCCommands> RecordingRackspaceAttachments::createOSCCommands (RackSpace&)
{
    ++oscCommands;
    return {};
}

std::unique_ptr<RackSpaceParameterListeners> RecordingRackspaceAttachments::createParameterListeners (RackSpace&)
{
    ++parameterListeners;
    return {};
}

juce::AudioProcessorEditor* RecordingRackspaceAttachments::createAudioBlockEditor (IOAudioProcessor&)
{
    ++audioBlockEditors;
    return nullptr;
}

namespace
{
// Passed as a plain function pointer, so it carries no state; it discards the change and answers
// false.
bool dropParameterFeedback (const char*, int, float) noexcept   { return false; }
}

TestEngineContext::TestEngineContext()
{
    EngineContext::Pieces pieces;
    // Pieces takes addresses, so what they point to must outlive the context's use of it.
    pieces.deviceManager = &deviceManager;
    pieces.callbackHub = &callbackHub;
    pieces.formatManager = &formatManager;
    pieces.broadcaster = &broadcaster;
    pieces.midiControl = &midiControl;
    pieces.options = &options;
    // The block windows come from PluginWindow, not from a recording double.
    pieces.blockWindows = &PluginWindow::getBlockWindows();
    pieces.host = &host;
    pieces.midiPorts = &midiPorts;
    pieces.attachments = &attachments;
    pieces.parameterFeedback = &dropParameterFeedback;
    engineContext = std::make_unique<EngineContext> (pieces);
}

TestEngineContext::~TestEngineContext() = default;

} // namespace kvtest
