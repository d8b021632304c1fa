// Parses a 1,000-line song (chords over lyrics, comments, song-part names, a chorus),
// renders the page body with the default style sheet and writes the page file, the
// work of one render of the lyrics viewer. Prints p50, p90 and max over the runs
// against the goal of 20 ms.
//
// Then long texts at 1x, 2x and 4x their size: a chord value of 1 MB, a single line of
// 1.5 MB of chords and words, the same line transposed, and the same line shown in the
// viewer's code editor. Each should take about twice as long at twice the size (the
// time grows with the text, not with its square).
//
// Options: --runs <n> (default 50), --no-long (the song only).

#include "chordpro/ChordProPageFolder.h"
#include "chordpro/ChordProParser.h"
#include "chordpro/KVChordProStyleSheet.h"
#include "chordpro/KVChordProTokenizer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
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

juce::String repeated (const char* piece, int times)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toUTF8();
}

template <typename Work>
double millisecondsOf (Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

double parseAndRender (const juce::String& text)
{
    return millisecondsOf ([&]
    {
        ChordProParser parser;
        parser.source = text;
        parser.parse();
        juce::MemoryOutputStream page;
        int anchors = 0;
        parser.tree.toHtml (page, anchors);
    });
}

double showInEditor (const juce::String& text)
{
    juce::CodeDocument document;
    document.replaceAllContent (text);
    KVChordProTokenizer tokenizer { document };
    juce::CodeEditorComponent editor (document, &tokenizer);
    editor.setSize (800, 600);

    // The editor lays out its lines on its next message; the loop returns once that
    // has run (after at least a millisecond).
    return millisecondsOf ([&]
    {
        editor.retokenise (0, document.getNumCharacters());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    });
}

void runLongTexts()
{
    struct Row { const char* name; std::function<double (int)> run; };
    const Row rows[] = {
        { "chord value of 1 MB x", [] (int k) { return parseAndRender ("[" + repeated ("x", k << 20) + "]la"); } },
        { "line of 1.5 MB x     ", [] (int k) { return parseAndRender (repeated ("[C]la ", k * 250000)); } },
        { "transposed 1.5 MB x  ", [] (int k) { const auto line = repeated ("[C]la ", k * 250000);
                                                return millisecondsOf ([&] { ChordProParser::transposeBracketedChords (line, 2, true); }); } },
        { "editor 1.5 MB x      ", [] (int k) { return showInEditor (repeated ("[C]la ", k * 250000)); } },
    };

    for (auto& row : rows)
    {
        std::printf ("long text: %s", row.name);
        double first = 0.0;

        for (int k : { 1, 2, 4 })
        {
            const double ms = row.run (k);
            if (k == 1)
                first = ms;
            std::printf ("  %dx %8.1f ms (%.1fx)", k, ms, first > 0.0 ? ms / first : 0.0);
        }

        std::printf ("\n");
    }
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 50;
    bool longTexts = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[i + 1]));
        else if (std::strcmp (argv[i], "--no-long") == 0)
            longTexts = false;
    }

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

    if (longTexts)
        runLongTexts();

    return 0;
}
