// kvbench_script_vs_lua [--lua PATH] [--repeat N] [--turns N] [--only WORD] [--kvscript-only 1]
//
// Runs the same small programs in KVScript and in Lua 5.4, the same algorithm in both,
// and prints each program's times in both languages and the ratio KVScript / Lua (below
// 1 means KVScript is faster). Each program prints a check value; the two languages
// must agree on it, on every run. Both times are processor time (Lua's os.clock, the
// running thread's CPU clock for KVScript), so that a busy machine slows neither side
// more than the other. Compiling KVScript, starting the Lua interpreter and loading its
// chunk are not counted.
//
// Side by side: the benchmark pins itself to the one processor it starts on before it
// starts anything, and the Lua interpreter it starts inherits that mask, so both
// languages run on the same processor (on a virtual machine processors differ in speed
// from moment to moment, and a child left free may run on a faster or slower one).
// One interpreter per program stays up for the whole program and runs the chunk each
// time it is asked. A pair is T turns (--turns, default 3) of one run of KVScript
// followed by one run of Lua, the times of each language summed, so that both sides of
// a pair see the same stretches of time; the pair's ratio is its KVScript sum over its
// Lua sum. Each program runs N pairs (--repeat, default 7); the table gives the median
// time of one run in each language and the median ratio with its range over the pairs.
//
// The note program is a scriptlet whose note callback runs once per event, each event
// a callback job record of its own as the host makes them, run on a thread watched as
// the script callback thread is; its Lua twin calls a function once per event. Both
// sides make the events' bytes once, before the timed runs. The string programs call
// the language's own string functions (ParseCSVString, IntToString, DoubleToString,
// IntToHexString), the same implementations every script owner has. --only
// runs just the programs whose name holds WORD (e.g. "string"), so that a profiler sees
// one program alone; --kvscript-only 1 leaves Lua out (no ratio, no check), so that the
// profile holds only KVScript's work.
#include "base/ProcessLauncher.h"
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/compiler/ScriptDevelopmentPrelude.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRunWatchdog.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "scriptsystem/SystemFunctionCatalogue.h"
#include "scriptsystem/SystemFunctionFamilies.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Program
{
    const char* name;
    const char* kvscript;   // an On Activate callback that prints the check value
    const char* lua;        // a chunk that sets the global result
    bool midiEvents = false; // a scriptlet whose note callback is run once per event
    const char* luaSetUp = nullptr;   // run once before the first timed run (the events' inputs)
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

    { "biquad filter (2,000,000 samples, doubles)",
      "function Check(v : Integer) Returns Integer\n"
      "  result = v\n"
      "End\n"
      "On Activate\n"
      "  var i : Integer\n"
      "  var x, y, x1, x2, y1, y2, b0, b1, b2, a1, a2, acc : Double\n"
      "  b0 = 0.2\n"
      "  b1 = 0.4\n"
      "  b2 = 0.2\n"
      "  a1 = -0.5\n"
      "  a2 = 0.25\n"
      "  x1 = 0.0\n"
      "  x2 = 0.0\n"
      "  y1 = 0.0\n"
      "  y2 = 0.0\n"
      "  acc = 0.0\n"
      "  For i = 0; i < 2000000; i = i + 1 Do\n"
      "    x = 0.01 * (i % 100) - 0.5\n"
      "    y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2\n"
      "    x2 = x1\n"
      "    x1 = x\n"
      "    y2 = y1\n"
      "    y1 = y\n"
      "    acc = acc + y * y\n"
      "  End\n"
      "  Print(Check(acc))\n"
      "End\n",
      "local b0, b1, b2, a1, a2 = 0.2, 0.4, 0.2, -0.5, 0.25\n"
      "local x1, x2, y1, y2, acc = 0.0, 0.0, 0.0, 0.0, 0.0\n"
      "for i = 0, 1999999 do\n"
      "  local x = 0.01 * (i % 100) - 0.5\n"
      "  local y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2\n"
      "  x2 = x1\n"
      "  x1 = x\n"
      "  y2 = y1\n"
      "  y1 = y\n"
      "  acc = acc + y * y\n"
      "end\n"
      "result = math.floor (acc + 0.5)\n" },

    { "short-string join (200,000 lines of five pieces)",
      "On Activate\n"
      "  var s : String\n"
      "  var i, total : Integer\n"
      "  total = 0\n"
      "  For i = 0; i < 200000; i = i + 1 Do\n"
      "    s = \"n\" + i + \":\" + \"on\" + \",\" + \"ch1\"\n"
      "    total = total + Length(s)\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      "local total = 0\n"
      "for i = 0, 199999 do\n"
      "  local s = \"n\" .. i .. \":\" .. \"on\" .. \",\" .. \"ch1\"\n"
      "  total = total + #s\n"
      "end\n"
      "result = total\n" },

    { "split and join (ParseCSVString, 20,000 lines of six fields)",
      "On Activate\n"
      "  var parts : String Array\n"
      "  var s, line : String\n"
      "  var i, j, total : Integer\n"
      "  line = \"alpha,beta,gamma,delta,epsilon,zeta\"\n"
      "  total = 0\n"
      "  For i = 0; i < 20000; i = i + 1 Do\n"
      "    parts = ParseCSVString(line)\n"
      "    s = \"\"\n"
      "    For j = 0; j < Size(parts); j = j + 1 Do\n"
      "      s = s + parts[j] + \";\"\n"
      "    End\n"
      "    total = total + Length(s)\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      // The same split at every comma, as a Lua program splits a line.
      "local line = \"alpha,beta,gamma,delta,epsilon,zeta\"\n"
      "local find, sub = string.find, string.sub\n"
      "local total = 0\n"
      "for i = 0, 19999 do\n"
      "  local parts, n, pos = {}, 0, 1\n"
      "  while true do\n"
      "    local c = find (line, \",\", pos, true)\n"
      "    n = n + 1\n"
      "    if c then parts[n] = sub (line, pos, c - 1); pos = c + 1\n"
      "    else parts[n] = sub (line, pos); break end\n"
      "  end\n"
      "  local s = \"\"\n"
      "  for j = 1, n do\n"
      "    s = s .. parts[j] .. \";\"\n"
      "  end\n"
      "  total = total + #s\n"
      "end\n"
      "result = total\n" },

    { "integer array sum (256 elements, 20,000 times)",
      "On Activate\n"
      "  var a : Integer Array\n"
      "  var i, r, s : Integer\n"
      "  For i = 0; i < 256; i = i + 1 Do\n"
      "    a[i] = (i * 37) % 101\n"
      "  End\n"
      "  s = 0\n"
      "  For r = 0; r < 20000; r = r + 1 Do\n"
      "    For i = 0; i < 256; i = i + 1 Do\n"
      "      s = s + a[i]\n"
      "    End\n"
      "    s = s % 1000003\n"
      "  End\n"
      "  Print(s)\n"
      "End\n",
      "local a = {}\n"
      "for i = 0, 255 do a[i] = (i * 37) % 101 end\n"
      "local s = 0\n"
      "for r = 0, 19999 do\n"
      "  for i = 0, 255 do\n"
      "    s = s + a[i]\n"
      "  end\n"
      "  s = s % 1000003\n"
      "end\n"
      "result = s\n" },

    { "Fibonacci loop (100,000 times 40 steps)",
      "On Activate\n"
      "  var i, r, a, b, t, s : Integer\n"
      "  s = 0\n"
      "  For r = 0; r < 100000; r = r + 1 Do\n"
      "    a = r % 7\n"
      "    b = 1\n"
      "    For i = 0; i < 40; i = i + 1 Do\n"
      "      t = (a + b) % 1000007\n"
      "      a = b\n"
      "      b = t\n"
      "    End\n"
      "    s = (s + a) % 1000003\n"
      "  End\n"
      "  Print(s)\n"
      "End\n",
      "local s = 0\n"
      "for r = 0, 99999 do\n"
      "  local a, b = r % 7, 1\n"
      "  for i = 0, 39 do\n"
      "    local t = (a + b) % 1000007\n"
      "    a = b\n"
      "    b = t\n"
      "  end\n"
      "  s = (s + a) % 1000003\n"
      "end\n"
      "result = s\n" },

    { "MIDI note callback (1,000,000 events)",
      "var counts : Integer Array\n"
      "var held, check : Integer\n"
      "Initialization\n"
      "  var n : Integer\n"
      "  For n = 0; n < 128; n = n + 1 Do\n"
      "    counts[n] = 0\n"
      "  End\n"
      "  held = 0\n"
      "  check = 0\n"
      "End\n"
      "On NoteEvent(m : NoteMessage)\n"
      "  var n, v : Integer\n"
      "  n = GetNoteNumber(m)\n"
      "  If n >= 36 And n <= 96 Then\n"
      "    If IsNoteOn(m) Then\n"
      "      v = GetVelocity(m)\n"
      "      counts[n] = counts[n] + 1\n"
      "      held = held + 1\n"
      "      check = (check + n * v + held) % 1000003\n"
      "    Else\n"
      "      held = held - 1\n"
      "    End\n"
      "  End\n"
      "  If n == 0 Then\n"
      "    Print(check + counts[60])\n"
      "    For n = 0; n < 128; n = n + 1 Do\n"
      "      counts[n] = 0\n"
      "    End\n"
      "    held = 0\n"
      "    check = 0\n"
      "  End\n"
      "End\n",
      "local counts = {}\n"
      "for n = 0, 127 do counts[n] = 0 end\n"
      "local held, check = 0, 0\n"
      "local function OnNote(status, n, v)\n"
      "  if n >= 36 and n <= 96 then\n"
      "    if status >= 0x90 and v > 0 then\n"
      "      counts[n] = counts[n] + 1\n"
      "      held = held + 1\n"
      "      check = (check + n * v + held) % 1000003\n"
      "    else\n"
      "      held = held - 1\n"
      "    end\n"
      "  end\n"
      "  if n == 0 then result = check + counts[60] end\n"
      "end\n"
      "for i = 1, #eventStatus do\n"
      "  OnNote (eventStatus[i], eventNote[i], eventVelocity[i])\n"
      "end\n",
      true,
      // The events, made once before the timed runs as the KVScript side's are.
      "eventStatus, eventNote, eventVelocity = {}, {}, {}\n"
      "for i = 0, 999999 do\n"
      "  eventStatus[i + 1] = i % 2 == 0 and 0x90 or 0x80\n"
      "  eventNote[i + 1] = 24 + (i // 2 * 7) % 80\n"
      "  eventVelocity[i + 1] = i % 2 == 0 and 1 + i % 127 or 0\n"
      "end\n"
      "eventStatus[1000001], eventNote[1000001], eventVelocity[1000001] = 0x90, 0, 1\n" },

    { "dictionary in string arrays (64 keys, 20,000 lookups by ==)",
      "On Activate\n"
      "  var keys : String Array\n"
      "  var values : Integer Array\n"
      "  var i, j, r, found, total : Integer\n"
      "  var name : String\n"
      "  For i = 0; i < 64; i = i + 1 Do\n"
      "    keys[i] = \"key\" + i\n"
      "    values[i] = i * 7\n"
      "  End\n"
      "  total = 0\n"
      "  For r = 0; r < 20000; r = r + 1 Do\n"
      "    name = \"key\" + (r * 13) % 64\n"
      "    found = -1\n"
      "    For j = 0; j < 64; j = j + 1 Do\n"
      "      If keys[j] == name Then\n"
      "        found = values[j]\n"
      "      End\n"
      "    End\n"
      "    total = (total + found) % 1000003\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      "local keys, values = {}, {}\n"
      "for i = 0, 63 do keys[i] = \"key\" .. i; values[i] = i * 7 end\n"
      "local total = 0\n"
      "for r = 0, 19999 do\n"
      "  local name = \"key\" .. (r * 13) % 64\n"
      "  local found = -1\n"
      "  for j = 0, 63 do\n"
      "    if keys[j] == name then found = values[j] end\n"
      "  end\n"
      "  total = (total + found) % 1000003\n"
      "end\n"
      "result = total\n" },

    { "dictionary in global string arrays (While, name == keys[j])",
      "var keys : String Array\n"
      "var values : Integer Array\n"
      "On Activate\n"
      "  var i, j, r, found, total : Integer\n"
      "  var name : String\n"
      "  For i = 0; i < 64; i = i + 1 Do\n"
      "    keys[i] = \"k\" + (i * 37) % 101 + \"_x\"\n"
      "    values[i] = i\n"
      "  End\n"
      "  total = 0\n"
      "  For r = 0; r < 40000; r = r + 1 Do\n"
      "    name = keys[(r * 7) % 64]\n"
      "    j = 0\n"
      "    found = -1\n"
      "    While found < 0 And j < 64 Do\n"
      "      If name == keys[j] Then\n"
      "        found = values[j]\n"
      "      End\n"
      "      j = j + 1\n"
      "    End\n"
      "    total = (total + found * 3 + j) % 1000003\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      "local keys, values = {}, {}\n"
      "for i = 0, 63 do keys[i] = \"k\" .. (i * 37) % 101 .. \"_x\"; values[i] = i end\n"
      "local total = 0\n"
      "for r = 0, 39999 do\n"
      "  local name = keys[(r * 7) % 64]\n"
      "  local j, found = 0, -1\n"
      "  while found < 0 and j < 64 do\n"
      "    if name == keys[j] then found = values[j] end\n"
      "    j = j + 1\n"
      "  end\n"
      "  total = (total + found * 3 + j) % 1000003\n"
      "end\n"
      "result = total\n" },

    { "IntToString (200,000 numbers)",
      "On Activate\n"
      "  var i, total : Integer\n"
      "  var s : String\n"
      "  total = 0\n"
      "  For i = 0; i < 200000; i = i + 1 Do\n"
      "    s = IntToString(i * 7919 - 500000)\n"
      "    total = total + Length(s)\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      "local total = 0\n"
      "for i = 0, 199999 do\n"
      "  local s = tostring (i * 7919 - 500000)\n"
      "  total = total + #s\n"
      "end\n"
      "result = total\n" },

    { "DoubleToString (200,000 numbers, three places)",
      "On Activate\n"
      "  var i, total : Integer\n"
      "  var s : String\n"
      "  var x : Double\n"
      "  total = 0\n"
      "  x = -1000.0\n"
      "  For i = 0; i < 200000; i = i + 1 Do\n"
      "    s = DoubleToString(x, 3)\n"
      "    total = total + Length(s)\n"
      "    x = x + 0.37\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      "local total, x = 0, -1000.0\n"
      "local format = string.format\n"
      "for i = 0, 199999 do\n"
      "  local s = format (\"%.3f\", x)\n"
      "  total = total + #s\n"
      "  x = x + 0.37\n"
      "end\n"
      "result = total\n" },

    { "IntToHexString (200,000 numbers)",
      "On Activate\n"
      "  var i, total : Integer\n"
      "  var s : String\n"
      "  total = 0\n"
      "  For i = 0; i < 200000; i = i + 1 Do\n"
      "    s = IntToHexString(i * 40503)\n"
      "    total = total + Length(s)\n"
      "  End\n"
      "  Print(total)\n"
      "End\n",
      // unsigned 32-bit, an even number of digits
      "local total = 0\n"
      "local format = string.format\n"
      "for i = 0, 199999 do\n"
      "  local s = format (\"%x\", (i * 40503) & 0xffffffff)\n"
      "  if #s % 2 == 1 then s = \"0\" .. s end\n"
      "  total = total + #s\n"
      "end\n"
      "result = total\n" },

    { "globals, a While loop and Boolean tests (2,000,000 rounds)",
      "var g, h, count : Integer\n"
      "On Activate\n"
      "  g = 0\n"
      "  h = 1\n"
      "  count = 0\n"
      "  While g < 2000000 Do\n"
      "    If (g % 3 == 0 Or g % 5 == 0) And h > 0 Then\n"
      "      count = count + 1\n"
      "    End\n"
      "    h = 0 - h\n"
      "    g = g + 1\n"
      "  End\n"
      "  Print(count)\n"
      "End\n",
      "local g, h, count = 0, 1, 0\n"
      "while g < 2000000 do\n"
      "  if (g % 3 == 0 or g % 5 == 0) and h > 0 then\n"
      "    count = count + 1\n"
      "  end\n"
      "  h = 0 - h\n"
      "  g = g + 1\n"
      "end\n"
      "result = count\n" },

    { "double array (256 elements scaled and summed, 2,000 times)",
      "function Check(v : Integer) Returns Integer\n"
      "  result = v\n"
      "End\n"
      "On Activate\n"
      "  var a : Double Array\n"
      "  var i, r : Integer\n"
      "  var s : Double\n"
      "  For i = 0; i < 256; i = i + 1 Do\n"
      "    a[i] = 0.5 * i\n"
      "  End\n"
      "  s = 0.0\n"
      "  For r = 0; r < 2000; r = r + 1 Do\n"
      "    For i = 0; i < 256; i = i + 1 Do\n"
      "      a[i] = a[i] * 0.999 + 0.001\n"
      "      s = s + a[i]\n"
      "    End\n"
      "  End\n"
      "  Print(Check(s))\n"
      "End\n",
      "local a = {}\n"
      "for i = 0, 255 do a[i] = 0.5 * i end\n"
      "local s = 0.0\n"
      "for r = 0, 1999 do\n"
      "  for i = 0, 255 do\n"
      "    a[i] = a[i] * 0.999 + 0.001\n"
      "    s = s + a[i]\n"
      "  end\n"
      "end\n"
      "result = math.floor (s + 0.5)\n" },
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

// The few system functions the programs use beyond the development prelude: the
// language's own string functions, as every owner has them, and the three note readers,
// which the host binds to the engine's own.
const char* const extraDeclarations =
    "function ParseCSVString(line : String) Returns String Array system\n"
    "function IntToString(i : integer) Returns String system\n"
    "function DoubleToString(d : double, places : int) Returns String system\n"
    "function IntToHexString(i : Integer) Returns String system\n"
    "function GetNoteNumber(m : NoteMessage) returns int system\n"
    "function GetVelocity(m : NoteMessage) returns int system\n"
    "function IsNoteOn(m : MidiMessage) autotype returns boolean system\n";

void registerExtraFunctions (RuntimeEngine& engine)
{
    auto& functions = engine.getSystemFunctionMap();

    SystemFunctionCatalogue::ImplementationTable strings;
    SystemFunctionFamilies::addStringFunctions (strings);

    for (const auto& [key, function] : strings)
        if (key.second == "ParseCSVString" || key.second == "IntToString" || key.second == "DoubleToString"
             || key.second == "IntToHexString")
            functions[key.second] = function;

    functions["GetNoteNumber"] = &RuntimeEngine::pushMessageByte1;
    functions["GetVelocity"] = &RuntimeEngine::pushNoteOnVelocity;
    functions["IsNoteOn"] = &RuntimeEngine::pushIsNoteOn;
}

// One program compiled once, run as often as asked.
class KVScriptRun
{
public:
    explicit KVScriptRun (const Program& program)
        : midiEvents (program.midiEvents),
          runner (program.midiEvents ? ScriptOwnerKind::scriptlet : ScriptOwnerKind::rackspace, engine, "Benchmark")
    {
        const auto declarations = ScriptDevelopmentPrelude::getSystemFunctionDeclarations();
        runner.setPrelude (runner.getPrelude().replace (declarations, declarations + extraDeclarations));
        registerExtraFunctions (engine);

        auto compiled = runner.compile (program.kvscript);
        runner.load (compiled);

        if (! compiled.succeeded())
        {
            std::fprintf (stderr, "KVScript compile failed: %s\n", compiled.message.toRawUTF8());
            return;
        }

        runner.runInitialization();
        noteCallback = engine.getCallbackTable()["$this_NoteEvent"].address;
        ready = ! midiEvents || noteCallback >= 0;
    }

    // Seconds of one run, or -1.
    double runOnce (juce::String& check)
    {
        if (! ready)
            return -1.0;

        PrintedValue printed;
        ScriptRuntimeLog::addListener (&printed);
        const auto start = threadSeconds();

        if (midiEvents)
            runEvents();
        else
            runner.runCallback ("$activate");

        const auto seconds = threadSeconds() - start;
        ScriptRuntimeLog::removeListener (&printed);
        check = printed.last;
        return seconds;
    }

private:
    // The events the note program handles, made once before the timed runs (as the Lua
    // side's are): a note-on and a note-off in turn over the notes 24 to 103, and last
    // the note 0 that prints the check value.
    struct Event
    {
        juce::uint8 bytes[3];
        double time;
    };

    static std::vector<Event> makeEvents()
    {
        constexpr int eventCount = 1000000;
        std::vector<Event> events;
        events.reserve (eventCount + 1);

        for (int i = 0; i < eventCount; ++i)
            events.push_back ({ { (juce::uint8) (i % 2 == 0 ? 0x90 : 0x80), (juce::uint8) (24 + (i / 2 * 7) % 80),
                                  (juce::uint8) (i % 2 == 0 ? 1 + i % 127 : 0) }, i * 0.001 });

        events.push_back ({ { 0x90, 0, 1 }, eventCount * 0.001 });
        return events;
    }

    // Each event as the host hands one to a script: the message's bytes and time stamp
    // made into the callback's job record (as the scriptlet's callback pump and the MIDI
    // In callbacks make it), which is then run as the script callback thread runs a
    // queued one.
    void runEvents()
    {
        // The script callback thread's runs are watched (a callback past the limit is
        // stopped): these are too.
        const ScriptRunWatchdog::ThreadAttachment watched (watchdog);

        for (const auto& event : events)
            engine.makeMidiEventJob (noteCallback, event.bytes, 3, event.time)();
    }

    const bool midiEvents;
    const std::vector<Event> events { midiEvents ? makeEvents() : std::vector<Event>() };
    ScriptRunWatchdog watchdog;
    RuntimeEngine engine;
    DevelopmentScriptRunner runner;
    int noteCallback = -1;
    bool ready = false;
};

// One Lua interpreter, started with the program's chunk loaded, that runs the chunk
// each time it is asked (a line on its standard input) and answers with the run's
// processor time and the check value (a line on its standard output). Each run starts
// from a collected heap, as a fresh interpreter would, the collection not timed.
class LuaRun
{
public:
    LuaRun (const Program& program, const juce::String& lua)
    {
        const juce::String setUp = program.luaSetUp != nullptr ? program.luaSetUp : "";
        const juce::String driver = juce::String ("assert (load ([==[") + setUp + "]==]))()\n"
                                    "local chunk = assert (load ([==[" + program.lua + "]==]))\n"
                                    "for _ in io.lines() do\n"
                                    "  result = nil\n"
                                    "  collectgarbage (\"collect\")\n"
                                    "  local t0 = os.clock()\n"
                                    "  chunk()\n"
                                    "  local t = os.clock() - t0\n"
                                    "  io.write (string.format (\"%.6f %d\\n\", t, result))\n"
                                    "  io.flush()\n"
                                    "end\n";
        file.getFile().replaceWithText (driver);

        int ends[2];

        if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;

        juce::String error;
        pid = ProcessLauncher::spawnInOwnSession ({ lua, file.getFile().getFullPathName() }, ends[1], &error);
        ::close (ends[1]);

        if (pid < 0)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            ::close (ends[0]);
            return;
        }

        socket = ends[0];
    }

    ~LuaRun()
    {
        if (socket >= 0)
            ::close (socket);   // the driver's loop ends at the end of its input

        if (pid > 0)
        {
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        }
    }

    // Seconds of one run of the chunk, timed inside the interpreter, or -1.
    double runOnce (juce::String& check)
    {
        if (socket < 0 || ::write (socket, "\n", 1) != 1)
            return -1.0;

        std::string line;
        char c = 0;

        for (;;)
        {
            const auto n = ::read (socket, &c, 1);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return -1.0;   // the interpreter failed (its message is on standard error)

            if (c == '\n')
                break;

            line += c;
        }

        const juce::String output (line);
        check = output.fromFirstOccurrenceOf (" ", false, false);
        return output.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }

private:
    juce::TemporaryFile file { ".lua" };
    pid_t pid = -1;
    int socket = -1;
};

