// A small VST3 plug-in that the tests host: a stereo effect with an event input.
// Output = input x gain, plus a 440 Hz sine (amplitude 0.25) while any note is held.
// One parameter, "Gain" (id 0, normalised value = linear gain, default 1). The state
// is the gain as a 32-bit float. Written straight against the VST3 interfaces.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The factory reports this id in getClassInfo() and compares against it in createInstance(). Hosts
// store it to find the class again, so a new value makes it a different plug-in to them.
const FUID testToneClassId (0x4B565454, 0x6F6E6531, 0x4B6F7276, 0x616E6531);
constexpr ParamID gainParamId = 0;

// Widens one char at a time, which suits plain ASCII text. A String128 holds 128 units, so the
// copy stops after 127 to leave room for the ending zero; "Gain" fills 0 to 3 and gets its zero at
// 4.
void copyName (String128 dest, const char* text)
{
    int i = 0;
    for (; text[i] != 0 && i < 127; ++i)
        dest[i] = (char16) text[i];
    dest[i] = 0;
}

bool sameIid (const TUID a, const TUID b)
{
    // Array parameters decay to pointers, so the size has to come from the type: sizeof (a) would
    // compare the bytes of a pointer's length instead of all 16.
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// One object serves as both processor and controller. A host gets the controller side by asking
// this object for IEditController, as getControllerClassId() names no separate class. Both sides
// therefore share one gain, and a value set through the controller is heard without being sent
// across.
class TestTone : public IComponent,
                 public IAudioProcessor,
                 public IEditController
{
public:
    TestTone() = default;
    virtual ~TestTone() = default;

    // FUnknown
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // IComponent and IEditController both lead to IPluginBase, and all three bases to
        // FUnknown, so a plain cast would be ambiguous. Going through IComponent gives the same
        // FUnknown pointer at each request, which is how COM-style callers compare identity. Each
        // branch casts to its own base because the bases lie at different addresses.
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginBase::iid) || sameIid (iid, IComponent::iid))
            *obj = static_cast<IComponent*> (this);
        else if (sameIid (iid, IAudioProcessor::iid))
            *obj = static_cast<IAudioProcessor*> (this);
        else if (sameIid (iid, IEditController::iid))
            *obj = static_cast<IEditController*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        // A successful query hands out a reference that the caller has to release.
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override   { return ++refCount; }

    uint32 PLUGIN_API release() override
    {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        const auto count = --refCount;
        if (count == 0)
            delete this;
        return count;
    }

    // IPluginBase
    tresult PLUGIN_API initialize (FUnknown*) override   { return kResultOk; }
    tresult PLUGIN_API terminate() override              { return kResultOk; }

    // IComponent
    tresult PLUGIN_API getControllerClassId (TUID) override   { return kNotImplemented; }
    tresult PLUGIN_API setIoMode (IoMode) override            { return kResultOk; }

    // Audio has one bus each way. Events have an input and no output, so the last line answers 1
    // for kInput and 0 for kOutput.
    int32 PLUGIN_API getBusCount (MediaType type, BusDirection dir) override
    {
        if (type == kAudio)
            return 1;
        return dir == kInput ? 1 : 0;
    }

    tresult PLUGIN_API getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        // Agrees with getBusCount(): index 0 is the one valid index, and there is no event output
        // to describe.
        if (index != 0 || (type == kEvent && dir == kOutput))
            return kInvalidArgument;

        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = type == kAudio ? 2 : 1;
        copyName (bus.name, type == kAudio ? (dir == kInput ? "Input" : "Output") : "Notes");
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }

    tresult PLUGIN_API getRoutingInfo (RoutingInfo&, RoutingInfo&) override   { return kNotImplemented; }
    tresult PLUGIN_API activateBus (MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive (TBool) override   { return kResultOk; }

    // The value goes into a local and reaches the gain after a complete read, so a null, failing
    // or short stream changes nothing. The limits turn 2.5 into 1 and -1 into 0; a NaN becomes 0,
    // because fmax returns its other argument.
    tresult PLUGIN_API setState (IBStream* state) override
    {
        float value = 0;
        int32 read = 0;
        if (state == nullptr || state->read (&value, sizeof (value), &read) != kResultOk || read != (int32) sizeof (value))
            return kResultFalse;
        gain = std::fmin (1.0f, std::fmax (0.0f, value));
        return kResultOk;
    }

    tresult PLUGIN_API getState (IBStream* state) override
    {
        // The stream needs the address of a plain float, so the atomic is copied out first. The
        // bytes are the float as it lies in memory, which is what setState() reads.
        float value = gain;
        int32 written = 0;
        if (state == nullptr || state->write (&value, sizeof (value), &written) != kResultOk)
            return kResultFalse;
        return kResultOk;
    }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                           SpeakerArrangement* outputs, int32 numOuts) override
    {
        // The bus counts are tested first, so the arrays are not read when there is no bus on one
        // side.
        const bool stereo = numIns == 1 && numOuts == 1 && inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kStereo;
        return stereo ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API getBusArrangement (BusDirection, int32 index, SpeakerArrangement& arr) override
    {
        if (index != 0)
            return kInvalidArgument;
        arr = SpeakerArr::kStereo;
        return kResultOk;
    }

    // process() reads the 32-bit channel buffers, so 64-bit processing has to be refused here.
    tresult PLUGIN_API canProcessSampleSize (int32 size) override   { return size == kSample32 ? kResultTrue : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override                   { return 0; }

    tresult PLUGIN_API setupProcessing (ProcessSetup& setup) override
    {
        // process() divides by this rate to get the tone's step.
        sampleRate = setup.sampleRate;
        return kResultOk;
    }

    tresult PLUGIN_API setProcessing (TBool) override   { return kResultOk; }

    // Parameters come first, then events, then audio. The gain and the note count at the end of
    // the block's lists thus hold for all of its samples.
    tresult PLUGIN_API process (ProcessData& data) override
    {
        if (auto* changes = data.inputParameterChanges)
        {
            for (int32 i = 0; i < changes->getParameterCount(); ++i)
            {
                auto* queue = changes->getParameterData (i);
                // An empty queue must be skipped, since the index of its last point would be -1.
                if (queue == nullptr || queue->getParameterId() != gainParamId || queue->getPointCount() == 0)
                    continue;
                int32 offset = 0;
                ParamValue value = 0;
                // Takes the last point and ignores its offset: with 0.2 at sample 0 and 0.8 at
                // sample 100, the whole block is played at 0.8.
                if (queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultOk)
                    gain = (float) value;
            }
        }

        if (auto* events = data.inputEvents)
        {
            for (int32 i = 0; i < events->getEventCount(); ++i)
            {
                Event e {};
                if (events->getEvent (i, e) != kResultOk)
                    continue;
                if (e.type == Event::kNoteOnEvent)
                    heldNotes += e.noteOn.velocity > 0 ? 1 : -1;
                else if (e.type == Event::kNoteOffEvent)
                    heldNotes = heldNotes > 0 ? heldNotes - 1 : 0;
            }
        }

        // Placed after the two lists, so a call without samples, which hosts use to pass on
        // parameter changes, still updates the gain and the notes.
        if (data.numOutputs < 1 || data.outputs[0].numChannels < 2 || data.numSamples <= 0)
            return kResultOk;

        auto** out = data.outputs[0].channelBuffers32;
        // Without a stereo input this is null and the loop takes silence as the input, so the tone
        // can still be heard.
        float* const* in = (data.numInputs > 0 && data.inputs[0].numChannels >= 2) ? data.inputs[0].channelBuffers32 : nullptr;
        // At 44100 Hz this is about 0.0627 radians a sample, or 100 samples a cycle.
        const double step = 2.0 * 3.14159265358979323846 * 440.0 / sampleRate;

        for (int32 s = 0; s < data.numSamples; ++s)
        {
            // Worked out once a frame, so both channels get the same value, and before the phase
            // moves on, so the very first sample is sin (0) = 0.
            const float tone = heldNotes > 0 ? 0.25f * (float) std::sin (phase) : 0.0f;
            if (heldNotes > 0)
                phase = std::fmod (phase + step, 2.0 * 3.14159265358979323846);

            // Each input sample is read before the output at its place is written, so a host may
            // pass the same buffer for both. The tone is added after the gain: at gain 0 the input
            // vanishes and the tone stays at 0.25.
            for (int ch = 0; ch < 2; ++ch)
            {
                const float input = in != nullptr ? in[ch][s] : 0.0f;
                out[ch][s] = input * gain + tone;
            }
        }

        // No channel is marked as silent, so the host reads the buffers even when they hold zeros.
        data.outputs[0].silenceFlags = 0;
        return kResultOk;
    }

    uint32 PLUGIN_API getTailSamples() override   { return 0; }

    // IEditController
    tresult PLUGIN_API setComponentState (IBStream* state) override   { return setState (state); }
    int32 PLUGIN_API getParameterCount() override       { return 1; }

    tresult PLUGIN_API getParameterInfo (int32 index, ParameterInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info.id = gainParamId;
        copyName (info.title, "Gain");
        copyName (info.shortTitle, "Gain");
        copyName (info.units, "");
        // Zero steps means a continuous parameter.
        info.stepCount = 0;
        // Matches the initial value of the gain member; change the two together.
        info.defaultNormalizedValue = 1.0;
        info.unitId = 0; // the root unit
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }

    tresult PLUGIN_API getParamStringByValue (ParamID, ParamValue value, String128 text) override
    {
        char buffer[32];
        // The text is the linear value, so 0.5 gives "0.50". snprintf cuts off at the buffer's
        // size and still ends the text.
        std::snprintf (buffer, sizeof (buffer), "%.2f", value);
        copyName (text, buffer);
        return kResultOk;
    }

    tresult PLUGIN_API getParamValueByString (ParamID, TChar*, ParamValue&) override   { return kNotImplemented; }
    // The normalised value is the gain itself, so both conversions hand 0.25 back as 0.25.
    ParamValue PLUGIN_API normalizedParamToPlain (ParamID, ParamValue value) override   { return value; }
    ParamValue PLUGIN_API plainParamToNormalized (ParamID, ParamValue value) override   { return value; }
    ParamValue PLUGIN_API getParamNormalized (ParamID id) override   { return id == gainParamId ? (ParamValue) gain.load() : 0.0; }

    tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override
    {
        if (id != gainParamId)
            return kInvalidArgument;
        // Writes the same atomic that process() reads, so the change is heard even if no parameter
        // queue follows.
        gain = (float) value;
        return kResultOk;
    }

    tresult PLUGIN_API setComponentHandler (IComponentHandler*) override   { return kResultOk; }
    // Null tells the host that there is no editor.
    IPlugView* PLUGIN_API createView (FIDString) override                  { return nullptr; }

private:
    // Starts at 1 for whoever called new; createInstance() gives that reference back.
    std::atomic<uint32> refCount { 1 };
    // Atomic because the controller and state calls may come from another thread than process().
    std::atomic<float> gain { 1.0f };
    int heldNotes = 0;
    double sampleRate = 44100.0, phase = 0.0;
};

// The one factory is a static object, so its count is a constant 1 and release() deletes nothing.
class Factory : public IPluginFactory
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginFactory::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override    { return 1; }
    uint32 PLUGIN_API release() override   { return 1; }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        // Clearing everything first lets the strncpy below stop one short of the field and still
        // leave an ending zero.
        std::memset (info, 0, sizeof (*info));
        std::strncpy (info->vendor, "Korvane Tests", PFactoryInfo::kNameSize - 1);
        info->flags = PFactoryInfo::kNoFlags;
        return kResultOk;
    }

    int32 PLUGIN_API countClasses() override   { return 1; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (index != 0)
            return kInvalidArgument;
        std::memset (info, 0, sizeof (*info));
        testToneClassId.toTUID (info->cid);
        // The host may create as many instances as it likes; each has its own gain, notes and
        // phase.
        info->cardinality = PClassInfo::kManyInstances;
        std::strncpy (info->category, kVstAudioEffectClass, PClassInfo::kCategorySize - 1);
        std::strncpy (info->name, "KV Test Tone", PClassInfo::kNameSize - 1);
        return kResultOk;
    }

    // The new object starts with a count of 1. A successful query makes it 2 and the release
    // leaves 1 for the caller. When the interface is unknown, the same release takes it to 0 and
    // deletes the object, so nothing leaks.
    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
        if (! sameIid (cid, testToneClassId.toTUID()))
            return kInvalidArgument;

        auto* tone = new TestTone();
        const auto result = tone->queryInterface (iid, obj);
        tone->release();
        return result;
    }
};

Factory factory;
} // namespace

extern "C"
{
// The host finds these three by name in the loaded module. The factory is handed out as a pointer
// to the static object, so it must not be deleted.
SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()   { return &factory; }
SMTG_EXPORT_SYMBOL bool ModuleEntry (void*)                        { return true; }
SMTG_EXPORT_SYMBOL bool ModuleExit()                               { return true; }
}
