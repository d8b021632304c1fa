#pragma once

/**
    The editor of an audio input or output block, as the block reaches it: a gain set
    elsewhere (a script, OSC, a variation) shows on the channel's fader without coming
    back as a change. The widgets implement it (IOAudioProcessorEditor) and hand the
    engine a factory for it (RackspaceAttachments::createAudioBlockEditor); a null editor: the
    block has no editor.

    Threads: message thread.
*/
class AudioBlockEditor
{
public:
    virtual ~AudioBlockEditor() = default;

    /** Shows a gain parameter value on a channel's fader without sending it back. */
    virtual void showFaderValue (int channelIndex, float parameterValue) = 0;
};
