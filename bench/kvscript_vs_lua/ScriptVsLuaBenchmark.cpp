// kvbench_script_vs_lua [--lua PATH] [--repeat N] [--only WORD] [--kvscript-only 1]
//
// Runs the same small programs in KVScript and in Lua 5.4, the same algorithm in both,
// and prints each program's times in both languages and the ratio KVScript / Lua (below
// 1 means KVScript is faster). Each program prints a check value; the two languages
// must agree on it. Each program runs N times (default 7) in each language, side by
// side: run i of KVScript, then run i of Lua, so that both see the same load. The
// ratio of each pair is taken; the table gives the median time of each language and
// the median ratio with its range over the N pairs. Compiling KVScript and starting the
// Lua interpreter are not counted. Both times are processor time (Lua's os.clock, the
// running thread's CPU clock for KVScript), so that a busy machine slows neither side
// more than the other. --only runs just the programs whose name holds WORD (e.g.
// "string"), so that a profiler sees one program alone; --kvscript-only 1 leaves Lua out
// (no ratio, no check), so that the profile holds only KVScript's work.
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
struct Program
{
    const char* name;
    const char* kvscript;   // an On Activate callback that prints the check value
    const char* lua;        // a chunk that sets the global result
};

const Program programs[] = {
    { "integer loop (10,000,000 iterations: adds and a modulo)",
      "On Activate\n"
      "  var i, s : Integer\n"
      "  s = 0\n"
      "  For i = 0; i < 10000000; i = i + 1 Do\n"
      "    s = (s + i + 7) % 1000003\n"
      "  End\n"
      "  Print(s)\n"
      "End\n",
      "local s = 0\n"
      "for i = 0, 9999999 do\n"
      "  s = (s + i + 7) % 1000003\n"
      "end\n"
      "result = s\n" },

    { "function calls (2,000,000 calls, three arguments)",
      "function Mix(a : Integer, b : Integer, c : Integer) returns Integer\n"
      "  result = a + b * 3 + c\n"
      "End\n"
      "On Activate\n"
      "  var i, s : Integer\n"
      "  s = 0\n"
      "  For i = 0; i < 2000000; i = i + 1 Do\n"
      "    s = Mix(s, i % 100, 1) % 1000003\n"
      "  End\n"
      "  Print(s)\n"
      "End\n",
      "local function Mix(a, b, c)\n"
      "  return a + b * 3 + c\n"
      "end\n"
      "local s = 0\n"
      "for i = 0, 1999999 do\n"
      "  s = Mix(s, i % 100, 1) % 1000003\n"
      "end\n"
      "result = s\n" },

    { "bubble sort (256 elements, 200 times)",
      "On Activate\n"
      "  var a : Integer Array\n"
      "  var r, i, j, t, seed, check : Integer\n"
      "  seed = 12345\n"
      "  check = 0\n"
      "  For r = 0; r < 200; r = r + 1 Do\n"
      "    a = []\n"
      "    For i = 0; i < 256; i = i + 1 Do\n"
      "      seed = (seed * 1103 + 12345) % 65536\n"
      "      a[i] = seed % 1000\n"
      "    End\n"
      "    For i = 0; i < 255; i = i + 1 Do\n"
      "      For j = 0; j < 255 - i; j = j + 1 Do\n"
      "        If a[j] > a[j + 1] Then\n"
      "          t = a[j]\n"
      "          a[j] = a[j + 1]\n"
      "          a[j + 1] = t\n"
      "        End\n"
      "      End\n"
      "    End\n"
      "    check = (check + a[0] + a[128] * 7 + a[255] * 13) % 1000003\n"
      "  End\n"
      "  Print(check)\n"
      "End\n",
      "local check = 0\n"
      "local seed = 12345\n"
      "for r = 0, 199 do\n"
      "  local a = {}\n"
      "  for i = 0, 255 do\n"
      "    seed = (seed * 1103 + 12345) % 65536\n"
      "    a[i] = seed % 1000\n"
      "  end\n"
      "  for i = 0, 254 do\n"
      "    for j = 0, 254 - i do\n"
      "      if a[j] > a[j + 1] then\n"
      "        local t = a[j]\n"
      "        a[j] = a[j + 1]\n"
      "        a[j + 1] = t\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "  check = (check + a[0] + a[128] * 7 + a[255] * 13) % 1000003\n"
      "end\n"
      "result = check\n" },

    { "string building (10,000 concatenations)",
      "On Activate\n"
      "  var s : String\n"
      "  var i : Integer\n"
      "  s = \"\"\n"
      "  For i = 0; i < 10000; i = i + 1 Do\n"
      "    s = s + \"ab\"\n"
      "  End\n"
      "  Print(Length(s))\n"
      "End\n",
      "local s = \"\"\n"
      "for i = 0, 9999 do\n"
      "  s = s .. \"ab\"\n"
      "end\n"
      "result = #s\n" },
};

