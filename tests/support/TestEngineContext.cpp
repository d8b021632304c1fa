#include "TestEngineContext.h"

#include <cmath>
#include <mutex>

namespace kvtest
{

namespace
{
    std::mutex feedbackLock;
    TestEngineContext::ParameterFeedback feedback;

    bool recordParameterFeedback (const char* handle, int index, float value) noexcept
    {
        // Test only: the audio thread's sender may lock here, nothing else waits on it.
        const std::lock_guard<std::mutex> lock (feedbackLock);
        feedback.handle = handle;
        feedback.index = index;
        feedback.value = value;
        ++feedback.count;
        return true;
    }
}

void RecordingEngineHost::setMasterVolume (float position)
{
    masterVolumePositions.add (position);

    // The master volume control's curve: +6 dB at the top.
    const float maxGain = std::pow (10.0f, 0.3f);

    if (owner != nullptr)
        owner->setMasterGain (maxGain * std::pow (juce::jlimit (0.0f, 1.0f, position), maxGain));
}

TestEngineContext::TestEngineContext() : TestEngineContext (Pieces {})
{
}

TestEngineContext::TestEngineContext (const Pieces& pieces)
    : given (pieces)
{
    if (pieces.deviceManager != nullptr)
    {
        devices = pieces.deviceManager;
    }
    else
    {
        ownDevices = std::make_unique<juce::AudioDeviceManager>();
        devices = ownDevices.get();
    }

    hub = std::make_unique<AudioCallbackHub> (*devices);
    engine = std::make_unique<EngineContext> (makePieces());
    contextPointer = engine.get();
}

TestEngineContext::~TestEngineContext()
{
    contextPointer = nullptr;
    engine.reset();
    hub.reset();
}

EngineContext::Pieces TestEngineContext::makePieces() const
{
    auto& self = const_cast<TestEngineContext&> (*this);

    EngineContext::Pieces p;
    p.deviceManager = devices;
    p.callbackHub = hub.get();
    p.formatManager = &self.formatManager;
    p.broadcaster = &self.broadcaster;
    p.midiControl = given.midiControl != nullptr ? given.midiControl : &self.midiControl;
    p.options = &self.options;
    p.blockWindows = given.blockWindows != nullptr ? given.blockWindows : &self.blockWindows;
    p.host = &self.host;
    p.midiPorts = &self.midiPorts;
    p.attachments = given.attachments != nullptr ? given.attachments : &self.attachments;
    p.parameterFeedback = given.parameterFeedback != nullptr ? given.parameterFeedback : &recordParameterFeedback;
    return p;
}

TestEngineContext::ParameterFeedback TestEngineContext::lastParameterFeedback()
{
    const std::lock_guard<std::mutex> lock (feedbackLock);
    return feedback;
}

} // namespace kvtest
