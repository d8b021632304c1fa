#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

class GigManager;
class RackSpace;

/**
    Lets the audio input and output blocks of a gig's rackspaces follow the device's
    channels. A block takes the device's active channels when it is built; the device
    may report others later: a sound server that shows the program's connections only
    after the device opened, a device restarted or changed. Each such change reaches the
    device manager's change message, and every audio block with fewer channels than the
    device now has gets the new count through its rackspace's layout change (the audio
    thread stays out of the graph meanwhile, the connections to the channels that remain
    are kept, the block's stored state is kept), so that it has the count a block built
    now would have.

    Fewer channels than a block has leave it as it is (a port disconnected outside the
    program should not cost the rackspace its connections): the missing channels play
    silence, as before. A device chosen in the options rebuilds the gig around it.

    The gig's and the rackspaces' changed flags stay as they were: the device changed,
    not the gig. While the gig loads nothing is changed; the follower looks again once
    the load has ended.

    Threads: message thread.
*/
class DeviceChannelFollower : private juce::ChangeListener,
                              private juce::Timer
{
public:
    /** Listens to the device manager of the gig's engine context. */
    explicit DeviceChannelFollower (GigManager& gig);
    ~DeviceChannelFollower() override;

    /** Lets the audio blocks of every rackspace of the gig (and of its global and
        background rackspace) take the device's channel counts where these are larger;
        true when a block changed. While the gig loads, nothing yet: it looks again once the load ended. */
    bool followDevice();

    /** The same for one rackspace's two audio blocks. */
    static bool followDevice (RackSpace& rackspace);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    GigManager& gig;
    juce::AudioDeviceManager* devices = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceChannelFollower)
};
