/*
 * Parses a saved window state into a rectangle, picks the screen area it overlaps most, shrinks
 * and shifts it to lie there, and writes it back as text. clampToScreens only gathers the
 * displays' user areas; clamp works on whatever areas it is given.
 */
#include "ui/WindowStateClamp.h"

juce::String WindowStateClamp::clamp (const juce::String& state, const juce::Array<juce::Rectangle<int>>& screenAreas)
{
    juce::StringArray tokens;
    tokens.addTokens (state, false);
    tokens.trim();
    tokens.removeEmptyStrings();

    // An empty state has no tokens[0], which then reads as an empty string; the size check below
    // turns it away.
    const bool fullScreen = tokens[0].startsWithIgnoreCase ("fs");
    const int first = fullScreen ? 1 : 0;

    if (tokens.size() < first + 4 || screenAreas.isEmpty())
        return {};

    // Each number is read with its own limits: texts such as "99999999999" stay finite.
    juce::int64 values[4];

    for (int i = 0; i < 4; ++i)
    {
        const auto& t = tokens[first + i];

        if (! t.trimCharactersAtStart ("-").containsOnly ("0123456789") || t.length() > 12)
            return {};

        values[i] = t.getLargeIntValue();
    }

    if (values[2] <= 0 || values[3] <= 0)
        return {};

    // Limits to a million either way, so x + w is at most 2000000 and cannot overflow an int.
    auto limit = [] (juce::int64 v) { return (int) juce::jlimit ((juce::int64) -1000000, (juce::int64) 1000000, v); };
    const juce::Rectangle<int> wanted (limit (values[0]), limit (values[1]), limit (values[2]), limit (values[3]));

    auto screen = screenAreas.getFirst();
    // Areas with equal overlap keep the earlier one, since only a larger size replaces it.
    int bestOverlap = -1;

    for (auto& area : screenAreas)
    {
        const auto overlap = area.getIntersection (wanted);
        const int size = overlap.getWidth() * overlap.getHeight();

        if (size > bestOverlap)
        {
            bestOverlap = size;
            screen = area;
        }
    }

    if (screen.isEmpty())
        return {};

    // On an area of 1920 by 1080 at the origin, a 400 wide window at x 1800 moves to x 1520.
    auto placed = wanted.withSize (juce::jmin (wanted.getWidth(), screen.getWidth()),
                                   juce::jmin (wanted.getHeight(), screen.getHeight()));
    placed = placed.constrainedWithin (screen);

    return juce::String (fullScreen ? "fs " : "") + placed.toString();
}

juce::String WindowStateClamp::clampToScreens (const juce::String& state)
{
    juce::Array<juce::Rectangle<int>> areas;

    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);

    return clamp (state, areas);
}
