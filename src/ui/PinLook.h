#pragma once

/**
    What the look-and-feel needs to draw a pin of a block in the wiring view. The pin
    component fills one in its paint and hands it to VantorLookAndFeel::drawPin.
*/
struct PinLook
{
    /** The channel number that stands for MIDI (audio channels count from 0). */
    static constexpr int midiChannel = 4096;

    int width = 0;                  ///< the pin component's size
    int height = 0;
    int channel = 0;                ///< audio channel index, or midiChannel
    bool isInput = false;           ///< an input pin (drawn as the lower half disc)
    bool isVirtualChannel = false;  ///< one of the audio-output block's virtual output channels
};
