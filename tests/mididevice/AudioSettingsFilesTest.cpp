#include "base/AppProperties.h"
#include "mididevice/AudioSettingsFiles.h"
#include "mididevice/JackAwareAudioDeviceManager.h"

#include "JackServer.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
juce::String stateText (juce::AudioDeviceManager& dm)
{
    auto xml = dm.createStateXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

juce::BigInteger activeOutputs (juce::AudioDeviceManager& dm)
{
    auto* device = dm.getCurrentAudioDevice();
    return device != nullptr ? device->getActiveOutputChannels() : juce::BigInteger();
}

/** JACK tells a client of the connections it made a moment later than it made them:
    the device sees its channels, and the device manager its set-up, once the message
    thread has handled those notices (each one a look at the connections as they stand).
    True once the condition has held for a quarter of a second. */
template <typename Condition>
bool settles (Condition&& condition)
{
    auto since = juce::Time::getMillisecondCounter();

    return kvtest::pumpUntil ([&]
    {
        if (! condition())
            since = juce::Time::getMillisecondCounter();

        return juce::Time::getMillisecondCounter() - since >= 250;
    });
}

bool setUpSettles (juce::AudioDeviceManager& dm, const juce::String& expected)
{
    return settles ([&] { return stateText (dm) == expected; });
}

bool outputsSettle (juce::AudioDeviceManager& dm, int expected)
{
    return settles ([&] { return activeOutputs (dm) == juce::BigInteger (expected); });
}
} // namespace

// Audio set-ups saved on a real JACK server (dummy backend) and loaded again, through
// the system's own JACK device as the program opens it.
TEST (AudioSettingsOnJack, ASavedSetUpLoadsBackAndBecomesTheStoredDeviceState)
{
    kvtest::JackServer jack (48000, 256);
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    kvtest::TempFolder folder;

    JackAwareAudioDeviceManager dm;
    dm.getAvailableDeviceTypes();
    dm.setCurrentAudioDeviceType ("JACK", false);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = "system";
    setup.inputDeviceName = "system";
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    setup.outputChannels.setRange (0, 2, true);
    setup.inputChannels.setRange (0, 1, true);
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    ASSERT_EQ (dm.setAudioDeviceSetup (setup, true), "");
    ASSERT_NE (dm.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (outputsSettle (dm, 3)) << activeOutputs (dm).toString (2);

    const auto file = folder / "Stage interface.kvaudiosettings";
    ASSERT_TRUE (writeAudioSettingsFile (dm, file).wasOk());
    auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (written->getTagName(), "DEVICESETUP");
    EXPECT_EQ (written->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (written->getStringAttribute ("audioOutputDeviceName"), "system");

    // Another channel selection, then the file again.
    setup.outputChannels.clear();
    setup.outputChannels.setBit (1);
    ASSERT_EQ (dm.setAudioDeviceSetup (setup, true), "");
    ASSERT_TRUE (outputsSettle (dm, 2)) << activeOutputs (dm).toString (2);

    ASSERT_EQ (readAudioSettingsFile (dm, file), AudioSettingsRead::loaded);
    ASSERT_NE (dm.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (setUpSettles (dm, written->toString())) << stateText (dm);
    EXPECT_EQ (activeOutputs (dm), juce::BigInteger (3));

    auto stored = getAppProperties().getPropertiesFile()->getXmlValue (OptionKeys::audioDeviceState);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->isEquivalentTo (written.get(), false)) << stored->toString();

    // Saving what was loaded gives the same bytes.
    const auto again = folder / "again.kvaudiosettings";
    ASSERT_TRUE (writeAudioSettingsFile (dm, again).wasOk());
    EXPECT_EQ (again.loadFileAsString(), file.loadFileAsString());

    // Any case of the root name is accepted.
    (folder / "lower.kvaudiosettings").replaceWithText (file.loadFileAsString().replace ("<DEVICESETUP", "<dEvIcEsEtUp"));
    EXPECT_EQ (readAudioSettingsFile (dm, folder / "lower.kvaudiosettings"), AudioSettingsRead::loaded);
    EXPECT_TRUE (setUpSettles (dm, written->toString())) << stateText (dm);

    // Files that are not audio settings leave the device manager as it was.
    (folder / "empty.kvaudiosettings").create();
    (folder / "gig.kvaudiosettings").replaceWithText ("<?xml version=\"1.0\"?>\n<VANTOR version=\"4.2\"/>\n");
    (folder / "text.kvaudiosettings").replaceWithText ("deviceType=JACK");

    const std::pair<const char*, AudioSettingsRead> cases[] = {
        { "empty.kvaudiosettings", AudioSettingsRead::nothingToRead },
        { "missing.kvaudiosettings", AudioSettingsRead::nothingToRead },
        { "gig.kvaudiosettings", AudioSettingsRead::notAudioSettings },
        { "text.kvaudiosettings", AudioSettingsRead::notAudioSettings },
    };

    auto* device = dm.getCurrentAudioDevice();

    for (auto& [name, expected] : cases)
    {
        EXPECT_EQ (readAudioSettingsFile (dm, folder / name), expected) << name;
        EXPECT_EQ (dm.getCurrentAudioDevice(), device) << name;
        EXPECT_EQ (stateText (dm), written->toString()) << name;
    }

    dm.closeAudioDevice();
}

TEST (AudioSettingsFiles, NothingIsWrittenWithoutAChosenSetUp)
{
    kvtest::TempFolder folder;
    juce::AudioDeviceManager dm;
    const auto file = folder / "none.kvaudiosettings";

    EXPECT_TRUE (writeAudioSettingsFile (dm, file).failed());
    EXPECT_FALSE (file.exists());
}
