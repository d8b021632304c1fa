#include "chordpro/KVChordProWindow.h"

KVChordProWindow::KVChordProWindow()
    : juce::DocumentWindow ("Lyrics and Chords", juce::Colours::black, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setSize (600, 800);
}

KVChordProWindow::~KVChordProWindow() = default;