// The last line the script printed.
struct PrintedValue : public ScriptRuntimeLog::Listener
{
    void scriptLogLinePosted (const juce::String& text, bool) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        last = text;
    }

    std::mutex mutex;
    juce::String last;
};

// Processor time of the calling thread, in seconds.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// One program compiled once, run as often as asked.
class KVScriptRun
{
public:
    explicit KVScriptRun (const Program& program) : runner (ScriptOwnerKind::rackspace, engine, "Benchmark")
    {
        auto compiled = runner.compile (program.kvscript);
        runner.load (compiled);

        if (! compiled.succeeded())
        {
            std::fprintf (stderr, "KVScript compile failed: %s\n", compiled.message.toRawUTF8());
            return;
        }

        runner.runInitialization();
        ready = true;
    }

    // Seconds of one run, or -1.
    double runOnce (juce::String& check)
    {
        if (! ready)
            return -1.0;

        PrintedValue printed;
        ScriptRuntimeLog::addListener (&printed);
        const auto start = threadSeconds();
        runner.runCallback ("$activate");
        const auto seconds = threadSeconds() - start;
        ScriptRuntimeLog::removeListener (&printed);
        check = printed.last;
        return seconds;
    }

private:
    RuntimeEngine engine;
    DevelopmentScriptRunner runner;
    bool ready = false;
};

// Seconds of one run of the chunk, timed inside the interpreter, or -1.
double runLuaOnce (const Program& program, const juce::String& lua, juce::String& check)
{
    const juce::String wrapper = juce::String ("local t0 = os.clock();\n"
                                               "(load([==[") + program.lua + "]==]))()\n"
                                 "local t = os.clock() - t0\n"
                                 "print(string.format(\"%.6f %d\", t, result))\n";

    auto file = juce::File::createTempFile (".lua");
    file.replaceWithText (wrapper);

    juce::ChildProcess process;
    double seconds = -1.0;

    if (process.start (juce::StringArray { lua, file.getFullPathName() }, juce::ChildProcess::wantStdOut))
    {
        const auto output = process.readAllProcessOutput().trim();
        seconds = output.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
        check = output.fromFirstOccurrenceOf (" ", false, false);
    }

    file.deleteFile();
    return seconds;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::String lua ("/usr/bin/lua5.4");
    int repeat = 7;
    juce::String only;
    bool kvscriptOnly = false;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);

        if (option == "--lua")
            lua = argv[i + 1];
        else if (option == "--repeat")
            repeat = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (option == "--only")
            only = argv[i + 1];
        else if (option == "--kvscript-only")
            kvscriptOnly = juce::String (argv[i + 1]).getIntValue() != 0;
    }

    std::printf ("%-58s %12s %12s %8s %15s  %s\n", "program", "KVScript s", "Lua 5.4 s", "ratio", "ratio range", "check");
    int failures = 0;

    for (auto& program : programs)
    {
        if (only.isNotEmpty() && ! juce::String (program.name).containsIgnoreCase (only))
            continue;

        KVScriptRun kvRun (program);
        std::vector<double> kvTimes, luaTimes, ratios;
        juce::String kvCheck, luaCheck;
        bool agree = true;

        for (int i = 0; i < repeat; ++i)
        {
            const double kv = kvRun.runOnce (kvCheck);
            const double lu = kvscriptOnly ? kv : runLuaOnce (program, lua, luaCheck);
            luaCheck = kvscriptOnly ? kvCheck : luaCheck;
            agree = agree && kv >= 0 && lu > 0 && kvCheck == luaCheck;
            kvTimes.push_back (kv);
            luaTimes.push_back (lu);
            ratios.push_back (lu > 0 ? kv / lu : 0.0);
        }

        failures += agree ? 0 : 1;
        const auto range = juce::String (*std::min_element (ratios.begin(), ratios.end()), 2) + "-"
                             + juce::String (*std::max_element (ratios.begin(), ratios.end()), 2);

        std::printf ("%-58s %12.4f %12.4f %8.2f %15s  %s\n", program.name, median (kvTimes), median (luaTimes),
                     median (ratios), range.toRawUTF8(),
                     agree ? ("both " + kvCheck).toRawUTF8() : ("MISMATCH KVScript " + kvCheck + " Lua " + luaCheck).toRawUTF8());
    }

    return failures == 0 ? 0 : 1;
}
