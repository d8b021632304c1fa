// Parses a 1,000-line song (chords over lyrics, comments, song-part names, a chorus),
// renders the page body with the default style sheet and writes the page file, the
// work of one render of the lyrics viewer. Prints p50, p90 and max over the runs
// against the goal of 20 ms.
//
// Options: --runs <n> (default 50).

#include "chordpro/ChordProPageFolder.h"
#include "chordpro/ChordProParser.h"
#include "chordpro/KVChordProStyleSheet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
juce::String makeSong (int lines)
{
    juce::String text ("{title: Benchmark Song}\n{subtitle: The Band}\n");
    const char* const chords[] = { "C", "G/B", "Am7", "Fmaj7", "Dm", "E7", "Bb", "F#m7b5" };

    for (int i = 0; i < lines; ++i)
    {
        if (i % 40 == 0)
            text << "{songpartname: Part " << (i / 40) << "}\n";
        else if (i % 40 == 10)
            text << "{soc}\n";
        else if (i % 40 == 20)
            text << "{eoc}\n";
        else if (i % 7 == 0)
            text << "{c: Comment line " << i << "}\n";
        else
            text << "[" << chords[i % 8] << "]Some words of [" << chords[(i + 3) % 8] << "]line " << i
                 << " and [" << chords[(i + 5) % 8] << "]more words\n";
    }

    return text;
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI juce;
    const auto source = makeSong (1000);
    ChordProParser parser;
    KVChordProStyleSheet sheet;
    sheet.build (10, true);
    ChordProPageFolder pages;

    juce::MemoryOutputStream page;   // used again, as the viewer does
    std::vector<double> ms;
    int anchors = 0;

    for (int r = 0; r < runs; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        parser.source = source;
        parser.transposition = r % 3;
        parser.parse();
        page.reset();
        page << sheet.toHtml() << "<body oncontextmenu=\"return false\">";
        parser.tree.toHtml (page, anchors);
        page << "</body>";
        const auto file = pages.writePage (page.getData(), page.getDataSize());
        const auto end = std::chrono::steady_clock::now();

        if (file == juce::File())
        {
            std::printf ("the page file could not be written\n");
            return 1;
        }

        ms.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }

    std::sort (ms.begin(), ms.end());
    std::printf ("chordpro render: 1000 lines, %d rows, %d runs: p50 %.2f ms, p90 %.2f ms, max %.2f ms (goal < 20 ms)\n",
                 anchors, runs, ms[ms.size() / 2], ms[(ms.size() * 9) / 10], ms.back());
    return 0;
}