// Pins the calling thread, and so the processes it starts, to the processor it runs
// on. Returns that processor, or -1 when it could not be pinned.
int pinToThisProcessor()
{
    const int processor = ::sched_getcpu();

    if (processor < 0)
        return -1;

    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (processor, &set);
    return ::sched_setaffinity (0, sizeof (set), &set) == 0 ? processor : -1;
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
    // Before anything starts a thread, so that every thread and child stays with it.
    const int processor = pinToThisProcessor();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::String lua ("/usr/bin/lua5.4");
    int repeat = 7;
    int turns = 3;
    juce::String only;
    bool kvscriptOnly = false;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);

        if (option == "--lua")
            lua = argv[i + 1];
        else if (option == "--repeat")
            repeat = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (option == "--turns")
            turns = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (option == "--only")
            only = argv[i + 1];
        else if (option == "--kvscript-only")
            kvscriptOnly = juce::String (argv[i + 1]).getIntValue() != 0;
    }

    if (processor >= 0)
        std::printf ("KVScript and Lua pinned to processor %d; %d pairs per program, each pair %d turns of "
                     "KVScript then Lua, summed\n", processor, repeat, turns);
    else
        std::printf ("NOT PINNED (the processor mask could not be set); %d pairs per program, each pair %d turns "
                     "of KVScript then Lua, summed\n", repeat, turns);

    std::printf ("%-58s %12s %12s %8s %15s  %s\n", "program", "KVScript s", "Lua 5.4 s", "ratio", "ratio range", "check");
    int failures = 0;

    for (auto& program : programs)
    {
        if (only.isNotEmpty() && ! juce::String (program.name).containsIgnoreCase (only))
            continue;

        KVScriptRun kvRun (program);
        std::unique_ptr<LuaRun> luaRun (kvscriptOnly ? nullptr : new LuaRun (program, lua));
        std::vector<double> kvTimes, luaTimes, ratios;
        juce::String kvCheck, luaCheck;
        bool agree = true;

        for (int i = 0; i < repeat; ++i)
        {
            double kvSum = 0.0, luaSum = 0.0;

            for (int turn = 0; turn < turns; ++turn)
            {
                const double kv = kvRun.runOnce (kvCheck);
                const double lu = kvscriptOnly ? kv : luaRun->runOnce (luaCheck);
                luaCheck = kvscriptOnly ? kvCheck : luaCheck;
                agree = agree && kv >= 0 && lu > 0 && kvCheck == luaCheck;
                kvSum += kv;
                luaSum += lu;
            }

            kvTimes.push_back (kvSum / turns);
            luaTimes.push_back (luaSum / turns);
            ratios.push_back (luaSum > 0 ? kvSum / luaSum : 0.0);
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
