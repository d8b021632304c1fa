#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The pictures of the Audio File Player's editor, drawn in code once per process:
    word and icon faces of its buttons (a dull grey and a green version), the volume
    knob's film strip, the number pickers' frames and arrows, the output button and the
    MIDI click panel; and the typeface all its texts use.

    Threads: message thread.
*/
class AudioFilePlayerArtwork
{
public:
    static constexpr juce::uint32 accent = 0xff2d949d;       ///< text and accent (teal)
    static constexpr juce::uint32 darkBackground = 0xff151718;

    enum class Icon { folderLoad, loop, click, play, toStart, speaker, folder, bin };

    /** A 50 x 19 face with a word in capitals; green when on. */
    static juce::Image word (const juce::String& text, bool on);

    /** An icon face: 43 x 43, or 19 x 20 for the lane's folder and waste bin. */
    static juce::Image icon (Icon which, bool on);

    /** The volume knob: 100 frames of 47 x 47 stacked vertically (47 x 4700). */
    static juce::Image knobStrip();

    /** A picker's frame: 48 x 43 for the click pickers, 48 x 52 with a caption
        ("BEATS" or "BARS") for a lane's beats and bars. */
    static juce::Image pickerFrame();
    static juce::Image beatsFrame (bool beats);

    /** A 22 x 15 arrow button (up for increment), lit while pressed. */
    static juce::Image arrow (bool up, bool pressed);

    /** The 79 x 18 face of a lane's output chooser. */
    static juce::Image outputButton();

    /** The 800 x 60 MIDI click panel with its captions. */
    static juce::Image clickPanel();

    /** Gives an image button its two faces: `normal` drawn normally (at that opacity),
        `on` while pressed or switched on. */
    static void setFaces (juce::ImageButton& button, const juce::Image& normal, const juce::Image& on,
                          float normalOpacity = 1.0f);

    /** The faces of an arrow button. */
    static void setArrowFaces (juce::ImageButton& button, bool up);

    /** The typeface of every text of the editor (the system's free sans-serif). */
    static juce::Typeface::Ptr typeface();

    /** A font of that typeface at a height. */
    static juce::Font font (float height);
};

/** The typeface of the player's labels. */
inline juce::Typeface::Ptr audioFilePlayerTypeface()   { return AudioFilePlayerArtwork::typeface(); }
