// Types into a code editor holding a 5,000-line script, with the code helper open over
// an owner of 550 system functions (about the catalogue's size), as a performer typing
// in a long script does. Each key press is timed from the key until the editor has
// been drawn again: the key's handling (the word at the caret, the helper's filter),
// the editor's rebuild of its visible lines' tokens, and a paint into an image.
//
// It prints p50, p99 and max of the key presses in milliseconds (goal: p99 under 16 ms,
// one frame), and the load average when it ran.
//
// Options: --keys <n> (default 2000).

#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptCodeTokeniser.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/SystemFunctionInfo.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    const auto index = (size_t) std::min ((double) values.size() - 1.0, p * (double) values.size());
    std::nth_element (values.begin(), values.begin() + (long) index, values.end());
    return values[index];
}

/** An owner offering 550 functions with catalogue-like declarations. */
struct ManyFunctions : KVScriptManager
{
    ManyFunctions() : KVScriptManager ("Bench", {}) {}

    int getNumBuiltinDeclarations() override     { return 550; }
    SystemFunctionInfo getBuiltinDeclaration (int i) override
    {
        SystemFunctionInfo info;
        info.name = "Function" + juce::String (i);
        info.declaration = "function Function" + juce::String (i) + "(value : integer, text : string) returns integer system";
        info.parameterHint = "(<value : integer>, <text : string>)";
        info.description = "A function of the benchmark";
        return info;
    }
};

juce::String longScript()
{
    juce::String s;
    for (int i = 0; i < 1000; ++i)
        s << "var v" << i << " : Integer // a counter\r\n"
          << "On NoteEvent(m : NoteMessage) Matching [C1..C2] from kb" << i << "\r\n"
          << "    if GetVelocity(m) > 64 then v" << i << " = v" << i << " + 1 end\r\n"
          << "    SendNow(m); Print(\"note \" + GetNoteNumber(m) + \" seen\")\r\n"
          << "End\r\n";
    return s;
}
} // namespace

int main (int argc, char** argv)
{
    int keys = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--keys")
            keys = juce::jmax (10, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI gui;

    ManyFunctions owner;
    juce::CodeDocument doc;
    KVScriptCodeTokeniser tokeniser;
    KVCodeEditorComponent editor (doc, &tokeniser, &owner);
    editor.setSize (900, 700);
    editor.loadContent (longScript());
    editor.moveCaretTo ({ doc, 2500, 0 }, false);
    editor.scrollToLine (2480);

    juce::Image canvas (juce::Image::ARGB, 900, 700, true);
    const auto draw = [&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, true);
    };

    draw();
    editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, ' '));
    if (! editor.getHelperPanel().isVisible())
    {
        std::fprintf (stderr, "the code helper did not open\n");
        return 1;
    }

    // Typing "Function12" over and over, each word ended by deleting it again, so that
    // the filter narrows and widens as it does while a name is typed.
    const juce::String word ("Function12");
    std::vector<double> times;
    times.reserve ((size_t) keys);

    for (int i = 0; i < keys; ++i)
    {
        const int step = i % (2 * word.length());
        const auto start = Clock::now();

        if (step < word.length())
            editor.keyPressed (juce::KeyPress (word[step], {}, word[step]));
        else
            editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

        draw();
        times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }

    double load[3] = {};
    if (getloadavg (load, 3) < 0)
        load[0] = -1.0;

    std::printf ("key presses: %d, script lines: %d, helper entries: %d\n", keys, doc.getNumLines(),
                 (int) editor.getHelperPanel().getEntries().size());
    std::printf ("key to redraw, ms: p50 %.3f  p99 %.3f  max %.3f  (goal: p99 < 16)\n",
                 percentile (times, 0.5), percentile (times, 0.99), *std::max_element (times.begin(), times.end()));
    std::printf ("load average: %.2f\n", load[0]);
    return 0;
}
