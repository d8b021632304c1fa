// The tests' OSC client (liblo's oscdump on a port of its own): it is listening before
// its constructor returns, and a message awaited among others leaves the later ones.

#include "OscDump.h"
#include "base/ProcessLauncher.h"

#include <gtest/gtest.h>

namespace
{
/** Lines of a socket table as /proc/net/udp prints them ("%5d: ..."). */
juce::String tableWith (const juce::String& line)
{
    return "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
         + line + "\n";
}
} // namespace

TEST (OscDump, FindsItsPortInTheSocketTableWhateverTheWidthOfTheSlotNumber)
{
    // Port 38570 is 96AA; the slot numbers of a busy machine run from one to five digits.
    const struct { const char* line; int port; bool listed; } cases[] = {
        { "    7: 00000000:96AA 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 38570, true },
        { "  100: 0100007F:96AA 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 38570, true },
        { " 6373: 00000000:96AA 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 38570, true },
        { "16373: 00000000:96AA 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 38570, true },
        { " 2410: 00000000000000000000000000000000:96AA 00000000000000000000000000000000:0000 07 0:0 0:0 0 0 0 1 2 0 0", 38570, true },
        { " 6373: 00000000:96AB 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 38570, false },
        // The port of the far end (a connected socket) is not the socket's own.
        { " 6373: 0100007F:1F90 0100007F:96AA 01 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 38570, false },
        { " 6373: 00000000:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0", 53, true },
    };
    for (auto& c : cases)
        EXPECT_EQ (kvtest::OscDump::listsPort (tableWith (c.line), c.port), c.listed) << c.line;
}

TEST (OscDump, AnAwaitedMessageLeavesTheLaterOnesForTheNextRead)
{
    kvtest::OscDump dump;
    // Listening already: datagrams sent right away arrive (the loopback loses none).
    for (auto* address : { "/first", "/second", "/third" })
    {
        const auto sent = ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (dump.getPort()), address, "i", "7" }, 10000);
        ASSERT_EQ (sent.exitCode, 0) << sent.output;
    }

    EXPECT_EQ (dump.waitForAddress ("/second"), "/second i 7") << dump.recent();
    // "/first" was passed over; "/third" is the next read.
    EXPECT_EQ (dump.waitFor ([] (const juce::String& m) { return m.startsWith ("/"); }), "/third i 7") << dump.recent();
    EXPECT_EQ (dump.waitForAddress ("/second", 300), "") << "each message is read once";

    const auto recent = dump.recent();
    EXPECT_TRUE (recent.contains ("/first i 7") && recent.contains ("/second i 7") && recent.contains ("/third i 7")) << recent;
}
